#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

// The report template: one page description and an ordered list of bands, each
// holding drawing objects. All lengths are integers in 0.1 mm; font sizes in points.
// The layouter reads a template, the designer edits one, ReportTemplateXml stores it.

// Parts of a newer format this version does not know: kept verbatim so saving does
// not lose them.
struct ReportUnknownParts {
    QList<QPair<QString, QString>> attributes;  // name, value
    QList<QString> elements;                    // each a complete XML element
    bool operator==(const ReportUnknownParts &) const = default;
};

struct ReportFont {
    QString family = QStringLiteral("宋体");
    double size = 10.0;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont &) const = default;
};

struct ReportFrame {
    bool left = false, top = false, right = false, bottom = false;
    int width = 2;  // 0.1 mm
    Qt::PenStyle style = Qt::SolidLine;  // SolidLine, DashLine, DotLine, DashDotLine
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const ReportFrame &) const = default;
};

enum class ReportObjectKind { Text, SystemText, Line, Rect, Picture };

// System texts print a value the engine knows without an expression.
enum class ReportSystemKind { Page, TotalPages, PageOfTotal, Date, Time, DateTime };

struct ReportObject {
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    QRect geometry;          // relative to the band's top-left, 0.1 mm
    // Text: literal text with [expression] parts.
    QString text;
    QString format;          // display format of the expression results, e.g. "#,##0.00"
    ReportFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    bool canGrow = false;    // height follows the text
    bool canShrink = false;  // an empty text takes no height
    bool stretchToBand = false;  // bottom follows the band when it grows (table cells)
    int rotation = 0;        // 0, 90, 180, 270 degrees, counter-clockwise
    ReportFrame frame;       // Text, Rect; Line uses its width/style/colour
    QColor fill;             // invalid = no fill
    ReportSystemKind systemKind = ReportSystemKind::Page;
    QString systemFormat;    // SystemText: "第[PAGE]页/共[TOTALPAGES]页" style or a date format
    QByteArray picture;      // embedded PNG or JPEG bytes
    bool keepAspect = true;  // Picture
    ReportUnknownParts unknown;
    bool operator==(const ReportObject &) const = default;
};

enum class ReportBandType {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    DetailData,
    GroupFooter,
    DataFooter,
    ReportSummary,
    PageFooter,
    Child,
};

struct ReportBand {
    ReportBandType type = ReportBandType::MasterData;
    QString name;
    int height = 100;           // 0.1 mm
    QString dataset;            // MasterData, DetailData: the dataset the band runs over
    QString condition;          // GroupHeader: the expression whose change starts a group
    QString linkField;          // DetailData: own field that must equal ...
    QString masterField;        // ... this field of the master's current row
    bool canGrow = false;
    bool canShrink = false;
    bool keepTogether = false;  // MasterData: a row with its details is not split across pages
    bool startNewPage = false;
    bool printOnFirstPage = true;   // PageHeader, PageFooter
    bool printOnLastPage = true;    // PageHeader, PageFooter
    QList<ReportObject> objects;
    ReportUnknownParts unknown;
    bool operator==(const ReportBand &) const = default;
};

enum class ReportPaper { A4, A5, B5, Letter, Custom };

struct ReportPage {
    ReportPaper paper = ReportPaper::A4;
    int width = 2100;           // 0.1 mm, portrait measure; Custom papers set their own
    int height = 2970;
    bool landscape = false;
    int marginLeft = 100, marginTop = 100, marginRight = 100, marginBottom = 100;
    ReportFont font;
    ReportUnknownParts unknown;

    // Size of the sheet as printed, orientation applied, 0.1 mm.
    QSize sheetSize() const;
    // Portrait size of a standard paper, 0.1 mm; Custom gives an empty size.
    static QSize paperSize(ReportPaper paper);
    void setPaper(ReportPaper paper);
    bool operator==(const ReportPage &) const = default;
};

class ReportTemplate {
public:
    static constexpr int FormatVersion = 1;
    // The file extension of template files, without the dot.
    static QString fileExtension() { return QStringLiteral("pmrt"); }
    // File dialog filter of template files.
    static QString fileFilter() { return QStringLiteral("打印模板文件 (*.pmrt)"); }

    QString name;
    QString description;
    ReportPage page;
    QList<ReportBand> bands;    // in design order
    ReportUnknownParts unknown;

    // A new template: A4 portrait, 10 mm margins, no bands.
    ReportTemplate() = default;

    // Index of the band with this name, -1 if none.
    int bandIndex(const QString &bandName) const;
    bool operator==(const ReportTemplate &) const = default;
};

QString reportBandTypeName(ReportBandType type);
bool reportBandTypeFromName(const QString &name, ReportBandType *type);
