// HTML and RTF: page-faithful documents with every item absolutely positioned.
#include "platform/report/ReportExport.h"
#include "platform/report/ReportFonts.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringBuilder>

namespace ReportExport {

namespace {

ReportExportResult failure(const QString &fileName, const QString &why)
{
    return {false, false, QStringLiteral("无法写入文件 %1：%2").arg(fileName, why), {}};
}

ReportExportResult cancelled()
{
    return {false, true, QStringLiteral("导出已取消"), {}};
}

ReportExportResult save(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failure(fileName, file.errorString());
    return {true, false, {}, {fileName}};
}

QString mm(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString cssColor(const QColor &c)
{
    return c.alpha() == 255 ? c.name()
                            : QStringLiteral("rgba(%1,%2,%3,%4)")
                                  .arg(c.red())
                                  .arg(c.green())
                                  .arg(c.blue())
                                  .arg(c.alphaF());
}

QString cssBorderStyle(Qt::PenStyle style)
{
    switch (style) {
    case Qt::DashLine:
    case Qt::DashDotLine:
        return QStringLiteral("dashed");
    case Qt::DotLine:
        return QStringLiteral("dotted");
    default:
        return QStringLiteral("solid");
    }
}

QString imageDataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString htmlText(const RenderedItem &item)
{
    QString text = item.text.toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return text;
}

QString htmlItem(const RenderedItem &item)
{
    switch (item.kind) {
    case RenderedItem::Kind::Text: {
        QRectF box = item.rect;
        QString transform;
        if (item.rotation == 90 || item.rotation == 270) {
            const QPointF c = box.center();
            box = QRectF(c.x() - box.height() / 2, c.y() - box.width() / 2, box.height(), box.width());
        }
        if (item.rotation)
            transform = QStringLiteral("transform:rotate(-%1deg);").arg(item.rotation);
        const Qt::Alignment a = item.alignment;
        const QString justify = (a & Qt::AlignHCenter) ? QStringLiteral("center")
                                : (a & Qt::AlignRight) ? QStringLiteral("flex-end")
                                                       : QStringLiteral("flex-start");
        const QString textAlign = (a & Qt::AlignHCenter)   ? QStringLiteral("center")
                                  : (a & Qt::AlignRight)   ? QStringLiteral("right")
                                  : (a & Qt::AlignJustify) ? QStringLiteral("justify")
                                                           : QStringLiteral("left");
        const QString align = (a & Qt::AlignTop)      ? QStringLiteral("flex-start")
                              : (a & Qt::AlignBottom) ? QStringLiteral("flex-end")
                                                      : QStringLiteral("center");
        // Font names come from templates: keep them from closing the quote or the attribute.
        auto cssName = [](QString name) {
            return name.remove(QRegularExpression(QStringLiteral("[\"'<>;\\\\&]")));
        };
        const QString family = cssName(ReportFonts::installedFamily(item.font.family));
        const QString templateFamily = cssName(item.font.family);
        return QStringLiteral(
                   "<div class=\"t\" style=\"left:%1;top:%2;width:%3;height:%4;padding:%5 %6;"
                   "font-family:'%7','%8',serif;font-size:%9pt;%10%11%12color:%13;justify-content:%14;"
                   "align-items:%15;text-align:%16;white-space:%17;%18\">%19</div>\n")
            .arg(mm(box.left()), mm(box.top()), mm(box.width()), mm(box.height()), mm(ReportFonts::paddingY),
                 mm(ReportFonts::paddingX), family, templateFamily, QString::number(item.font.size))
            .arg(item.font.bold ? QStringLiteral("font-weight:bold;") : QString(),
                 item.font.italic ? QStringLiteral("font-style:italic;") : QString(),
                 item.font.underline ? QStringLiteral("text-decoration:underline;") : QString(),
                 cssColor(item.color), justify, align, textAlign,
                 item.wordWrap ? QStringLiteral("pre-wrap") : QStringLiteral("pre"))
            .arg(transform, htmlText(item));
    }
    case RenderedItem::Kind::Line: {
        const QLineF &l = item.line;
        const QString style =
            QStringLiteral("%1 %2 %3")
                .arg(mm(item.penWidth), cssBorderStyle(item.penStyle), cssColor(item.penColor));
        if (qAbs(l.dy()) < 0.001) {
            const double w = item.penWidth;
            return QStringLiteral("<div class=\"l\" style=\"left:%1;top:%2;width:%3;border-top:%4\"></div>\n")
                .arg(mm(qMin(l.x1(), l.x2())), mm(l.y1() - w / 2), mm(qAbs(l.dx())), style);
        }
        if (qAbs(l.dx()) < 0.001) {
            const double w = item.penWidth;
            return QStringLiteral(
                       "<div class=\"l\" style=\"left:%1;top:%2;height:%3;border-left:%4\"></div>\n")
                .arg(mm(l.x1() - w / 2), mm(qMin(l.y1(), l.y2())), mm(qAbs(l.dy())), style);
        }
        const QRectF box = QRectF(l.p1(), l.p2()).normalized();
        return QStringLiteral(
                   "<svg class=\"l\" style=\"left:%1;top:%2;width:%3;height:%4\" viewBox=\"0 0 %5 %6\">"
                   "<line x1=\"%7\" y1=\"%8\" x2=\"%9\" y2=\"%10\" stroke=\"%11\" "
                   "stroke-width=\"%12\"/></svg>\n")
            .arg(mm(box.left()), mm(box.top()), mm(box.width()), mm(box.height()))
            .arg(box.width())
            .arg(box.height())
            .arg(l.x1() - box.left())
            .arg(l.y1() - box.top())
            .arg(l.x2() - box.left())
            .arg(l.y2() - box.top())
            .arg(cssColor(item.penColor))
            .arg(item.penWidth);
    }
    case RenderedItem::Kind::Rect: {
        QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                            .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()),
                                 mm(item.rect.height()));
        if (item.fill.isValid())
            style += QStringLiteral("background:%1;").arg(cssColor(item.fill));
        if (item.penWidth > 0)
            style += QStringLiteral("border:%1 %2 %3;")
                         .arg(mm(item.penWidth), cssBorderStyle(item.penStyle), cssColor(item.penColor));
        return QStringLiteral("<div class=\"r\" style=\"%1\"></div>\n").arg(style);
    }
    case RenderedItem::Kind::Image:
        return QStringLiteral(
                   "<img class=\"i\" alt=\"\" style=\"left:%1;top:%2;width:%3;height:%4\" src=\"%5\">\n")
            .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()), mm(item.rect.height()),
                 imageDataUrl(item.image));
    }
    return {};
}

