#include "platform/report/ReportFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QTextLayout>

namespace ReportFonts {

namespace {

const QString serifCjk = QStringLiteral("AR PL UMing CN");
const QString kaiCjk = QStringLiteral("AR PL UKai CN");
const QString sansCjk = QStringLiteral("WenQuanYi Micro Hei");

QString firstInstalled(const QStringList &candidates)
{
    const QStringList families = QFontDatabase::families();
    for (const QString &c : candidates)
        if (families.contains(c, Qt::CaseInsensitive))
            return c;
    return candidates.last();
}

QString mapFamily(const QString &name)
{
    const QString key = name.trimmed().toLower();
    static const QHash<QString, QStringList> map = {
        {QStringLiteral("宋体"), {serifCjk, sansCjk}},
        {QStringLiteral("simsun"), {serifCjk, sansCjk}},
        {QStringLiteral("新宋体"), {serifCjk, sansCjk}},
        {QStringLiteral("nsimsun"), {serifCjk, sansCjk}},
        {QStringLiteral("仿宋"), {serifCjk, sansCjk}},
        {QStringLiteral("仿宋_gb2312"), {serifCjk, sansCjk}},
        {QStringLiteral("fangsong"), {serifCjk, sansCjk}},
        {QStringLiteral("楷体"), {kaiCjk, serifCjk, sansCjk}},
        {QStringLiteral("楷体_gb2312"), {kaiCjk, serifCjk, sansCjk}},
        {QStringLiteral("kaiti"), {kaiCjk, serifCjk, sansCjk}},
        {QStringLiteral("黑体"), {sansCjk}},
        {QStringLiteral("simhei"), {sansCjk}},
        {QStringLiteral("微软雅黑"), {sansCjk}},
        {QStringLiteral("microsoft yahei"), {sansCjk}},
        {QStringLiteral("arial"),
         {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), sansCjk}},
        {QStringLiteral("tahoma"), {QStringLiteral("DejaVu Sans"), sansCjk}},
        {QStringLiteral("verdana"), {QStringLiteral("DejaVu Sans"), sansCjk}},
        {QStringLiteral("times new roman"),
         {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"), serifCjk}},
        {QStringLiteral("courier new"),
         {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), sansCjk}},
    };
    const auto it = map.constFind(key);
    if (it != map.constEnd())
        return firstInstalled(*it);
    if (key.isEmpty())
        return firstInstalled({serifCjk, sansCjk});
    return name;
}

// Measuring happens on a 10 dots/mm image, so results are in tenths of a millimetre.
constexpr double measureDotsPerMm = 10.0;

QPaintDevice *measureDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(measureDotsPerMm * 1000));
        i.setDotsPerMeterY(int(measureDotsPerMm * 1000));
        return i;
    }();
    return &image;
}

} // namespace

QString installedFamily(const QString &templateFamily)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(templateFamily);
    if (it == cache.constEnd())
        it = cache.insert(templateFamily, mapFamily(templateFamily));
    return *it;
}

QFont font(const ReportFont &f, double dotsPerMm, int logicalDpi)
{
    QFont result(installedFamily(f.family));
    result.setPointSizeF(qMax(0.5, f.size * 25.4 * dotsPerMm / qMax(1, logicalDpi)));
    result.setBold(f.bold);
    result.setItalic(f.italic);
    result.setUnderline(f.underline);
    // Unhinted outlines scale linearly, so measuring at one resolution holds at all.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::PreferOutline);
    return result;
}

double textHeight(const QString &text, const ReportFont &f, double width, bool wordWrap)
{
    QPaintDevice *device = measureDevice();
    const QFont qf = font(f, measureDotsPerMm, device->logicalDpiY());
    const QFontMetricsF metrics(qf, device);
    if (text.isEmpty())
        return 2 * paddingY;
    const double innerWidth = qMax(1.0, (width - 2 * paddingX) * measureDotsPerMm);
    double height = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            height += metrics.height();
            continue;
        }
        QTextLayout layout(paragraph, qf, device);
        QTextOption option;
        option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(innerWidth);
            height += line.height();
        }
        layout.endLayout();
    }
    return height / measureDotsPerMm + 2 * paddingY;
}

int textFlags(Qt::Alignment alignment, bool wordWrap)
{
    int flags = int(alignment);
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace ReportFonts
