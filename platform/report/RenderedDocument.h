#pragma once

#include "platform/report/ReportTemplate.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

// The laid-out report: pages of simple drawing items, all coordinates in millimetres
// from the sheet's top-left corner. Preview, printing and every export read only this.
struct RenderedItem {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QRectF rect; // Text, Rect, Image
    QLineF line; // Line
    // Text
    QString text;
    ReportFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    int rotation = 0; // degrees counter-clockwise: 0, 90, 180, 270
    QVariant value;   // the number behind a text that is one numeric expression
    QString format;   // its display format
    // Line, Rect
    double penWidth = 0.2; // mm; 0 = no outline (Rect)
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor penColor = Qt::black;
    QColor fill; // Rect: invalid = no fill
    // Image
    QImage image;
};

struct RenderedPage {
    QSizeF size; // mm
    QList<RenderedItem> items;
};

// Where something in the template could not be evaluated.
struct ReportDiagnostic {
    QString band;
    QString object;
    QString message;
    int position = -1; // index into the object's text, -1 if not known
};

struct RenderedDocument {
    QString title;
    QList<RenderedPage> pages;
    QList<ReportDiagnostic> diagnostics;
    int pageCount() const { return pages.size(); }
};
