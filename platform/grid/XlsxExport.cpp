#include "platform/grid/XlsxExport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <xlsxwriter.h>

namespace {

// xlsx widths are in characters of the default font, about 7 pixels each.
double widthInCharacters(int pixels)
{
    return qMax(1.0, (pixels - 5) / 7.0);
}

class Formats {
public:
    explicit Formats(lxw_workbook *book) : m_book(book)
    {
        m_title = workbook_add_format(book);
        format_set_bold(m_title);
        format_set_align(m_title, LXW_ALIGN_CENTER);
        format_set_border(m_title, LXW_BORDER_THIN);
        m_text = workbook_add_format(book);
        format_set_border(m_text, LXW_BORDER_THIN);
    }
    lxw_format *title() const { return m_title; }
    lxw_format *text() const { return m_text; }
    lxw_format *number(int decimals, bool bold)
    {
        const int key = decimals * 2 + (bold ? 1 : 0);
        auto it = m_numbers.constFind(key);
        if (it != m_numbers.constEnd())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        format_set_border(f, LXW_BORDER_THIN);
        if (bold)
            format_set_bold(f);
        if (decimals >= 0) {
            const QByteArray pattern =
                decimals > 0 ? "0." + QByteArray(qMin(decimals, 18), '0') : QByteArray("0");
            format_set_num_format(f, pattern.constData());
        }
        m_numbers.insert(key, f);
        return f;
    }
    lxw_format *boldText()
    {
        if (!m_boldText) {
            m_boldText = workbook_add_format(m_book);
            format_set_border(m_boldText, LXW_BORDER_THIN);
            format_set_bold(m_boldText);
        }
        return m_boldText;
    }

private:
    lxw_workbook *m_book;
    lxw_format *m_title = nullptr;
    lxw_format *m_text = nullptr;
    lxw_format *m_boldText = nullptr;
    QHash<int, lxw_format *> m_numbers;
};

lxw_error writeCell(lxw_worksheet *sheet, Formats &formats, int row, int column, const XlsxSheet::Cell &cell,
                    bool bold)
{
    const QVariant &v = cell.value;
    if (!v.isValid() || v.isNull())
        return worksheet_write_blank(sheet, row, column, bold ? formats.boldText() : formats.text());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return worksheet_write_number(sheet, row, column, v.toDouble(), formats.number(cell.decimals, bold));
    const QByteArray utf8 = v.toString().toUtf8();
    if (utf8.isEmpty())
        return worksheet_write_blank(sheet, row, column, bold ? formats.boldText() : formats.text());
    return worksheet_write_string(sheet, row, column, utf8.constData(),
                                  bold ? formats.boldText() : formats.text());
}

} // namespace

bool writeXlsx(const QString &fileName, const XlsxSheet &sheet, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (fileName.isEmpty())
        return fail(QStringLiteral("no file name"));
    if (sheet.rows.size() + 2 > LXW_ROW_MAX || sheet.captions.size() > LXW_COL_MAX)
        return fail(QStringLiteral("too many rows or columns for a worksheet"));

    const QFileInfo target(fileName);
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(QStringLiteral("folder does not exist: %1").arg(target.absolutePath()));
    if (target.isDir())
        return fail(QStringLiteral("a folder of that name exists: %1").arg(fileName));

    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        return fail(QStringLiteral("cannot create the workbook"));
    const QByteArray name = (sheet.name.isEmpty() ? QStringLiteral("Sheet1") : sheet.name).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(book, name.constData());
    if (!ws) {
        workbook_close(book);
        QFile::remove(fileName);
        return fail(QStringLiteral("cannot add the worksheet"));
    }
    Formats formats(book);

    lxw_error err = LXW_NO_ERROR;
    for (int c = 0; c < sheet.captions.size() && err == LXW_NO_ERROR; ++c) {
        if (c < sheet.widths.size())
            worksheet_set_column(ws, c, c, widthInCharacters(sheet.widths.at(c)), nullptr);
        err = worksheet_write_string(ws, 0, c, sheet.captions.at(c).toUtf8().constData(), formats.title());
    }
    for (int r = 0; r < sheet.rows.size() && err == LXW_NO_ERROR; ++r) {
        const QList<XlsxSheet::Cell> &row = sheet.rows.at(r);
        for (int c = 0; c < row.size() && err == LXW_NO_ERROR; ++c)
            err = writeCell(ws, formats, r + 1, c, row.at(c), false);
    }
    const int footerRow = int(sheet.rows.size()) + 1;
    for (int c = 0; c < sheet.footer.size() && err == LXW_NO_ERROR; ++c)
        err = writeCell(ws, formats, footerRow, c, sheet.footer.at(c), true);
    worksheet_freeze_panes(ws, 1, qBound(0, sheet.frozenColumns, int(sheet.captions.size())));

    const lxw_error closed = workbook_close(book); // also frees the workbook
    if (err != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        QFile::remove(fileName);
        return fail(QString::fromUtf8(lxw_strerror(err != LXW_NO_ERROR ? err : closed)));
    }
    return true;
}
