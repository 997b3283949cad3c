#include "platform/report/designer/DesignerPropertyPanel.h"

#include "platform/report/ReportDataSources.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

// ---- colour button ----

DesignerColorButton::DesignerColorButton(bool allowNone, QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, [this] {
        const QColor picked =
            QColorDialog::getColor(m_color.isValid() ? m_color : Qt::white, this, QStringLiteral("选择颜色"));
        if (picked.isValid())
            choose(picked);
    });
    if (allowNone) {
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("无"), this, [this] { choose(QColor()); });
        setMenu(menu);
        setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void DesignerColorButton::setColor(const QColor &color)
{
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
    if (!color.isValid()) {
        QPainter painter(&swatch);
        painter.setPen(Qt::gray);
        painter.drawRect(0, 0, 15, 15);
        painter.drawLine(0, 15, 15, 0);
    }
    setIcon(QIcon(swatch));
    setText(color.isValid() ? color.name().toUpper() : QStringLiteral("无"));
}

void DesignerColorButton::choose(const QColor &color)
{
    setColor(color);
    emit colorChosen(color);
}

// ---- panel ----

namespace {

QList<QPair<QString, QVariant>> fontFamilies()
{
    return {{QStringLiteral("宋体"), {}},
            {QStringLiteral("黑体"), {}},
            {QStringLiteral("楷体"), {}},
            {QStringLiteral("仿宋"), {}},
            {QStringLiteral("微软雅黑"), {}},
            {QStringLiteral("Arial"), {}},
            {QStringLiteral("Times New Roman"), {}},
            {QStringLiteral("Courier New"), {}}};
}

bool isTextual(const ReportObject &o)
{
    return o.kind == ReportObjectKind::Text || o.kind == ReportObjectKind::SystemText;
}

bool hasFrame(const ReportObject &o)
{
    return o.kind != ReportObjectKind::Line && o.kind != ReportObjectKind::Rect;
}

bool hasFill(const ReportObject &o)
{
    return isTextual(o) || o.kind == ReportObjectKind::Rect;
}

QString objectKindText(ReportObjectKind kind)
{
    switch (kind) {
    case ReportObjectKind::Text:
        return QStringLiteral("文本");
    case ReportObjectKind::SystemText:
        return QStringLiteral("系统文本");
    case ReportObjectKind::Line:
        return QStringLiteral("直线");
    case ReportObjectKind::Rect:
        return QStringLiteral("矩形");
    case ReportObjectKind::Picture:
        return QStringLiteral("图片");
    }
    return {};
}

} // namespace

