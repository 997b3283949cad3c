#include "client/app/ChildWindows.h"

#include <QHash>

namespace {

struct Registry {
    QHash<QString, TChildWindowClass> children;
    QHash<QString, std::function<void(QWidget *)>> dialogs;
    std::function<void(QWidget *, const TWordListArgs &)> wordList;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

namespace ClientWindows {

void RegisterChild(const QString &menuItem, const TChildWindowClass &windowClass)
{
    registry().children.insert(menuItem, windowClass);
}

TChildWindowClass Child(const QString &menuItem)
{
    return registry().children.value(menuItem);
}

void RegisterDialog(const QString &menuItem, const std::function<void(QWidget *owner)> &open)
{
    registry().dialogs.insert(menuItem, open);
}

std::function<void(QWidget *owner)> Dialog(const QString &menuItem)
{
    return registry().dialogs.value(menuItem);
}

void RegisterWordList(const std::function<void(QWidget *owner, const TWordListArgs &args)> &open)
{
    registry().wordList = open;
}

std::function<void(QWidget *owner, const TWordListArgs &args)> WordList()
{
    return registry().wordList;
}

void Clear()
{
    registry() = Registry();
}

} // namespace ClientWindows
