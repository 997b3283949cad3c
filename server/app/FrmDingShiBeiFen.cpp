#include "server/app/FrmDingShiBeiFen.h"

#include "server/core/AccountSetBackup.h"
#include "shared/Messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

TFrmDingShiBeiFen::TFrmDingShiBeiFen(ServerPaths paths, QWidget *parent)
    : QDialog(parent), m_paths(std::move(paths))
{
    setObjectName(QStringLiteral("FrmDingShiBeiFen"));
    setWindowTitle(QStringLiteral("定时备份"));
    const BackupPlan plan = BackupPlan::Read(m_paths);

    auto *layout = new QVBoxLayout(this);
    ChkQiYong = new QCheckBox(QStringLiteral("每天自动备份全部账套"), this);
    ChkQiYong->setObjectName(QStringLiteral("ChkQiYong"));
    ChkQiYong->setChecked(plan.time.isValid());
    layout->addWidget(ChkQiYong);

    auto *form = new QFormLayout;
    EdtShiJian = new QTimeEdit(plan.time.isValid() ? plan.time : QTime(2, 30), this);
    EdtShiJian->setObjectName(QStringLiteral("EdtShiJian"));
    EdtShiJian->setDisplayFormat(QStringLiteral("HH:mm"));
    EdtWenJianJia = new QLineEdit(QDir::toNativeSeparators(plan.folder), this);
    EdtWenJianJia->setObjectName(QStringLiteral("EdtWenJianJia"));
    EdtWenJianJia->setMinimumWidth(320);
    auto *browse = new QPushButton(QStringLiteral("浏览..."), this);
    browse->setObjectName(QStringLiteral("BtnLiuLan"));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(EdtWenJianJia);
    folderRow->addWidget(browse);
    SpnBaoLiuShu = new QSpinBox(this);
    SpnBaoLiuShu->setObjectName(QStringLiteral("SpnBaoLiuShu"));
    SpnBaoLiuShu->setRange(1, 999);
    SpnBaoLiuShu->setValue(qBound(1, plan.keep, 999));
    SpnBaoLiuShu->setSuffix(QStringLiteral(" 份"));
    form->addRow(QStringLiteral("备份时间"), EdtShiJian);
    form->addRow(QStringLiteral("备份文件夹"), folderRow);
    form->addRow(QStringLiteral("每个账套保留"), SpnBaoLiuShu);
    layout->addLayout(form);

    auto *note = new QLabel(
        QStringLiteral(
            "每个备份都经过恢复检验；备份成功后才删除超出份数的最旧备份。\n上次自动备份：%1；结果记录在 %2")
            .arg(plan.lastDay.isValid() ? plan.lastDay.toString(QStringLiteral("yyyy-MM-dd"))
                                        : QStringLiteral("无"),
                 QDir::toNativeSeparators(AccountSetBackup::LogPath(m_paths))),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    const auto enable = [this](bool on) {
        EdtShiJian->setEnabled(on);
        EdtWenJianJia->setEnabled(on);
        SpnBaoLiuShu->setEnabled(on);
    };
    enable(ChkQiYong->isChecked());
    connect(ChkQiYong, &QCheckBox::toggled, this, enable);
    connect(browse, &QPushButton::clicked, this, &TFrmDingShiBeiFen::chooseFolder);
    connect(ok, &QPushButton::clicked, this, &TFrmDingShiBeiFen::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFrmDingShiBeiFen::chooseFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("请选择备份文件夹"), EdtWenJianJia->text());
    if (!folder.isEmpty())
        EdtWenJianJia->setText(QDir::toNativeSeparators(folder));
}

void TFrmDingShiBeiFen::onOk()
{
    BackupPlan plan = BackupPlan::Read(m_paths);
    plan.time = ChkQiYong->isChecked() ? EdtShiJian->time() : QTime();
    plan.keep = SpnBaoLiuShu->value();
    const QString folder = QDir::fromNativeSeparators(EdtWenJianJia->text().trimmed());
    if (ChkQiYong->isChecked()) {
        if (folder.isEmpty()) {
            MsgHint(QStringLiteral("备份文件夹不能为空！"));
            return;
        }
        // Made now, so a folder that cannot be written is found today rather than at night.
        if (!QDir().mkpath(QDir(m_paths.root).absoluteFilePath(folder))) {
            MsgHint(QStringLiteral("无法创建备份文件夹：") + folder);
            return;
        }
        plan.folder = folder;
    }
    if (!plan.Write(m_paths)) {
        MsgHint(QStringLiteral("保存设置失败！"));
        return;
    }
    accept();
}