DesignerPropertyPanel::DesignerPropertyPanel(DesignerDocument *document, const ReportDataSources &sources,
                                             QWidget *parent)
    : QWidget(parent), m_document(document), m_objectBox(new QGroupBox(QStringLiteral("对象"))),
      m_bandBox(new QGroupBox(QStringLiteral("区域"))), m_pageBox(new QGroupBox(QStringLiteral("页面设置"))),
      m_objectForm(new QFormLayout(m_objectBox)), m_bandForm(new QFormLayout(m_bandBox)),
      m_pageForm(new QFormLayout(m_pageBox)), m_objectTitle(new QLabel), m_bandTitle(new QLabel),
      m_pictureButton(new QToolButton)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(m_objectBox);
    column->addWidget(m_bandBox);
    column->addWidget(m_pageBox);
    column->addStretch(1);
    for (QFormLayout *form : {m_objectForm, m_bandForm, m_pageForm}) {
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // ---- objects ----
    m_objectForm->addRow(m_objectTitle);
    const auto always = ObjectTest{};
    auto text = [](const ReportObject &o) { return o.kind == ReportObjectKind::Text; };
    auto mm = [](int v) { return QVariant(v / 10.0); };
    auto tenths = [](const QVariant &v) { return qRound(v.toDouble() * 10); };
    addObjectRow(
        QStringLiteral("名称"), QStringLiteral("objName"), EditorKind::Text,
        [](const ReportObject &o) { return o.name; },
        [](ReportObject &o, const QVariant &v) { o.name = v.toString(); });
    addObjectRow(
        QStringLiteral("文本"), QStringLiteral("objText"), EditorKind::Text,
        [](const ReportObject &o) { return o.text; },
        [](ReportObject &o, const QVariant &v) { o.text = v.toString(); }, text);
    addObjectRow(
        QStringLiteral("左 (mm)"), QStringLiteral("objX"), EditorKind::Length,
        [mm](const ReportObject &o) { return mm(o.geometry.x()); },
        [tenths](ReportObject &o, const QVariant &v) { o.geometry.moveLeft(tenths(v)); }, always, {}, -2000,
        2000);
    addObjectRow(
        QStringLiteral("上 (mm)"), QStringLiteral("objY"), EditorKind::Length,
        [mm](const ReportObject &o) { return mm(o.geometry.y()); },
        [tenths](ReportObject &o, const QVariant &v) { o.geometry.moveTop(tenths(v)); }, always, {}, -2000,
        2000);
    addObjectRow(
        QStringLiteral("宽 (mm)"), QStringLiteral("objWidth"), EditorKind::Length,
        [mm](const ReportObject &o) { return mm(o.geometry.width()); },
        [tenths](ReportObject &o, const QVariant &v) { o.geometry.setWidth(tenths(v)); }, always, {}, 0,
        2000);
    addObjectRow(
        QStringLiteral("高 (mm)"), QStringLiteral("objHeight"), EditorKind::Length,
        [mm](const ReportObject &o) { return mm(o.geometry.height()); },
        [tenths](ReportObject &o, const QVariant &v) { o.geometry.setHeight(tenths(v)); }, always, {}, 0,
        2000);
    QList<Choice> families;
    for (const auto &family : fontFamilies())
        families.append({family.first, family.first});
    addObjectRow(
        QStringLiteral("字体"), QStringLiteral("objFont"), EditorKind::EditableChoice,
        [](const ReportObject &o) { return o.font.family; },
        [](ReportObject &o, const QVariant &v) { o.font.family = v.toString(); }, isTextual, families);
    addObjectRow(
        QStringLiteral("字号"), QStringLiteral("objFontSize"), EditorKind::Real,
        [](const ReportObject &o) { return o.font.size; },
        [](ReportObject &o, const QVariant &v) { o.font.size = v.toDouble(); }, isTextual, {}, 1, 200);
    addObjectRow(
        QStringLiteral("粗体"), QStringLiteral("objBold"), EditorKind::Check,
        [](const ReportObject &o) { return o.font.bold; },
        [](ReportObject &o, const QVariant &v) { o.font.bold = v.toBool(); }, isTextual);
    addObjectRow(
        QStringLiteral("斜体"), QStringLiteral("objItalic"), EditorKind::Check,
        [](const ReportObject &o) { return o.font.italic; },
        [](ReportObject &o, const QVariant &v) { o.font.italic = v.toBool(); }, isTextual);
    addObjectRow(
        QStringLiteral("下划线"), QStringLiteral("objUnderline"), EditorKind::Check,
        [](const ReportObject &o) { return o.font.underline; },
        [](ReportObject &o, const QVariant &v) { o.font.underline = v.toBool(); }, isTextual);
    addObjectRow(
        QStringLiteral("文字颜色"), QStringLiteral("objColor"), EditorKind::Color,
        [](const ReportObject &o) { return o.color; },
        [](ReportObject &o, const QVariant &v) { o.color = v.value<QColor>(); }, isTextual);
    addObjectRow(
        QStringLiteral("水平对齐"), QStringLiteral("objAlign"), EditorKind::Choice,
        [](const ReportObject &o) { return int(o.alignment & Qt::AlignHorizontal_Mask); },
        [](ReportObject &o, const QVariant &v) {
            o.alignment = Qt::Alignment(v.toInt()) | (o.alignment & Qt::AlignVertical_Mask);
        },
        isTextual,
        {{QStringLiteral("左对齐"), int(Qt::AlignLeft)},
         {QStringLiteral("居中"), int(Qt::AlignHCenter)},
         {QStringLiteral("右对齐"), int(Qt::AlignRight)},
         {QStringLiteral("两端对齐"), int(Qt::AlignJustify)}});
    addObjectRow(
        QStringLiteral("垂直对齐"), QStringLiteral("objVAlign"), EditorKind::Choice,
        [](const ReportObject &o) { return int(o.alignment & Qt::AlignVertical_Mask); },
        [](ReportObject &o, const QVariant &v) {
            o.alignment = Qt::Alignment(v.toInt()) | (o.alignment & Qt::AlignHorizontal_Mask);
        },
        isTextual,
        {{QStringLiteral("顶端"), int(Qt::AlignTop)},
         {QStringLiteral("居中"), int(Qt::AlignVCenter)},
         {QStringLiteral("底端"), int(Qt::AlignBottom)}});
    addObjectRow(
        QStringLiteral("显示格式"), QStringLiteral("objFormat"), EditorKind::EditableChoice,
        [](const ReportObject &o) { return o.format; },
        [](ReportObject &o, const QVariant &v) { o.format = v.toString(); }, text,
        {{QString(), QString()},
         {QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")},
         {QStringLiteral("0.00"), QStringLiteral("0.00")},
         {QStringLiteral("#,##0.##"), QStringLiteral("#,##0.##")},
         {QStringLiteral("¥#,##0.00"), QStringLiteral("¥#,##0.00")},
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd")},
         {QStringLiteral("yyyy年M月d日"), QStringLiteral("yyyy年M月d日")},
         {QStringLiteral("hh:mm"), QStringLiteral("hh:mm")}});
    addObjectRow(
        QStringLiteral("系统值"), QStringLiteral("objSystemKind"), EditorKind::Choice,
        [](const ReportObject &o) { return int(o.systemKind); },
        [](ReportObject &o, const QVariant &v) { o.systemKind = ReportSystemKind(v.toInt()); },
        [](const ReportObject &o) { return o.kind == ReportObjectKind::SystemText; },
        {{QStringLiteral("页码"), int(ReportSystemKind::Page)},
         {QStringLiteral("总页数"), int(ReportSystemKind::TotalPages)},
         {QStringLiteral("第N页/共M页"), int(ReportSystemKind::PageOfTotal)},
         {QStringLiteral("日期"), int(ReportSystemKind::Date)},
         {QStringLiteral("时间"), int(ReportSystemKind::Time)},
         {QStringLiteral("日期时间"), int(ReportSystemKind::DateTime)}});
    addObjectRow(
        QStringLiteral("系统值格式"), QStringLiteral("objSystemFormat"), EditorKind::Text,
        [](const ReportObject &o) { return o.systemFormat; },
        [](ReportObject &o, const QVariant &v) { o.systemFormat = v.toString(); },
        [](const ReportObject &o) { return o.kind == ReportObjectKind::SystemText; });
    addObjectRow(
        QStringLiteral("自动换行"), QStringLiteral("objWordWrap"), EditorKind::Check,
        [](const ReportObject &o) { return o.wordWrap; },
        [](ReportObject &o, const QVariant &v) { o.wordWrap = v.toBool(); }, isTextual);
    addObjectRow(
        QStringLiteral("可伸展"), QStringLiteral("objCanGrow"), EditorKind::Check,
        [](const ReportObject &o) { return o.canGrow; },
        [](ReportObject &o, const QVariant &v) { o.canGrow = v.toBool(); }, isTextual);
    addObjectRow(
        QStringLiteral("可收缩"), QStringLiteral("objCanShrink"), EditorKind::Check,
        [](const ReportObject &o) { return o.canShrink; },
        [](ReportObject &o, const QVariant &v) { o.canShrink = v.toBool(); }, isTextual);
    addObjectRow(
        QStringLiteral("随区域拉伸"), QStringLiteral("objStretch"), EditorKind::Check,
        [](const ReportObject &o) { return o.stretchToBand; },
        [](ReportObject &o, const QVariant &v) { o.stretchToBand = v.toBool(); });
    addObjectRow(
        QStringLiteral("旋转"), QStringLiteral("objRotation"), EditorKind::Choice,
        [](const ReportObject &o) { return o.rotation; },
        [](ReportObject &o, const QVariant &v) { o.rotation = v.toInt(); }, isTextual,
        {{QStringLiteral("0°"), 0},
         {QStringLiteral("90°"), 90},
         {QStringLiteral("180°"), 180},
         {QStringLiteral("270°"), 270}});
    addObjectRow(
        QStringLiteral("左框线"), QStringLiteral("objFrameLeft"), EditorKind::Check,
        [](const ReportObject &o) { return o.frame.left; },
        [](ReportObject &o, const QVariant &v) { o.frame.left = v.toBool(); }, hasFrame);
    addObjectRow(
        QStringLiteral("上框线"), QStringLiteral("objFrameTop"), EditorKind::Check,
        [](const ReportObject &o) { return o.frame.top; },
        [](ReportObject &o, const QVariant &v) { o.frame.top = v.toBool(); }, hasFrame);
    addObjectRow(
        QStringLiteral("右框线"), QStringLiteral("objFrameRight"), EditorKind::Check,
        [](const ReportObject &o) { return o.frame.right; },
        [](ReportObject &o, const QVariant &v) { o.frame.right = v.toBool(); }, hasFrame);
    addObjectRow(
        QStringLiteral("下框线"), QStringLiteral("objFrameBottom"), EditorKind::Check,
        [](const ReportObject &o) { return o.frame.bottom; },
        [](ReportObject &o, const QVariant &v) { o.frame.bottom = v.toBool(); }, hasFrame);
    addObjectRow(
        QStringLiteral("线宽 (mm)"), QStringLiteral("objLineWidth"), EditorKind::Length,
        [mm](const ReportObject &o) { return mm(o.frame.width); },
        [tenths](ReportObject &o, const QVariant &v) { o.frame.width = tenths(v); }, always, {}, 0, 10);
    addObjectRow(
        QStringLiteral("线型"), QStringLiteral("objLineStyle"), EditorKind::Choice,
        [](const ReportObject &o) { return int(o.frame.style); },
        [](ReportObject &o, const QVariant &v) { o.frame.style = Qt::PenStyle(v.toInt()); }, always,
        {{QStringLiteral("实线"), int(Qt::SolidLine)},
         {QStringLiteral("虚线"), int(Qt::DashLine)},
         {QStringLiteral("点线"), int(Qt::DotLine)},
         {QStringLiteral("点划线"), int(Qt::DashDotLine)}});
    addObjectRow(
        QStringLiteral("线条颜色"), QStringLiteral("objLineColor"), EditorKind::Color,
        [](const ReportObject &o) { return o.frame.color; },
        [](ReportObject &o, const QVariant &v) { o.frame.color = v.value<QColor>(); });
    addObjectRow(
        QStringLiteral("填充颜色"), QStringLiteral("objFill"), EditorKind::ColorOrNone,
        [](const ReportObject &o) { return o.fill; },
        [](ReportObject &o, const QVariant &v) { o.fill = v.value<QColor>(); }, hasFill);
    addObjectRow(
        QStringLiteral("保持比例"), QStringLiteral("objKeepAspect"), EditorKind::Check,
        [](const ReportObject &o) { return o.keepAspect; },
        [](ReportObject &o, const QVariant &v) { o.keepAspect = v.toBool(); },
        [](const ReportObject &o) { return o.kind == ReportObjectKind::Picture; });
    m_pictureButton->setObjectName(QStringLiteral("objPicture"));
    m_pictureButton->setText(QStringLiteral("更换图片…"));
    connect(m_pictureButton, &QToolButton::clicked, this, &DesignerPropertyPanel::replacePictureRequested);
    m_objectForm->addRow(QStringLiteral("图片"), m_pictureButton);

    // ---- band ----
    m_bandForm->addRow(m_bandTitle);
    auto dataBand = [](const ReportBand &b) {
        return b.type == ReportBandType::MasterData || b.type == ReportBandType::DetailData;
    };
    addBandRow(
        QStringLiteral("名称"), QStringLiteral("bandName"), EditorKind::Text,
        [](const ReportBand &b) { return b.name; },
        [](ReportBand &b, const QVariant &v) { b.name = v.toString(); });
    addBandRow(
        QStringLiteral("高度 (mm)"), QStringLiteral("bandHeight"), EditorKind::Length,
        [mm](const ReportBand &b) { return mm(b.height); },
        [tenths](ReportBand &b, const QVariant &v) { b.height = tenths(v); }, {}, {}, 0, 2000);
    QList<Choice> datasets{{QString(), QString()}};
    for (const QString &name : sources.datasetNames())
        datasets.append({name, name});
    addBandRow(
        QStringLiteral("数据集"), QStringLiteral("bandDataset"), EditorKind::EditableChoice,
        [](const ReportBand &b) { return b.dataset; },
        [](ReportBand &b, const QVariant &v) { b.dataset = v.toString(); }, dataBand, datasets);
    addBandRow(
        QStringLiteral("分组条件"), QStringLiteral("bandCondition"), EditorKind::Text,
        [](const ReportBand &b) { return b.condition; },
        [](ReportBand &b, const QVariant &v) { b.condition = v.toString(); },
        [](const ReportBand &b) { return b.type == ReportBandType::GroupHeader; });
    auto detail = [](const ReportBand &b) { return b.type == ReportBandType::DetailData; };
    addBandRow(
        QStringLiteral("关联字段"), QStringLiteral("bandLinkField"), EditorKind::Text,
        [](const ReportBand &b) { return b.linkField; },
        [](ReportBand &b, const QVariant &v) { b.linkField = v.toString(); }, detail);
    addBandRow(
        QStringLiteral("主表字段"), QStringLiteral("bandMasterField"), EditorKind::Text,
        [](const ReportBand &b) { return b.masterField; },
        [](ReportBand &b, const QVariant &v) { b.masterField = v.toString(); }, detail);
    addBandRow(
        QStringLiteral("可伸展"), QStringLiteral("bandCanGrow"), EditorKind::Check,
        [](const ReportBand &b) { return b.canGrow; },
        [](ReportBand &b, const QVariant &v) { b.canGrow = v.toBool(); });
    addBandRow(
        QStringLiteral("可收缩"), QStringLiteral("bandCanShrink"), EditorKind::Check,
        [](const ReportBand &b) { return b.canShrink; },
        [](ReportBand &b, const QVariant &v) { b.canShrink = v.toBool(); });
    addBandRow(
        QStringLiteral("整行不分页"), QStringLiteral("bandKeepTogether"), EditorKind::Check,
        [](const ReportBand &b) { return b.keepTogether; },
        [](ReportBand &b, const QVariant &v) { b.keepTogether = v.toBool(); },
        [](const ReportBand &b) { return b.type == ReportBandType::MasterData; });
    addBandRow(
        QStringLiteral("每行新页"), QStringLiteral("bandStartNewPage"), EditorKind::Check,
        [](const ReportBand &b) { return b.startNewPage; },
        [](ReportBand &b, const QVariant &v) { b.startNewPage = v.toBool(); });
    auto pageBand = [](const ReportBand &b) {
        return b.type == ReportBandType::PageHeader || b.type == ReportBandType::PageFooter;
    };
    addBandRow(
        QStringLiteral("首页打印"), QStringLiteral("bandPrintOnFirstPage"), EditorKind::Check,
        [](const ReportBand &b) { return b.printOnFirstPage; },
        [](ReportBand &b, const QVariant &v) { b.printOnFirstPage = v.toBool(); }, pageBand);
    addBandRow(
        QStringLiteral("末页打印"), QStringLiteral("bandPrintOnLastPage"), EditorKind::Check,
        [](const ReportBand &b) { return b.printOnLastPage; },
        [](ReportBand &b, const QVariant &v) { b.printOnLastPage = v.toBool(); }, pageBand);

    // ---- page ----
    addPageRow(
        QStringLiteral("模板名称"), QStringLiteral("pageName"), EditorKind::Text,
        [](const ReportTemplate &t) { return t.name; },
        [](ReportTemplate &t, const QVariant &v) { t.name = v.toString(); });
    addPageRow(
        QStringLiteral("纸张"), QStringLiteral("pagePaper"), EditorKind::Choice,
        [](const ReportTemplate &t) { return int(t.page.paper); },
        [](ReportTemplate &t, const QVariant &v) { t.page.setPaper(ReportPaper(v.toInt())); },
        {{QStringLiteral("A4 (210×297)"), int(ReportPaper::A4)},
         {QStringLiteral("A5 (148×210)"), int(ReportPaper::A5)},
         {QStringLiteral("B5 (176×250)"), int(ReportPaper::B5)},
         {QStringLiteral("Letter (216×279)"), int(ReportPaper::Letter)},
         {QStringLiteral("自定义"), int(ReportPaper::Custom)}});
    // A custom size is a custom paper.
    addPageRow(
        QStringLiteral("纸宽 (mm)"), QStringLiteral("pageWidth"), EditorKind::Length,
        [mm](const ReportTemplate &t) { return mm(t.page.width); },
        [tenths](ReportTemplate &t, const QVariant &v) {
            t.page.paper = ReportPaper::Custom;
            t.page.width = tenths(v);
        },
        {}, 10, 2000);
    addPageRow(
        QStringLiteral("纸高 (mm)"), QStringLiteral("pageHeight"), EditorKind::Length,
        [mm](const ReportTemplate &t) { return mm(t.page.height); },
        [tenths](ReportTemplate &t, const QVariant &v) {
            t.page.paper = ReportPaper::Custom;
            t.page.height = tenths(v);
        },
        {}, 10, 2000);
    addPageRow(
        QStringLiteral("方向"), QStringLiteral("pageOrientation"), EditorKind::Choice,
        [](const ReportTemplate &t) { return t.page.landscape; },
        [](ReportTemplate &t, const QVariant &v) { t.page.landscape = v.toBool(); },
        {{QStringLiteral("纵向"), false}, {QStringLiteral("横向"), true}});
    addPageRow(
        QStringLiteral("左边距 (mm)"), QStringLiteral("pageMarginLeft"), EditorKind::Length,
        [mm](const ReportTemplate &t) { return mm(t.page.marginLeft); },
        [tenths](ReportTemplate &t, const QVariant &v) { t.page.marginLeft = tenths(v); }, {}, 0, 200);
    addPageRow(
        QStringLiteral("上边距 (mm)"), QStringLiteral("pageMarginTop"), EditorKind::Length,
        [mm](const ReportTemplate &t) { return mm(t.page.marginTop); },
        [tenths](ReportTemplate &t, const QVariant &v) { t.page.marginTop = tenths(v); }, {}, 0, 200);
    addPageRow(
        QStringLiteral("右边距 (mm)"), QStringLiteral("pageMarginRight"), EditorKind::Length,
        [mm](const ReportTemplate &t) { return mm(t.page.marginRight); },
        [tenths](ReportTemplate &t, const QVariant &v) { t.page.marginRight = tenths(v); }, {}, 0, 200);
    addPageRow(
        QStringLiteral("下边距 (mm)"), QStringLiteral("pageMarginBottom"), EditorKind::Length,
        [mm](const ReportTemplate &t) { return mm(t.page.marginBottom); },
        [tenths](ReportTemplate &t, const QVariant &v) { t.page.marginBottom = tenths(v); }, {}, 0, 200);
    addPageRow(
        QStringLiteral("默认字体"), QStringLiteral("pageFont"), EditorKind::EditableChoice,
        [](const ReportTemplate &t) { return t.page.font.family; },
        [](ReportTemplate &t, const QVariant &v) { t.page.font.family = v.toString(); }, families);
    addPageRow(
        QStringLiteral("默认字号"), QStringLiteral("pageFontSize"), EditorKind::Real,
        [](const ReportTemplate &t) { return t.page.font.size; },
        [](ReportTemplate &t, const QVariant &v) { t.page.font.size = v.toDouble(); }, {}, 1, 200);

    connect(m_document, &DesignerDocument::changed, this, &DesignerPropertyPanel::refresh);
    connect(m_document, &DesignerDocument::selectionChanged, this, &DesignerPropertyPanel::refresh);
    refresh();
}

QWidget *DesignerPropertyPanel::makeEditor(EditorKind kind, const QString &name, const QList<Choice> &choices,
                                           std::function<void(const QVariant &)> edited, double minimum,
                                           double maximum)
{
    auto guarded = [this, edited](const QVariant &value) {
        if (!m_updating)
            edited(value);
    };
    QWidget *editor = nullptr;
    switch (kind) {
    case EditorKind::Text: {
        auto *line = new QLineEdit;
        connect(line, &QLineEdit::editingFinished, this, [line, guarded] { guarded(line->text()); });
        editor = line;
        break;
    }
    case EditorKind::Length:
    case EditorKind::Real: {
        auto *spin = new QDoubleSpinBox;
        spin->setDecimals(1);
        spin->setRange(minimum, maximum);
        spin->setSingleStep(kind == EditorKind::Length ? 0.5 : 1.0);
        // One change per finished entry, not one per keystroke.
        spin->setKeyboardTracking(false);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [guarded](double v) { guarded(v); });
        editor = spin;
        break;
    }
    case EditorKind::Check: {
        auto *check = new QCheckBox;
        connect(check, &QCheckBox::toggled, this, [guarded](bool on) { guarded(on); });
        editor = check;
        break;
    }
    case EditorKind::Choice:
    case EditorKind::EditableChoice: {
        auto *combo = new QComboBox;
        for (const Choice &choice : choices)
            combo->addItem(choice.text, choice.value);
        if (kind == EditorKind::Choice) {
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [combo, guarded](int index) { guarded(combo->itemData(index)); });
        } else {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            connect(combo, &QComboBox::activated, this, [combo, guarded] { guarded(combo->currentText()); });
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                    [combo, guarded] { guarded(combo->currentText()); });
        }
        editor = combo;
        break;
    }
    case EditorKind::Color:
    case EditorKind::ColorOrNone: {
        auto *button = new DesignerColorButton(kind == EditorKind::ColorOrNone);
        connect(button, &DesignerColorButton::colorChosen, this,
                [guarded](const QColor &color) { guarded(QVariant::fromValue(color)); });
        editor = button;
        break;
    }
    }
    editor->setObjectName(name);
    return editor;
}