// ---- RTF ----

constexpr double twipsPerMm = 1440.0 / 25.4;
constexpr double emuPerMm = 36000.0;

int twips(double millimetres)
{
    return qRound(millimetres * twipsPerMm);
}

QString rtfText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u)); // signed 16-bit, '?' for readers without Unicode
    }
    return out;
}

class RtfWriter {
public:
    int fontIndex(const QString &family)
    {
        int i = int(m_fonts.indexOf(family));
        if (i < 0) {
            m_fonts.append(family);
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }
    int colorIndex(const QColor &color)
    {
        const QRgb rgb = color.rgb() & 0xffffff;
        int i = int(m_colors.indexOf(rgb));
        if (i < 0) {
            m_colors.append(rgb);
            i = int(m_colors.size()) - 1;
        }
        return i + 1; // colour 0 is "auto"
    }

    QString text(const RenderedItem &item)
    {
        const QRectF r = item.rect;
        QString align = QStringLiteral("\\ql");
        if (item.alignment & Qt::AlignHCenter)
            align = QStringLiteral("\\qc");
        else if (item.alignment & Qt::AlignRight)
            align = QStringLiteral("\\qr");
        else if (item.alignment & Qt::AlignJustify)
            align = QStringLiteral("\\qj");
        // A positioned frame of exact height (negative \absh) holding the text.
        QString out = QStringLiteral("{\\pard\\plain\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%"
                                     "4\\nowrap\\dxfrtext0\\dfrmtxtx0\\dfrmtxty0%5")
                          .arg(twips(r.left() + ReportFonts::paddingX))
                          .arg(twips(r.top() + ReportFonts::paddingY))
                          .arg(twips(qMax(1.0, r.width() - 2 * ReportFonts::paddingX)))
                          .arg(twips(qMax(1.0, r.height() - 2 * ReportFonts::paddingY)))
                          .arg(align);
        out += QStringLiteral("\\f%1\\fs%2\\cf%3")
                   .arg(fontIndex(item.font.family))
                   .arg(qRound(item.font.size * 2))
                   .arg(colorIndex(item.color));
        if (item.font.bold)
            out += QStringLiteral("\\b");
        if (item.font.italic)
            out += QStringLiteral("\\i");
        if (item.font.underline)
            out += QStringLiteral("\\ul");
        out += QLatin1Char(' ') + rtfText(item.text) + QStringLiteral("\\par}\n");
        return out;
    }

    QString shape(const RenderedItem &item)
    {
        // Drawing shapes anchored to the page: 20 = line, 1 = rectangle.
        QRectF box;
        bool flipH = false, flipV = false;
        int type = 1;
        if (item.kind == RenderedItem::Kind::Line) {
            type = 20;
            box = QRectF(item.line.p1(), item.line.p2()).normalized();
            flipH = item.line.x1() > item.line.x2();
            flipV = item.line.y1() > item.line.y2();
        } else {
            box = item.rect;
        }
        auto bgr = [](const QColor &c) { return (c.blue() << 16) | (c.green() << 8) | c.red(); };
        QString props = QStringLiteral("{\\sp{\\sn shapeType}{\\sv %1}}").arg(type);
        if (flipH)
            props += QStringLiteral("{\\sp{\\sn fFlipH}{\\sv 1}}");
        if (flipV)
            props += QStringLiteral("{\\sp{\\sn fFlipV}{\\sv 1}}");
        if (item.kind == RenderedItem::Kind::Line || item.penWidth > 0) {
            props += QStringLiteral("{\\sp{\\sn lineColor}{\\sv %1}}{\\sp{\\sn lineWidth}{\\sv %2}}")
                         .arg(bgr(item.penColor))
                         .arg(qRound(item.penWidth * emuPerMm));
            if (item.penStyle == Qt::DashLine)
                props += QStringLiteral("{\\sp{\\sn lineDashing}{\\sv 1}}");
            if (item.penStyle == Qt::DotLine)
                props += QStringLiteral("{\\sp{\\sn lineDashing}{\\sv 2}}");
        } else {
            props += QStringLiteral("{\\sp{\\sn fLine}{\\sv 0}}");
        }
        if (item.kind == RenderedItem::Kind::Rect) {
            if (item.fill.isValid())
                props += QStringLiteral("{\\sp{\\sn fillColor}{\\sv %1}}{\\sp{\\sn fFilled}{\\sv 1}}")
                             .arg(bgr(item.fill));
            else
                props += QStringLiteral("{\\sp{\\sn fFilled}{\\sv 0}}");
        }
        return QStringLiteral(
                   "{\\shp{\\*\\shpinst\\shpleft%1\\shptop%2\\shpright%3\\shpbottom%4\\shpfhdr0\\shpbxpage"
                   "\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz%5%6}}\n")
            .arg(twips(box.left()))
            .arg(twips(box.top()))
            .arg(twips(box.right()))
            .arg(twips(box.bottom()))
            .arg(m_z++)
            .arg(props);
    }

    QString image(const RenderedItem &item)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        item.image.save(&buffer, "PNG");
        const QRectF r = item.rect;
        return QStringLiteral("{\\pard\\plain\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4{"
                              "\\pict\\pngblip\\picw%5\\pich%6"
                              "\\picwgoal%3\\pichgoal%4 %7}\\par}\n")
            .arg(twips(r.left()))
            .arg(twips(r.top()))
            .arg(twips(r.width()))
            .arg(twips(r.height()))
            .arg(item.image.width())
            .arg(item.image.height())
            .arg(QString::fromLatin1(png.toHex()));
    }

