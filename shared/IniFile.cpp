#include "shared/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Serialises read-modify-write cycles within the process: the server writes
// its settings from several threads.
QMutex &writeMutex()
{
    static QMutex mutex;
    return mutex;
}

struct IniText {
    QStringList lines;
    bool bom = false;
};

// A missing file reads as empty; false only when an existing file cannot be read.
bool load(const QString &path, IniText &text)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kUtf8Bom)) {
        text.bom = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    QString content = QString::fromUtf8(bytes);
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (content.isEmpty())
        return true;
    if (content.endsWith(QLatin1Char('\n')))
        content.chop(1);
    text.lines = content.split(QLatin1Char('\n'));
    return true;
}

bool sectionName(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool keyValue(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty() || key->startsWith(QLatin1Char('[')))
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the header line of the first section named `section`, -1 if none.
int findSection(const QStringList &lines, const QString &section)
{
    QString name;
    for (int i = 0; i < lines.size(); ++i)
        if (sectionName(lines[i], &name) && sameName(name, section))
            return i;
    return -1;
}

// End (exclusive) of the section whose header is at `header`.
int sectionEnd(const QStringList &lines, int header)
{
    QString name;
    int i = header + 1;
    while (i < lines.size() && !sectionName(lines[i], &name))
        ++i;
    return i;
}

int findKey(const QStringList &lines, int header, const QString &key, QString *value)
{
    if (header < 0)
        return -1;
    const int end = sectionEnd(lines, header);
    QString name;
    for (int i = header + 1; i < end; ++i)
        if (keyValue(lines[i], &name, value) && sameName(name, key))
            return i;
    return -1;
}

bool lookup(const QString &path, const QString &section, const QString &key, QString *value)
{
    IniText text;
    if (!load(path, text))
        return false;
    return findKey(text.lines, findSection(text.lines, section.trimmed()), key.trimmed(), value) >= 0;
}

// Decimal with an optional sign, nothing else; out of range counts as malformed.
bool parseInt(const QString &text, int *result)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    if (i == t.size())
        return false;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9'))
            return false;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (ok)
        *result = v;
    return ok;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    QString value;
    return lookup(m_path, section, key, &value) ? value : def;
}

int IniFile::readInt(const QString &section, const QString &key, int def) const
{
    QString value;
    int result = def;
    if (lookup(m_path, section, key, &value) && parseInt(value, &result))
        return result;
    return def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    QString value;
    if (!lookup(m_path, section, key, &value))
        return def;
    int number = 0;
    if (parseInt(value, &number))
        return number != 0;
    if (sameName(value, QLatin1String("true")))
        return true;
    if (sameName(value, QLatin1String("false")))
        return false;
    return def;
}

QStringList IniFile::sections() const
{
    IniText text;
    QStringList result;
    if (!load(m_path, text))
        return result;
    QString name;
    for (const QString &line : std::as_const(text.lines))
        if (sectionName(line, &name) && !result.contains(name, Qt::CaseInsensitive))
            result.append(name);
    return result;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return lookup(m_path, section, key, nullptr);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    const QString v = value.trimmed();
    // Names and values that would read back as other lines are refused rather
    // than allowed to inject sections or keys.
    if (sec.isEmpty() || sec.contains(QLatin1Char(']')) || hasLineBreak(sec))
        return false;
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) || hasLineBreak(k))
        return false;
    if (hasLineBreak(v))
        return false;

    QMutexLocker locker(&writeMutex());
    IniText text;
    if (!load(m_path, text))
        return false;
    QStringList &lines = text.lines;

    const int header = findSection(lines, sec);
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + sec + QLatin1Char(']'));
        lines.append(k + QLatin1Char('=') + v);
    } else {
        const int at = findKey(lines, header, k, nullptr);
        if (at >= 0) {
            QString existing;
            keyValue(lines[at], &existing, nullptr);
            lines[at] = existing + QLatin1Char('=') + v;
        } else {
            // After the section's last non-blank line, so blank separators stay put.
            int insertAt = sectionEnd(lines, header);
            while (insertAt > header + 1 && lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, k + QLatin1Char('=') + v);
        }
    }

    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QByteArray bytes;
    if (text.bom)
        bytes += kUtf8Bom;
    for (const QString &line : std::as_const(lines)) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool IniFile::writeInt(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