void DesignerPropertyPanel::showValue(QWidget *editor, EditorKind kind, const QVariant &value)
{
    switch (kind) {
    case EditorKind::Text:
        static_cast<QLineEdit *>(editor)->setText(value.toString());
        static_cast<QLineEdit *>(editor)->setCursorPosition(0);
        break;
    case EditorKind::Length:
    case EditorKind::Real:
        static_cast<QDoubleSpinBox *>(editor)->setValue(value.toDouble());
        break;
    case EditorKind::Check:
        static_cast<QCheckBox *>(editor)->setChecked(value.toBool());
        break;
    case EditorKind::Choice: {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findData(value));
        break;
    }
    case EditorKind::EditableChoice:
        static_cast<QComboBox *>(editor)->setEditText(value.toString());
        break;
    case EditorKind::Color:
    case EditorKind::ColorOrNone:
        static_cast<DesignerColorButton *>(editor)->setColor(value.value<QColor>());
        break;
    }
}

void DesignerPropertyPanel::addObjectRow(const QString &label, const QString &name, EditorKind kind,
                                         ObjectGet get, ObjectSet set, ObjectTest applies,
                                         const QList<Choice> &choices, double minimum, double maximum)
{
    QWidget *editor = makeEditor(
        kind, name, choices,
        [this, label, set](const QVariant &value) {
            m_document->changeSelectedObjects(label, [&set, &value](ReportObject &o) { set(o, value); });
        },
        minimum, maximum);
    m_objectForm->addRow(label, editor);
    m_objectRows.append({editor, kind, std::move(get), std::move(applies)});
}

