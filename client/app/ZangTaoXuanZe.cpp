#include "client/app/ZangTaoXuanZe.h"

#include "client/core/FailureBox.h"

#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/SuJuMuKuai.h"
#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "shared/DefaultColInfos.h"
#include "shared/Folders.h"
#include "shared/Ini.h"
#include "shared/Log.h"
#include "shared/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {
constexpr qint64 SaveColumnsErrNo = 201104150901;
}

bool CopyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() && !entry.isSymLink()) {
            if (!CopyFolder(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

TFrmZangTaoXuanZe::TFrmZangTaoXuanZe(TDm1 &dm, QWidget *AOwner) : TFrmBase(AOwner), m_dm(dm)
{
    setWindowTitle(QStringLiteral("账套选择"));
    Cds1 = new DataSetModel(this);
    DbGrd1 = new DataGrid(this);
    DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    DbGrd1->setDataModel(Cds1);

    auto *note = new QLabel(QStringLiteral("出于安全性考虑，网络版对账套的管理需要在服务端进行。"), this);
    note->setStyleSheet(QStringLiteral("color: #8a4b00"));
    btn1 = new QPushButton(QStringLiteral("进入当前账套"), this);
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(btn1);
    bottom->addWidget(btn2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(MakeDialogHeader(QStringLiteral("账套选择"), this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addWidget(DbGrd1, 1);
    body->addLayout(bottom);
    layout->addLayout(body, 1);

    connect(btn1, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DbGrd1, &DataGrid::rowActivated, this, &TFrmZangTaoXuanZe::btn1Click);
    resize(640, 400);
}

void TFrmZangTaoXuanZe::ChuShiZhi()
{
    sName = QStringLiteral("ztxzSname");
    fIniFile = AppInfo.IniFile;
    fConfigPath = AppInfo.SetPath;
}

QString TFrmZangTaoXuanZe::ConfigFile() const
{
    return fConfigPath + sName + QStringLiteral("dg1.db");
}

void TFrmZangTaoXuanZe::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Let the dialog appear before the list is asked for.
    QTimer::singleShot(2, this, &TFrmZangTaoXuanZe::FirstShow);
}

void TFrmZangTaoXuanZe::FirstShow()
{
    Lbzd = TCols_vt();
    ZtLbzdSet(Lbzd);
    if (QFileInfo::exists(ConfigFile()))
        Lbzd.SetFromFile(ConfigFile());
    FillDbgrdCol(Lbzd, DbGrd1);
    if (!FillList())
        reject();
}

bool TFrmZangTaoXuanZe::FillList()
{
    const auto xml = m_dm.dmGetZtList();
    if (!xml)
        ShowFailure(xml.failure());
    bool ok = xml.ok();
    DataPacket packet;
    if (ok)
        packet = DataPacket::fromXml(xml.value(), &ok);
    if (!ok) {
        MsgHint(QStringLiteral("取得账套列表失败!"));
        return false;
    }
    Cds1->setPacket(packet);
    FormatCds(Lbzd, Cds1);
    DbGrd1->setCurrentRow(Cds1->rowCount() > 0 ? 0 : -1);
    DeleteVanishedFolders();
    SelectLast();
    return true;
}

void TFrmZangTaoXuanZe::DeleteVanishedFolders()
{
    QStringList folders;
    GetSubFolders(AppInfo.DataPath, folders);
    QString base = AppInfo.DataPath;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    for (const QString &folder : folders) {
        const QString name = folder.mid(base.size());
        bool known = false;
        for (int row = 0; row < Cds1->rowCount() && !known; ++row)
            known =
                Cds1->value(row, QStringLiteral("ZTDIR")).toString().compare(name, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        try {
            DelFolder(folder);
        } catch (const std::exception &) {
            // A folder that cannot go stays; it harms nobody.
        }
    }
}

void TFrmZangTaoXuanZe::SelectLast()
{
    if (Cds1->rowCount() == 0)
        return;
    const int current = qMax(0, DbGrd1->currentRow());
    const QString def = Cds1->value(current, QStringLiteral("ZTM")).toString();
    const QString last = IniReadStr(ClientIni::LastZtKey, ClientIni::LastZtSection, AppInfo.IniFile, def);
    for (int row = 0; row < Cds1->rowCount(); ++row) {
        if (Cds1->value(row, QStringLiteral("ZTM")).toString().compare(last, Qt::CaseInsensitive) == 0) {
            DbGrd1->setCurrentRow(row);
            return;
        }
    }
}

void TFrmZangTaoXuanZe::btn1Click()
{
    const int row = DbGrd1->currentRow();
    if (Cds1->rowCount() == 0 || row < 0) {
        MsgHint(QStringLiteral("没有登录的账套"));
        return;
    }
    const QString ztm = Cds1->value(row, QStringLiteral("ZTM")).toString();
    const QString ztDir = Cds1->value(row, QStringLiteral("ZTDIR")).toString();
    SetCurZt(ztm, ztDir);
    if (!QFileInfo(CurZtPath).isDir()) {
        EnsureDefZt();
        if (!CopyFolder(AppInfo.DefZtPath, CurZtPath)) {
            // Half a folder would pass for a prepared one next time.
            QDir(CurZtPath).removeRecursively();
            MsgHint(QStringLiteral("写入文件失败，请查看软件是否具有当前目录读写权限！"));
            return;
        }
    }
    IniWriteStr(ClientIni::LastZtKey, ClientIni::LastZtSection, CurZtm, AppInfo.IniFile);
    HadSelect = true;
    accept();
}

void TFrmZangTaoXuanZe::FormClose()
{
    if (Lbzd.ColCount() == 0)
        return;
    SetColSortandWidthFromDbGrd(Lbzd, DbGrd1);
    try {
        Lbzd.SaveToFile(ConfigFile());
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), AppInfo.LogFile, SaveColumnsErrNo);
    }
}
