#pragma once

#include <QString>
#include <QStringList>

// Settings file as the original programs read and write it: sections and keys
// match without regard to case, a missing key yields the caller's default,
// lines end in CR LF, the file is UTF-8. Each call opens, uses and closes the
// file; writing creates the file and the section when needed and keeps the
// spelling and order of everything else.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    bool exists() const;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Malformed or missing numbers give the default.
    int readInt(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    QStringList sections() const;
    bool hasKey(const QString &section, const QString &key) const;

    // False when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInt(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

private:
    QString m_path;
};