void DesignerPropertyPanel::addBandRow(const QString &label, const QString &name, EditorKind kind,
                                       BandGet get, BandSet set,
                                       std::function<bool(const ReportBand &)> applies,
                                       const QList<Choice> &choices, double minimum, double maximum)
{
    QWidget *editor = makeEditor(
        kind, name, choices,
        [this, label, set](const QVariant &value) {
            m_document->changeBand(m_document->currentBand(), label,
                                   [&set, &value](ReportBand &b) { set(b, value); });
        },
        minimum, maximum);
    m_bandForm->addRow(label, editor);
    m_bandRows.append({editor, kind, std::move(get), std::move(applies)});
}

void DesignerPropertyPanel::addPageRow(const QString &label, const QString &name, EditorKind kind,
                                       PageGet get, PageSet set, const QList<Choice> &choices, double minimum,
                                       double maximum)
{
    QWidget *editor = makeEditor(
        kind, name, choices,
        [this, label, set](const QVariant &value) {
            m_document->changeReport(label, [&set, &value](ReportTemplate &t) { set(t, value); });
        },
        minimum, maximum);
    m_pageForm->addRow(label, editor);
    m_pageRows.append({editor, kind, std::move(get)});
}

void DesignerPropertyPanel::refresh()
{
    m_updating = true;
    const QList<DesignerObjectRef> &selection = m_document->selection();
    const ReportObject *first = selection.isEmpty() ? nullptr : m_document->object(selection.first());
    m_objectBox->setVisible(first != nullptr);
    if (first) {
        m_objectTitle->setText(
            selection.size() == 1
                ? QStringLiteral("%1 %2").arg(objectKindText(first->kind), first->name)
                : QStringLiteral("选中 %1 个对象（显示第一个的属性）").arg(selection.size()));
        for (const ObjectRow &row : std::as_const(m_objectRows)) {
            // A row shows when it applies to every selected object.
            bool applies = true;
            for (const DesignerObjectRef &ref : selection)
                applies = applies && (!row.applies || row.applies(*m_document->object(ref)));
            m_objectForm->setRowVisible(row.editor, applies);
            if (applies)
                showValue(row.editor, row.kind, row.get(*first));
        }
        m_objectForm->setRowVisible(m_pictureButton,
                                    selection.size() == 1 && first->kind == ReportObjectKind::Picture);
    }

    const int band = m_document->currentBand();
    const bool hasBand = band >= 0 && band < m_document->report().bands.size();
    m_bandBox->setVisible(hasBand);
    if (hasBand) {
        const ReportBand &b = m_document->report().bands.at(band);
        m_bandTitle->setText(DesignerDocument::bandKindText(b.type));
        for (const BandRow &row : std::as_const(m_bandRows)) {
            const bool applies = !row.applies || row.applies(b);
            m_bandForm->setRowVisible(row.editor, applies);
            if (applies)
                showValue(row.editor, row.kind, row.get(b));
        }
    }
    for (const PageRow &row : std::as_const(m_pageRows))
        showValue(row.editor, row.kind, row.get(m_document->report()));
    m_updating = false;
}
