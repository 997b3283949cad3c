#include "client/printing/DaYinBase.h"

#include "client/core/ClientGlobals.h"
#include "client/core/SuJuMuKuai.h"
#include "client/core/TemplateCache.h"
#include "platform/firebird/FbError.h"
#include "platform/report/ReportLayouter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplateXml.h"
#include "platform/report/ReportValue.h"
#include "platform/report/designer/ReportDesigner.h"
#include "shared/Md5.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/SqlText.h"
#include "shared/XtszInfo.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString LoadFailed = QStringLiteral("载入模板文件失败！请重试。错误号：200909051434");
const QString FunctionCategory = QStringLiteral("Vantoric函数");

QString &currentPrinterSlot()
{
    static QString name;
    return name;
}

TFrmDaYinBase::DesignerFunction &designerSlot()
{
    static TFrmDaYinBase::DesignerFunction designer = [](const QString &file,
                                                         const ReportDataSources &sources, QWidget *parent) {
        return DesignReportTemplate(file, sources, parent);
    };
    return designer;
}

TFrmDaYinBase::PrintDialogFunction &printDialogSlot()
{
    static TFrmDaYinBase::PrintDialogFunction dialog = [](const RenderedDocument &doc, QWidget *parent,
                                                          const QString &printer) {
        return ReportPrinter::printWithDialog(doc, parent, printer);
    };
    return dialog;
}

QToolButton *ToolButton(const QString &text, QToolBar *bar)
{
    auto *b = new QToolButton(bar);
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(86, 58);
    bar->addWidget(b);
    return b;
}

// A printer drawn in the tool bar's style: the desktop theme has no icon for it here.
QIcon PrinterIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 4, 20, 16)); // paper going in
    p.setBrush(QColor(120, 130, 145));
    p.drawRoundedRect(QRectF(4, 18, 40, 18), 4, 4); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 30, 24, 14)); // printed sheet
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    for (int y : {35, 39})
        p.drawLine(QPointF(16, y), QPointF(32, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 200, 90));
    p.drawEllipse(QPointF(38, 23), 2, 2);
    return QIcon(pixmap);
}

double ArgAsDouble(const QVariantList &args)
{
    double value = 0;
    ReportValue::toDouble(args.value(0), &value);
    return value;
}

} // namespace

namespace DaYinPrinter {

QString Current()
{
    const QString chosen = currentPrinterSlot();
    if (!chosen.isEmpty() && ReportPrinter::printerNames().contains(chosen))
        return chosen;
    return ReportPrinter::defaultPrinterName();
}

void SetCurrent(const QString &printerName)
{
    currentPrinterSlot() = printerName;
}

} // namespace DaYinPrinter

TFrmDaYinBase::TFrmDaYinBase(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("打印基础窗口"));
    setObjectName(QStringLiteral("FrmDaYinBase"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    BuildControls();
}

TFrmDaYinBase::~TFrmDaYinBase() = default;

void TFrmDaYinBase::BuildControls()
{
    Tbtlb1 = new QToolBar(this);
    Tbtlb1->setObjectName(QStringLiteral("Tbtlb1"));
    Tbtlb1->setIconSize(QSize(24, 24));
    btn1 = ToolButton(QStringLiteral("重显报表"), Tbtlb1);
    btn1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Tbtlb1->addSeparator();
    btn2 = ToolButton(QStringLiteral("打印"), Tbtlb1);
    btn2->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), PrinterIcon()));
    Tbtlb1->addSeparator();

    auto *zoomPanel = new QWidget(Tbtlb1);
    auto *zoomLayout = new QVBoxLayout(zoomPanel);
    zoomLayout->setContentsMargins(6, 2, 6, 2);
    lbl1 = new QLabel(QStringLiteral("显示比例"), zoomPanel);
    lbl1->setAlignment(Qt::AlignCenter);
    Cbb1 = new QComboBox(zoomPanel);
    Cbb1->setObjectName(QStringLiteral("Cbb1"));
    Cbb1->addItems(ReportPreview::zoomTexts());
    Cbb1->setCurrentIndex(4);
    Cbb1->setFocusPolicy(Qt::ClickFocus);
    zoomLayout->addWidget(lbl1);
    zoomLayout->addWidget(Cbb1);
    Tbtlb1->addWidget(zoomPanel);
    Tbtlb1->addSeparator();

    btn3 = ToolButton(QStringLiteral("设计模板"), Tbtlb1);
    btn3->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btn8 = ToolButton(QStringLiteral("导出文件"), Tbtlb1);
    btn8->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as"),
                                   style()->standardIcon(QStyle::SP_DialogSaveButton)));

    pm1 = new QMenu(this);
    ExcelExcel1 = pm1->addAction(QStringLiteral("保存Xls格式(需要安装Excel)"));
    XMLXls1 = pm1->addAction(QStringLiteral("保存XML格式(无需安装Excel)"));
    PDF1 = pm1->addAction(QStringLiteral("保存PDF格式"));
    PDF1->setVisible(false);
    JPG1 = pm1->addAction(QStringLiteral("保存JPG图像格式"));
    HTML1 = pm1->addAction(QStringLiteral("保存HTML网页格式"));
    RTF1 = pm1->addAction(QStringLiteral("保存RTF富文本格式"));
    // Our engine writes .xlsx itself, so the first item needs no installed Excel.
    connect(ExcelExcel1, &QAction::triggered, this, [this] { Export(ReportExportFormat::Xlsx); });
    connect(XMLXls1, &QAction::triggered, this, [this] { Export(ReportExportFormat::ExcelXml); });
    connect(PDF1, &QAction::triggered, this, [this] { Export(ReportExportFormat::Pdf); });
    connect(JPG1, &QAction::triggered, this, [this] { Export(ReportExportFormat::Jpeg); });
    connect(HTML1, &QAction::triggered, this, [this] { Export(ReportExportFormat::Html); });
    connect(RTF1, &QAction::triggered, this, [this] { Export(ReportExportFormat::Rtf); });

    frxprvw1 = new ReportPreview(this);
    frxprvw1->setObjectName(QStringLiteral("frxprvw1"));
    frxprvw1->setZoomListVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Tbtlb1);
    layout->addWidget(frxprvw1, 1);

    connect(btn1, &QToolButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QToolButton::clicked, this, [this] { btn2Click(); });
    connect(btn3, &QToolButton::clicked, this, [this] { btn3Click(); });
    connect(btn8, &QToolButton::clicked, this, [this] { btn8Click(); });
    connect(Cbb1, &QComboBox::currentTextChanged, this, [this] { Cbb1Change(); });
    resize(1000, 720);
}

