#pragma once

#include "shared/Text.h"

#include <QString>

// Key-by-key access to settings files; each call opens, uses and closes the
// file (see IniFile). Reads give `def` when the key is missing.
QString IniReadStr(const QString &key, const QString &section, const QString &file,
                   const QString &def = QString());
int IniReadInt(const QString &key, const QString &section, const QString &file, int def = 0);
bool IniReadBool(const QString &key, const QString &section, const QString &file, bool def = false);

// Comma-separated list. `out` becomes `def` unless the (trimmed) stored text
// differs from `def` joined with ",", in which case it is the stored text split at ",".
void IniReadStrArr(const QString &key, const QString &section, const QString &file, TStrArr_vt &out,
                   const TStrArr_vt &def = TStrArr_vt());

// Writes create the file and the section when needed; false when the file cannot be written.
bool IniWriteStr(const QString &key, const QString &section, const QString &value, const QString &file);
bool IniWriteInt(const QString &key, const QString &section, int value, const QString &file);
bool IniWriteBool(const QString &key, const QString &section, bool value, const QString &file);
