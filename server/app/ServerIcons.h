#pragma once

#include <QIcon>
#include <QList>

// The pictures of the two service states, drawn at start-up: each state has a
// small set of frames for the tray animation; the first frame is the button glyph.
namespace ServerIcons {
QList<QIcon> Running();
QList<QIcon> Stopped();
} // namespace ServerIcons