QStringList TFrmDaYinBase::XiTonSeZhiAliases()
{
    return {
        QStringLiteral("GSM=公司名称"), QStringLiteral("GSDZ=公司地址"), QStringLiteral("LXR=联系人"),
        QStringLiteral("DH=电话"),      QStringLiteral("CZ=传真"),       QStringLiteral("YB=邮编"),
        QStringLiteral("WZ=网站"),      QStringLiteral("YJ=邮件"),       QStringLiteral("Dlyh=当前操作员")};
}

void TFrmDaYinBase::FormCreate()
{
    if (m_created)
        return;
    m_created = true;
    FuChuZhi();
    FrxAddFunction();
    setWindowState(windowState() | Qt::WindowMaximized);

    const auto field = [](const char *name, int size) {
        return DataField{QString::fromLatin1(name), FieldType::Text, size, 0};
    };
    CdsXiTonSeZhi = DataPacket();
    CdsXiTonSeZhi.fields = {field("GSDZ", 50), field("LXR", 10),  field("DH", 20),
                            field("CZ", 20),   field("YB", 20),   field("WZ", 50),
                            field("YJ", 20),   field("Dlyh", 20), field("gsm", 50)};
    CdsXiTonSeZhi.rows.append({XtszInfo.GonSiDiZhi, XtszInfo.LianXiRen, XtszInfo.DianHua, XtszInfo.CuanZen,
                               XtszInfo.YouBian, XtszInfo.WangZan, XtszInfo.YouJian, CurUser.Name,
                               XtszInfo.GonSiMin});
    FormCreated();
}

void TFrmDaYinBase::AddFunction(const QString &name, const QString &declaration, const QString &description)
{
    ReportFunction f;
    f.name = name;
    f.category = FunctionCategory;
    f.declaration = declaration;
    f.description = description;
    f.call = [this, name](const QVariantList &args) { return FrxRpt1UserFunction(name, args); };
    m_functions.append(f);
}

void TFrmDaYinBase::FrxAddFunction()
{
    AddFunction(QStringLiteral("f数字转大写金额"),
                QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                QStringLiteral("数字到大写金额"));
    AddFunction(QStringLiteral("f单个整数转中文数"),
                QStringLiteral("function f单个整数转中文数(xx: Integer): Integer;"),
                QStringLiteral("单个阿拉伯数字转为中文数字"));
}

QVariant TFrmDaYinBase::FrxRpt1UserFunction(const QString &name, const QVariantList &args)
{
    const QString upper = name.toUpper();
    if (upper == QStringLiteral("f数字转大写金额").toUpper()) {
        fFunResult = MoneyToUpper(ArgAsDouble(args));
    } else if (upper == QStringLiteral("f单个整数转中文数").toUpper()) {
        // Larger numbers give their last digit's numeral, so the lookup stays within the ten.
        const qint64 value = qAbs(qint64(ArgAsDouble(args)));
        fFunResult = DigitToUpper(int(value % 10));
    } else {
        fFunResult = 0;
    }
    return fFunResult;
}

void TFrmDaYinBase::AddDatasets(ReportDataSources &sources)
{
    sources.addDataset(QStringLiteral("系统设置"), CdsXiTonSeZhi);
    sources.setAliases(QStringLiteral("系统设置"), XiTonSeZhiAliases());
}

ReportDataSources TFrmDaYinBase::Sources()
{
    FormCreate();
    ReportDataSources sources;
    AddDatasets(sources);
    for (const ReportFunction &f : m_functions)
        sources.addFunction(f);
    return sources;
}

