#include "platform/report/ReportExport.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportSheetGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace ReportExport {

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;
// Column widths of spreadsheets count characters of the default font, about 1.9 mm each.
constexpr double mmPerCharacter = 1.9;

QString xmlHorizontal(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("Center");
    if (a & Qt::AlignRight)
        return QStringLiteral("Right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("Justify");
    return QStringLiteral("Left");
}

QString xmlVertical(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return QStringLiteral("Top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("Bottom");
    return QStringLiteral("Center");
}

ReportExportResult failure(const QString &fileName, const QString &why)
{
    return {false, false, QStringLiteral("无法写入文件 %1：%2").arg(fileName, why), {}};
}

ReportExportResult cancelled()
{
    return {false, true, QStringLiteral("导出已取消"), {}};
}

bool report(const ReportProgress &progress, int done, int total)
{
    return !progress || progress(done, total);
}

} // namespace

ReportExportResult writeExcelXml(const RenderedDocument &doc, const QString &fileName,
                                 const ReportProgress &progress)
{
    const ReportSheetGrid grid = ReportSheetGrid::build(doc);
    QList<ReportSheetStyle> styles;
    auto styleId = [&styles](const ReportSheetStyle &s) {
        int i = int(styles.indexOf(s));
        if (i < 0) {
            styles.append(s);
            i = int(styles.size()) - 1;
        }
        return QStringLiteral("s%1").arg(i + 1);
    };
    QList<QString> cellStyles;
    for (const ReportSheetCell &cell : grid.cells)
        cellStyles.append(styleId(cell.style));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failure(fileName, file.errorString());
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    w.writeNamespace(ss, QStringLiteral("ss"));
    w.writeDefaultNamespace(ss);
    w.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:office"), QStringLiteral("o"));
    w.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:excel"), QStringLiteral("x"));
    w.writeStartElement(ss, QStringLiteral("Workbook"));
    w.writeStartElement(ss, QStringLiteral("Styles"));
    for (int i = 0; i < styles.size(); ++i) {
        const ReportSheetStyle &s = styles.at(i);
        w.writeStartElement(ss, QStringLiteral("Style"));
        w.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("s%1").arg(i + 1));
        w.writeEmptyElement(ss, QStringLiteral("Alignment"));
        w.writeAttribute(ss, QStringLiteral("Horizontal"), xmlHorizontal(s.alignment));
        w.writeAttribute(ss, QStringLiteral("Vertical"), xmlVertical(s.alignment));
        if (s.wrap)
            w.writeAttribute(ss, QStringLiteral("WrapText"), QStringLiteral("1"));
        if (s.borderLeft || s.borderTop || s.borderRight || s.borderBottom) {
            w.writeStartElement(ss, QStringLiteral("Borders"));
            const std::pair<bool, const char *> sides[] = {{s.borderLeft, "Left"},
                                                           {s.borderTop, "Top"},
                                                           {s.borderRight, "Right"},
                                                           {s.borderBottom, "Bottom"}};
            for (const auto &[on, name] : sides) {
                if (!on)
                    continue;
                w.writeEmptyElement(ss, QStringLiteral("Border"));
                w.writeAttribute(ss, QStringLiteral("Position"), QString::fromLatin1(name));
                w.writeAttribute(ss, QStringLiteral("LineStyle"), QStringLiteral("Continuous"));
                w.writeAttribute(ss, QStringLiteral("Weight"), QStringLiteral("1"));
            }
            w.writeEndElement();
        }
        w.writeEmptyElement(ss, QStringLiteral("Font"));
        w.writeAttribute(ss, QStringLiteral("FontName"), s.fontFamily);
        w.writeAttribute(ss, QStringLiteral("Size"), QString::number(s.fontSize));
        if (s.bold)
            w.writeAttribute(ss, QStringLiteral("Bold"), QStringLiteral("1"));
        if (s.italic)
            w.writeAttribute(ss, QStringLiteral("Italic"), QStringLiteral("1"));
        if (s.underline)
            w.writeAttribute(ss, QStringLiteral("Underline"), QStringLiteral("Single"));
        if (s.color != QColor(Qt::black))
            w.writeAttribute(ss, QStringLiteral("Color"), s.color.name());
        // Every style states its fill and number format: LibreOffice's importer otherwise lets
        // a style without them pick up another style's (grey rows, "10.00" for 10).
        w.writeEmptyElement(ss, QStringLiteral("Interior"));
        w.writeAttribute(ss, QStringLiteral("Color"),
                         s.fill.isValid() ? s.fill.name() : QStringLiteral("#ffffff"));
        w.writeAttribute(ss, QStringLiteral("Pattern"), QStringLiteral("Solid"));
        w.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
        w.writeAttribute(ss, QStringLiteral("Format"),
                         s.numberFormat.isEmpty() ? QStringLiteral("@") : s.numberFormat);
        w.writeEndElement();
    }
    w.writeEndElement(); // Styles
    w.writeStartElement(ss, QStringLiteral("Worksheet"));
    w.writeAttribute(ss, QStringLiteral("Name"),
                     doc.title.isEmpty() ? QStringLiteral("报表") : doc.title.left(31));
    w.writeStartElement(ss, QStringLiteral("Table"));
    w.writeAttribute(ss, QStringLiteral("ExpandedColumnCount"),
                     QString::number(qMax<qsizetype>(1, grid.columnWidths.size())));
    w.writeAttribute(ss, QStringLiteral("ExpandedRowCount"),
                     QString::number(qMax<qsizetype>(1, grid.rowHeights.size())));
    for (double width : grid.columnWidths) {
        w.writeEmptyElement(ss, QStringLiteral("Column"));
        w.writeAttribute(ss, QStringLiteral("Width"), QString::number(width * pointsPerMm, 'f', 2));
    }
    int next = 0;
    const int rows = int(grid.rowHeights.size());
    for (int row = 0; row < rows; ++row) {
        w.writeStartElement(ss, QStringLiteral("Row"));
        w.writeAttribute(ss, QStringLiteral("Index"), QString::number(row + 1));
        w.writeAttribute(ss, QStringLiteral("Height"),
                         QString::number(grid.rowHeights.at(row) * pointsPerMm, 'f', 2));
        w.writeAttribute(ss, QStringLiteral("AutoFitHeight"), QStringLiteral("0"));
        for (; next < grid.cells.size() && grid.cells.at(next).row == row; ++next) {
            const ReportSheetCell &cell = grid.cells.at(next);
            w.writeStartElement(ss, QStringLiteral("Cell"));
            w.writeAttribute(ss, QStringLiteral("Index"), QString::number(cell.column + 1));
            if (cell.columnSpan > 1)
                w.writeAttribute(ss, QStringLiteral("MergeAcross"), QString::number(cell.columnSpan - 1));
            if (cell.rowSpan > 1)
                w.writeAttribute(ss, QStringLiteral("MergeDown"), QString::number(cell.rowSpan - 1));
            w.writeAttribute(ss, QStringLiteral("StyleID"), cellStyles.at(next));
            if (cell.number.isValid()) {
                w.writeStartElement(ss, QStringLiteral("Data"));
                w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("Number"));
                w.writeCharacters(ReportSheetGrid::numberText(cell.number));
                w.writeEndElement();
            } else if (!cell.text.isEmpty()) {
                w.writeStartElement(ss, QStringLiteral("Data"));
                w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("String"));
                w.writeCharacters(cell.text);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        if (row % 200 == 199 && !report(progress, row + 1, rows)) {
            file.cancelWriting();
            return cancelled();
        }
    }
    w.writeEndElement(); // Table
    w.writeStartElement(QStringLiteral("urn:schemas-microsoft-com:office:excel"),
                        QStringLiteral("WorksheetOptions"));
    w.writeEmptyElement(QStringLiteral("urn:schemas-microsoft-com:office:excel"),
                        QStringLiteral("DoNotDisplayGridlines"));
    w.writeEndElement();
    w.writeEndElement(); // Worksheet
    w.writeEndElement(); // Workbook
    w.writeEndDocument();
    if (w.hasError() || !file.commit())
        return failure(fileName, file.errorString());
    report(progress, rows, rows);
    return {true, false, {}, {fileName}};
}

