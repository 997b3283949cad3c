#include "client/printing/DanJuMuBanXuanZe.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "client/core/TemplateCache.h"
#include "client/printing/DaYinBase.h"
#include "platform/firebird/FbError.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportTemplateXml.h"
#include "shared/Ini.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum : qint64 {
    ErrList = 201104140956,
    ErrReadTemplate = 201104141011,
    ErrWriteTemplate = 201104141016,
    ErrLocalChange = 201104171008,
};

const QString CbbTextKey = QStringLiteral("Cbb1Text");
const QString LastTempKey = QStringLiteral("LastTemp");

TfrmDanJuMuBanXuanZe::OpenFileFunction &openFileSlot()
{
    static TfrmDanJuMuBanXuanZe::OpenFileFunction open = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("加入模板"), QString(),
                                            ReportTemplate::fileFilter());
    };
    return open;
}

FbAttachment *Cache()
{
    if (!DyMbCache || !DyMbCache->SqlConXiangGuanSeZhi().isOpen())
        return nullptr;
    return &DyMbCache->SqlConXiangGuanSeZhi();
}

// Runs a statement on the local template cache; the error text on failure.
QString ExecuteLocal(const QString &sql, const QByteArray *blob = nullptr)
{
    FbAttachment *cache = Cache();
    if (!cache)
        return QStringLiteral("本地模板库未打开");
    try {
        if (blob)
            cache->execute(sql, *blob);
        else
            cache->execute(sql);
    } catch (const FbError &e) {
        return e.message().isEmpty() ? QStringLiteral("未知错误") : e.message();
    }
    return QString();
}

TCommandInfo NoCommand()
{
    TCommandInfo cmd;
    cmd.MessageID = -1;
    return cmd;
}

} // namespace

const QString TfrmDanJuMuBanXuanZe::SectionName = QStringLiteral("frmDanJuMuBanXuanZe");

