#pragma once

#include "platform/report/RenderedDocument.h"

#include <QPointF>

class QPainter;

// Draws rendered pages on any paint device: widget, image, PDF writer or printer.
namespace ReportPainter {

// Draws `page` with its top-left corner at `origin` (device pixels), `dotsPerMm` device
// pixels per millimetre. Fonts follow the painter's device resolution.
void paintPage(QPainter &painter, const RenderedPage &page, double dotsPerMm, QPointF origin = {});

} // namespace ReportPainter
