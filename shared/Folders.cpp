#include "shared/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

[[noreturn]] void fail()
{
    throw std::runtime_error(QStringLiteral("文件夹删除失败！").toStdString());
}

} // namespace

void DelFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        fail();
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!QFile::remove(path))
            fail();
        return;
    }
    if (!info.exists())
        return;
    if (!info.isDir() || QDir(path).canonicalPath() == QDir::rootPath())
        fail();
    if (!QDir(path).removeRecursively())
        fail();
}

void GetSubFolders(const QString &path, QStringList &list)
{
    QString base = path;
    if (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    const QDir dir(base.isEmpty() ? QStringLiteral("/") : base);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        list.append(base + QLatin1Char('/') + name);
}
