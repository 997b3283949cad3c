#pragma once

#include "platform/report/ReportTemplate.h"

#include <QFont>
#include <QSizeF>
#include <QString>

class QPaintDevice;

// Font names in templates are the names offices know (宋体, 黑体, Arial ...); they map to
// installed fonts of the same kind whose text PDF readers extract exactly.
namespace ReportFonts {

// Installed family for a template family name; unknown names are returned as they are.
QString installedFamily(const QString &templateFamily);

// A font of the template's size in points on a device with `dotsPerMm` device pixels per
// millimetre and the device's logical DPI (QPaintDevice::logicalDpiY()).
QFont font(const ReportFont &f, double dotsPerMm, int logicalDpi);

// Inner distance between a text's frame and its letters, mm.
constexpr double paddingX = 0.5;
constexpr double paddingY = 0.3;

// Height in mm the text needs within `width` mm (word-wrapped when asked), padding included.
double textHeight(const QString &text, const ReportFont &f, double width, bool wordWrap);

// Painter flags for an item's alignment and wrapping.
int textFlags(Qt::Alignment alignment, bool wordWrap);

} // namespace ReportFonts
