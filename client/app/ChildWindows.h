#pragma once

#include "shared/ColInfo.h"

#include <QMetaObject>
#include <QString>

#include <functional>

class QWidget;
class TFrmBase;

// A window class the main menu can open as a child of the frame.
struct TChildWindowClass {
    const QMetaObject *meta = nullptr;
    std::function<TFrmBase *(QWidget *owner)> create;

    bool isValid() const { return meta && create; }

    template <class T> static TChildWindowClass Of()
    {
        return {&T::staticMetaObject, [](QWidget *owner) -> TFrmBase * { return new T(owner); }};
    }
};

// What the main menu hands the word-list dialog.
struct TWordListArgs {
    QString TableName; // khmc, spmc, xhgg, cydw
    QString Caption;   // "客户名称管理" ...
    QString Query;     // "select xh, khmc from khmc order by xh asc" ...
    TLbzdSetProcedure ColumnSet = nullptr;
};

// The windows the main menu opens, registered by the program by menu item
// (the item's component name, "N27" ...). Items whose window is not
// registered stay disabled, so windows of later parts plug in here.
namespace ClientWindows {

void RegisterChild(const QString &menuItem, const TChildWindowClass &windowClass);
TChildWindowClass Child(const QString &menuItem);

// Modal dialogs: system settings (N16), operators (N15), numbering rule (N10),
// clear all data (N46).
void RegisterDialog(const QString &menuItem, const std::function<void(QWidget *owner)> &open);
std::function<void(QWidget *owner)> Dialog(const QString &menuItem);

// The word-list dialog serves the four word-list items.
void RegisterWordList(const std::function<void(QWidget *owner, const TWordListArgs &args)> &open);
std::function<void(QWidget *owner, const TWordListArgs &args)> WordList();

// Forgets every registration.
void Clear();

} // namespace ClientWindows
