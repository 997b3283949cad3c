#pragma once

#include <QIcon>
#include <QString>

#include <Qt>

class QFrame;
class QWidget;

// A dialog border: fixed size, a close button, no maximise.
inline constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                                    Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                    Qt::MSWindowsFixedSizeDialogHint;

// The title band across the top of the start-up dialogs.
QFrame *MakeDialogHeader(const QString &title, QWidget *parent);

// The program's icon (main window, child windows, dialogs).
QIcon ClientIcon();