    QString header(const RenderedPage &first) const
    {
        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i)
            out += QStringLiteral("{\\f%1\\fnil\\fcharset134 %2;}").arg(i).arg(rtfText(m_fonts.at(i)));
        out += QStringLiteral("}\n{\\colortbl;");
        for (QRgb rgb : m_colors)
            out +=
                QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
        out += QStringLiteral("}\n");
        const bool landscape = first.size.width() > first.size.height();
        out += QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0%3\n")
                   .arg(twips(first.size.width()))
                   .arg(twips(first.size.height()))
                   .arg(landscape ? QStringLiteral("\\landscape") : QString());
        return out;
    }

private:
    QStringList m_fonts;
    QList<QRgb> m_colors;
    int m_z = 1;
};

} // namespace

ReportExportResult writeHtml(const RenderedDocument &doc, const QString &fileName,
                             const ReportProgress &progress)
{
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta "
            "charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
            "body{background:#808080;margin:0;padding:12px 0}\n"
            ".page{position:relative;background:#fff;margin:0 auto 12px auto;overflow:hidden;box-shadow:3px "
            "3px 0 #505050}\n"
            ".t{position:absolute;display:flex;box-sizing:border-box;overflow:hidden;line-height:1.2;margin:"
            "0}\n"
            ".l,.r,.i{position:absolute;box-sizing:border-box;margin:0}\n"
            ".r{box-sizing:border-box}\n"
            "@media "
            "print{body{background:none;padding:0}.page{margin:0;box-shadow:none;page-break-after:always}}\n"
            "</style>\n</head>\n<body>\n")
            .arg(doc.title.toHtmlEscaped());
    for (int i = 0; i < doc.pages.size(); ++i) {
        const RenderedPage &page = doc.pages.at(i);
        html += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3\">\n")
                    .arg(i + 1)
                    .arg(mm(page.size.width()), mm(page.size.height()));
        for (const RenderedItem &item : page.items)
            html += htmlItem(item);
        html += QStringLiteral("</div>\n");
        if (progress && !progress(i + 1, doc.pages.size()))
            return cancelled();
    }
    html += QStringLiteral("</body>\n</html>\n");
    return save(fileName, html.toUtf8());
}