TfrmDanJuMuBanXuanZe::TfrmDanJuMuBanXuanZe(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(SectionName);
    setWindowTitle(QStringLiteral("请选择打印模板"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    lst1 = new QListWidget(this);
    lst1->setObjectName(QStringLiteral("lst1"));
    lbl1 = new QLabel(QStringLiteral("打印机"), this);
    Cbb1 = new QComboBox(this);
    Cbb1->setObjectName(QStringLiteral("Cbb1"));
    Cbb1->setMinimumWidth(220);
    btn1 = new QPushButton(QStringLiteral("打印"), this);
    btn3 = new QPushButton(QStringLiteral("预览"), this);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    btn5 = new QPushButton(QStringLiteral("加入模板"), this);
    btn6 = new QPushButton(QStringLiteral("修改名称"), this);
    btn4 = new QPushButton(QStringLiteral("删除模板"), this);
    btn1->setDefault(true);
    for (QPushButton *b : {btn1, btn3, btn2, btn5, btn6, btn4})
        b->setMinimumWidth(96);

    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(lbl1);
    printerRow->addWidget(Cbb1, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btn1, btn3, btn2})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    for (QPushButton *b : {btn5, btn6, btn4})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lst1, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addLayout(printerRow, 1, 0, 1, 2);

    pnl1 = new QLabel(QStringLiteral("正在取得模板列表"), this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setAlignment(Qt::AlignCenter);
    pnl1->setFrameShape(QFrame::Panel);
    pnl1->setFrameShadow(QFrame::Raised);
    pnl1->setAutoFillBackground(true);
    pnl1->hide();

    tmr1 = new QTimer(this);
    tmr1->setSingleShot(true);
    connect(tmr1, &QTimer::timeout, this, &TfrmDanJuMuBanXuanZe::tmr1Timer);
    connect(btn1, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::btn1Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::btn3Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::btn2Click);
    connect(btn4, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::btn6Click);
    connect(lst1, &QListWidget::itemDoubleClicked, this, &TfrmDanJuMuBanXuanZe::btn3Click);
    setFixedSize(460, 340);
}

QString TfrmDanJuMuBanXuanZe::TempFile()
{
    return CurZtPath + QStringLiteral("temp.") + ReportTemplate::fileExtension();
}

void TfrmDanJuMuBanXuanZe::SetOpenFile(OpenFileFunction openFile)
{
    openFileSlot() = std::move(openFile);
}

void TfrmDanJuMuBanXuanZe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (parentWidget()) {
        const QWidget *main = parentWidget()->window();
        move(main->geometry().center() - rect().center());
    }
    tmr1->start(1);
}

void TfrmDanJuMuBanXuanZe::tmr1Timer()
{
    tmr1->stop();
    pnl1->setGeometry(rect().adjusted(width() / 4, height() / 3, -width() / 4, -height() / 3));
    pnl1->show();
    pnl1->raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    GetMuBanList();
    const QString last = IniReadStr(MuBanLeiXin + LastTempKey, SectionName, CurZtIni);
    const QList<QListWidgetItem *> found = lst1->findItems(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!last.isEmpty() && !found.isEmpty())
        lst1->setCurrentItem(found.first());
    else if (lst1->count() > 0)
        lst1->setCurrentRow(0);

    Cbb1->clear();
    Cbb1->addItems(QPrinterInfo::availablePrinterNames());
    const int stored = Cbb1->findText(IniReadStr(CbbTextKey, SectionName, CurZtIni));
    Cbb1->setCurrentIndex(stored);
    if (Cbb1->currentIndex() < 0 && Cbb1->count() > 0)
        Cbb1->setCurrentIndex(qMax(0, Cbb1->findText(DaYinPrinter::Current())));
    pnl1->hide();
    Loaded = true;
    if (Cbb1->count() == 0)
        MsgHint(QStringLiteral("您电脑未安装打印机！"));
}

bool TfrmDanJuMuBanXuanZe::GetMuBanList()
{
    lst1->clear();
    FbAttachment *cache = Cache();
    DataPacket names;
    try {
        if (!cache)
            throw FbError(QStringLiteral("本地模板库未打开"));
        names = cache->select(QStringLiteral("select mbm from dymb where mblx = ") + QuotedStr(MuBanLeiXin) +
                              QStringLiteral(" order by mbm asc"));
    } catch (const FbError &e) {
        MsgErrorLog(QStringLiteral("取得模板列表失败！"), e.message(), AppInfo.LogFile, ErrList);
        return false;
    }
    if (names.rowCount() == 0) {
        MsgHint(QStringLiteral("没有可用打印模板！"));
        return true;
    }
    for (int row = 0; row < names.rowCount(); ++row)
        lst1->addItem(names.value(row, QStringLiteral("mbm")).toString());
    return true;
}

QString TfrmDanJuMuBanXuanZe::SelectedName() const
{
    const QListWidgetItem *item = lst1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

bool TfrmDanJuMuBanXuanZe::RequireSelection()
{
    if (lst1->currentItem() && lst1->currentItem()->isSelected())
        return true;
    MsgHint(QStringLiteral("请选择一个模板"));
    return false;
}

bool TfrmDanJuMuBanXuanZe::GetDyMb()
{
    FbAttachment *cache = Cache();
    DataPacket rows;
    try {
        if (!cache)
            throw FbError(QStringLiteral("本地模板库未打开"));
        rows = cache->select(QStringLiteral("select * from dymb where mblx = ") + QuotedStr(MuBanLeiXin) +
                             QStringLiteral(" and mbm = ") + QuotedStr(SelectedName()));
    } catch (const FbError &e) {
        MsgErrorLog(QStringLiteral("在取得打印模板时出错！"), e.message(), AppInfo.LogFile, ErrReadTemplate);
        return false;
    }
    if (rows.rowCount() != 1) {
        MsgHint(QStringLiteral("打印模板不存在！"));
        return false;
    }
    QSaveFile file(TempFile());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(rows.value(0, QStringLiteral("mb")).toByteArray()) < 0 || !file.commit()) {
        MsgErrorLog(QStringLiteral("在取得打印模板时出错！"), file.errorString(), AppInfo.LogFile,
                    ErrWriteTemplate);
        return false;
    }
    return true;
}

bool TfrmDanJuMuBanXuanZe::Choose(bool preview)
{
    if (Cbb1->count() == 0) {
        MsgHint(QStringLiteral("本电脑没有安装打印机！"));
        return false;
    }
    if (!RequireSelection())
        return false;
    if (!preview && Cbb1->currentText().isEmpty()) {
        MsgHint(QStringLiteral("请选择打印机!"));
        return false;
    }
    if (!GetDyMb())
        return false;
    DaYinPrinter::SetCurrent(Cbb1->currentText());
    IniWriteStr(CbbTextKey, SectionName, Cbb1->currentText(), CurZtIni);
    const QString name = SelectedName();
    IniWriteStr(MuBanLeiXin + LastTempKey, SectionName, preview ? name.trimmed() : name, CurZtIni);
    MubanFileName = TempFile();
    MuBanMin = name;
    XuanZeJieGuo = preview ? MbXzYl : MbXzDy;
    accept();
    return true;
}

void TfrmDanJuMuBanXuanZe::btn1Click()
{
    Choose(false);
}

void TfrmDanJuMuBanXuanZe::btn3Click()
{
    Choose(true);
}

void TfrmDanJuMuBanXuanZe::btn2Click()
{
    MubanFileName.clear();
    reject();
}

void TfrmDanJuMuBanXuanZe::btn4Click()
{
    if (!RequireSelection())
        return;
    if (!MsgYesNo(QStringLiteral("模板被删除后将无法恢复！")))
        return;
    const QString sql = QStringLiteral("delete from dymb where mblx = ") + QuotedStr(MuBanLeiXin) +
                        QStringLiteral(" and mbm = ") + QuotedStr(SelectedName());
    if (!Dm1) {
        MsgHint(QStringLiteral("删除模板的操作失败！"));
        return;
    }
    const Result<QString> done = Dm1->dmExcSql({sql}, {}, NoCommand(), qxDaYinMuBanGuanLi);
    if (!done) {
        ShowFailure(QStringLiteral("删除模板的操作失败！"), done.failure());
        return;
    }
    const QString error = ExecuteLocal(sql);
    if (!error.isEmpty()) {
        MsgErrorLog(QStringLiteral("模板已从服务器删除，但在删除本机模板时出错！"), error, AppInfo.LogFile,
                    ErrLocalChange);
        return;
    }
    delete lst1->takeItem(lst1->currentRow());
}

void TfrmDanJuMuBanXuanZe::btn6Click()
{
    if (!RequireSelection())
        return;
    const QString current = SelectedName();
    QString name = current;
    if (!InputText(QStringLiteral("请输入新的模板名："), name, QChar(), 10))
        return;
    const QString sql = QStringLiteral("update dymb set mbm = ") + QuotedStr(name) +
                        QStringLiteral(" where mblx = ") + QuotedStr(MuBanLeiXin) +
                        QStringLiteral(" and mbm = ") + QuotedStr(current);
    if (!Dm1) {
        MsgHint(QStringLiteral("修改模板名称的操作失败！"));
        return;
    }
    const Result<QString> done = Dm1->dmExcSql({sql}, {}, NoCommand(), qxDaYinMuBanGuanLi);
    if (!done) {
        ShowFailure(QStringLiteral("修改模板名称的操作失败！"), done.failure());
        return;
    }
    const QString error = ExecuteLocal(sql);
    if (!error.isEmpty()) {
        MsgErrorLog(QStringLiteral("服务器中的模板名已修改，但在修改本机模板时出错！"), error,
                    AppInfo.LogFile, ErrLocalChange);
        return;
    }
    lst1->currentItem()->setText(name);
}

QString TfrmDanJuMuBanXuanZe::NameForFile(const QString &fileName,
                                          const std::function<bool(const QString &)> &listed)
{
    QString base = QFileInfo(fileName).fileName();
    const QString suffix = QFileInfo(fileName).suffix();
    if (!suffix.isEmpty())
        base.remove(QLatin1Char('.') + suffix);
    QString candidate = base;
    for (int counter = 1; listed(candidate); ++counter)
        candidate = base + QLatin1Char('(') + QString::number(counter) + QLatin1Char(')');
    return candidate;
}

void TfrmDanJuMuBanXuanZe::btn5Click()
{
    const QString fileName = openFileSlot()(this);
    if (fileName.isEmpty())
        return;
    ReportTemplate probe;
    QString error;
    if (!ReportTemplateXml::load(fileName, &probe, &error)) {
        MsgHint(QStringLiteral("此文件不是合法的打印模板文件！"));
        return;
    }
    const QString name = NameForFile(fileName, [this](const QString &candidate) {
        return !lst1->findItems(candidate, Qt::MatchFixedString).isEmpty();
    });
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgHint(QStringLiteral("此文件不是合法的打印模板文件！"));
        return;
    }
    const QByteArray mb = file.readAll();
    if (!Dm1) {
        MsgHint(QStringLiteral("保存模板失败！"));
        return;
    }
    const Result<QString> done = Dm1->dmMbJr(MuBanLeiXin, name, mb, qxDaYinMuBanGuanLi);
    if (!done) {
        ShowFailure(QStringLiteral("保存模板失败！"), done.failure());
        return;
    }
    const QString local =
        ExecuteLocal(QStringLiteral("insert into dymb(mblx, mbm, mb) values (") + QuotedStr(MuBanLeiXin) +
                         QLatin1Char(',') + QuotedStr(name) + QStringLiteral(", :mbb)"),
                     &mb);
    if (!local.isEmpty()) {
        MsgHint(QStringLiteral("更新本地模板失败！") + local);
        return;
    }
    lst1->addItem(name);
}
