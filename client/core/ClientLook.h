#pragma once

#include <QIcon>
#include <QString>

class QFrame;
class QWidget;

// The title band across the top of the start-up dialogs.
QFrame *MakeDialogHeader(const QString &title, QWidget *parent);

// The program's icon (main window, child windows, dialogs).
QIcon ClientIcon();