bool TFrmDaYinBase::LoadTemplate()
{
    ReportTemplate loaded;
    QString error;
    if (MuBanFile.isEmpty() || !ReportTemplateXml::load(MuBanFile, &loaded, &error)) {
        m_templateLoaded = false;
        return false;
    }
    m_template = loaded;
    m_templateLoaded = true;
    return true;
}

bool TFrmDaYinBase::BuildReport()
{
    if (!m_templateLoaded)
        return false;
    const ReportDataSources sources = Sources();
    m_doc = ReportLayouter::layout(m_template, sources);
    if (m_doc.title.isEmpty())
        m_doc.title = MuBanMin.isEmpty() ? windowTitle() : MuBanMin;
    return true;
}

bool TFrmDaYinBase::ShowReport()
{
    FormCreate();
    if (!LoadTemplate()) {
        MsgHint(LoadFailed);
        return false;
    }
    BuildReport();
    const int page = frxprvw1->currentPage();
    frxprvw1->setDocument(m_doc);
    if (page > 0 && page < m_doc.pageCount())
        frxprvw1->setCurrentPage(page);
    return true;
}

bool TFrmDaYinBase::ZhiJieDaYin()
{
    FormCreate();
    SetZhi();
    if (!LoadTemplate()) {
        MsgHint(LoadFailed);
        return false;
    }
    BuildReport();
    const ReportPrintResult r = ReportPrinter::print(m_doc, DaYinPrinter::Current());
    if (r.accepted)
        HasPrinted = true;
    else if (!r.error.isEmpty())
        MsgHint(r.error);
    return r.accepted;
}

void TFrmDaYinBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (event->spontaneous())
        return;
    FormCreate();
    ShowReport();
}

void TFrmDaYinBase::btn1Click()
{
    ShowReport();
}

void TFrmDaYinBase::btn2Click()
{
    if (!ReportPrinter::hasPrinters()) {
        MsgHint(QStringLiteral("您电脑中没有安装打印机！"));
        return;
    }
    if (!BuildReport()) {
        MsgHint(LoadFailed);
        return;
    }
    frxprvw1->setDocument(m_doc);
    const ReportPrintResult r = printDialogSlot()(m_doc, this, DaYinPrinter::Current());
    if (r.accepted) {
        HasPrinted = true;
        close();
        return;
    }
    if (!r.cancelled && !r.error.isEmpty())
        MsgHint(r.error);
}

void TFrmDaYinBase::Cbb1Change()
{
    QString text = Cbb1->currentText();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    frxprvw1->setZoom(ok ? percent / 100.0 : frxprvw1->zoom());
    frxprvw1->view()->setFocus();
}

void TFrmDaYinBase::btn8Click()
{
    pm1->popup(btn8->mapToGlobal(QPoint(0, btn8->height())));
}

bool TFrmDaYinBase::Export(ReportExportFormat format)
{
    if (!m_templateLoaded)
        return false;
    const QString suggested = MuBanMin.isEmpty() ? windowTitle() : MuBanMin;
    const ReportExportResult r = ReportExportDialog::run(this, m_doc, format, suggested, ExportHooks);
    if (!r.ok)
        return false;
    ShowReport();
    return true;
}

void TFrmDaYinBase::btn3Click()
{
    if (!CheckQuanXian(CurUser, qxDaYinMuBanGuanLi, RefusalStyle::PrintTemplates))
        return;
    const QString before = Md5File(MuBanFile);
    designerSlot()(MuBanFile, Sources(), this);
    if (Md5File(MuBanFile) == before) {
        ShowReport();
        return;
    }
    QFile file(MuBanFile);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgHint(QStringLiteral("保存模板失败！") + file.errorString());
        return;
    }
    const QByteArray mb = file.readAll();
    file.close();
    if (!Dm1) {
        MsgHint(QStringLiteral("保存模板失败！"));
        return;
    }
    const Result<QString> stored = Dm1->dmMbXg(MuBanLeiXin, MuBanMin, mb, qxDaYinMuBanGuanLi);
    if (!stored) {
        MsgHint(QStringLiteral("保存模板失败！") + stored.failure().text);
        return;
    }
    try {
        if (!DyMbCache)
            throw FbError(QStringLiteral("no template cache"));
        DyMbCache->SqlConXiangGuanSeZhi().execute(QStringLiteral("update dymb set mb = :mbb where mblx = ") +
                                                      QuotedStr(MuBanLeiXin) + QStringLiteral(" and mbm = ") +
                                                      QuotedStr(MuBanMin),
                                                  mb);
    } catch (const FbError &) {
        MsgHint(QStringLiteral("更新本地模板失败！"));
        return;
    }
    ShowReport();
}

void TFrmDaYinBase::SetDesigner(DesignerFunction designer)
{
    designerSlot() = std::move(designer);
}

void TFrmDaYinBase::SetPrintDialog(PrintDialogFunction printDialog)
{
    printDialogSlot() = std::move(printDialog);
}