namespace {

class XlsxFormats {
public:
    explicit XlsxFormats(lxw_workbook *book) : m_book(book) {}
    lxw_format *get(const ReportSheetStyle &s)
    {
        const int i = int(m_styles.indexOf(s));
        if (i >= 0)
            return m_formats.at(i);
        lxw_format *f = workbook_add_format(m_book);
        if (s.alignment & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (s.alignment & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (s.alignment & Qt::AlignJustify)
            format_set_align(f, LXW_ALIGN_JUSTIFY);
        else
            format_set_align(f, LXW_ALIGN_LEFT);
        if (s.alignment & Qt::AlignTop)
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        else if (s.alignment & Qt::AlignBottom)
            format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        else
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.wrap)
            format_set_text_wrap(f);
        const QByteArray font = s.fontFamily.toUtf8();
        m_keep.append(font);
        format_set_font_name(f, m_keep.last().constData());
        format_set_font_size(f, s.fontSize);
        if (s.bold)
            format_set_bold(f);
        if (s.italic)
            format_set_italic(f);
        if (s.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (s.color != QColor(Qt::black))
            format_set_font_color(f, lxw_color_t(s.color.rgb() & 0xffffff));
        if (s.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(s.fill.rgb() & 0xffffff));
        }
        if (s.borderLeft)
            format_set_left(f, LXW_BORDER_THIN);
        if (s.borderTop)
            format_set_top(f, LXW_BORDER_THIN);
        if (s.borderRight)
            format_set_right(f, LXW_BORDER_THIN);
        if (s.borderBottom)
            format_set_bottom(f, LXW_BORDER_THIN);
        if (!s.numberFormat.isEmpty() && s.numberFormat != QLatin1String("General")) {
            m_keep.append(s.numberFormat.toUtf8());
            format_set_num_format(f, m_keep.last().constData());
        }
        m_styles.append(s);
        m_formats.append(f);
        return f;
    }

private:
    lxw_workbook *m_book;
    QList<ReportSheetStyle> m_styles;
    QList<lxw_format *> m_formats;
    QList<QByteArray> m_keep; // texts the formats point into until the book is closed
};

} // namespace

ReportExportResult writeXlsx(const RenderedDocument &doc, const QString &fileName,
                             const ReportProgress &progress)
{
    const ReportSheetGrid grid = ReportSheetGrid::build(doc);
    // libxlsxwriter writes at close; a temporary file beside the target keeps an old file
    // intact until the new one is complete.
    const QFileInfo target(fileName);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.xlsx-XXXXXX"));
    if (!temp.open())
        return failure(fileName, temp.errorString());
    const QString tempName = temp.fileName();
    temp.close();
    const QByteArray encoded = QFile::encodeName(tempName);
    lxw_workbook *book = workbook_new(encoded.constData());
    if (!book)
        return failure(fileName, QStringLiteral("无法创建工作簿"));
    const QByteArray sheetName = (doc.title.isEmpty() ? QStringLiteral("报表") : doc.title.left(31)).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);
    worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);
    XlsxFormats formats(book);
    for (int c = 0; c < grid.columnWidths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), grid.columnWidths.at(c) / mmPerCharacter,
                             nullptr);
    const int rows = int(grid.rowHeights.size());
    for (int r = 0; r < rows; ++r)
        worksheet_set_row(sheet, lxw_row_t(r), grid.rowHeights.at(r) * pointsPerMm, nullptr);
    int done = 0;
    for (const ReportSheetCell &cell : grid.cells) {
        lxw_format *format = formats.get(cell.style);
        const auto r = lxw_row_t(cell.row);
        const auto c = lxw_col_t(cell.column);
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            worksheet_merge_range(sheet, r, c, lxw_row_t(cell.row + cell.rowSpan - 1),
                                  lxw_col_t(cell.column + cell.columnSpan - 1), "", format);
        if (cell.number.isValid()) {
            worksheet_write_number(sheet, r, c, cell.number.toDouble(), format);
        } else if (!cell.text.isEmpty()) {
            const QByteArray utf8 = cell.text.toUtf8();
            worksheet_write_string(sheet, r, c, utf8.constData(), format);
        } else if (cell.rowSpan == 1 && cell.columnSpan == 1) {
            worksheet_write_blank(sheet, r, c, format);
        }
        if (++done % 2000 == 0 && !report(progress, done, int(grid.cells.size()))) {
            workbook_close(book);
            QFile::remove(tempName);
            return cancelled();
        }
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(tempName);
        return failure(fileName, QString::fromUtf8(lxw_strerror(error)));
    }
    QFile::remove(fileName);
    if (!QFile::rename(tempName, fileName)) {
        QFile::remove(tempName);
        return failure(fileName, QStringLiteral("无法改名"));
    }
    report(progress, 1, 1);
    return {true, false, {}, {fileName}};
}

} // namespace ReportExport