ReportExportResult writeRtf(const RenderedDocument &doc, const QString &fileName,
                            const ReportProgress &progress)
{
    RtfWriter writer;
    QString body;
    for (int i = 0; i < doc.pages.size(); ++i) {
        const RenderedPage &page = doc.pages.at(i);
        if (i > 0) {
            // Each page is its own section so its frames and shapes anchor on it.
            body += QStringLiteral(
                        "\\sect\\sectd\\pgwsxn%1\\pghsxn%2\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\n")
                        .arg(twips(page.size.width()))
                        .arg(twips(page.size.height()));
        } else {
            body +=
                QStringLiteral("\\sectd\\pgwsxn%1\\pghsxn%2\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\n")
                    .arg(twips(page.size.width()))
                    .arg(twips(page.size.height()));
        }
        QString shapes;
        for (const RenderedItem &item : page.items) {
            switch (item.kind) {
            case RenderedItem::Kind::Text:
                body += writer.text(item);
                break;
            case RenderedItem::Kind::Image:
                body += writer.image(item);
                break;
            case RenderedItem::Kind::Line:
            case RenderedItem::Kind::Rect:
                shapes += writer.shape(item);
                break;
            }
        }
        body += QStringLiteral("{\\pard\\plain\\fs2 ") + shapes + QStringLiteral("\\par}\n");
        if (progress && !progress(i + 1, doc.pages.size()))
            return cancelled();
    }
    const QString rtf = writer.header(doc.pages.first()) + body + QStringLiteral("}\n");
    return save(fileName, rtf.toLatin1());
}

} // namespace ReportExport
