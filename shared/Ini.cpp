#include "shared/Ini.h"

#include "shared/IniFile.h"

QString IniReadStr(const QString &key, const QString &section, const QString &file, const QString &def)
{
    return IniFile(file).readString(section, key, def);
}

int IniReadInt(const QString &key, const QString &section, const QString &file, int def)
{
    return IniFile(file).readInt(section, key, def);
}

bool IniReadBool(const QString &key, const QString &section, const QString &file, bool def)
{
    return IniFile(file).readBool(section, key, def);
}

void IniReadStrArr(const QString &key, const QString &section, const QString &file, TStrArr_vt &out,
                   const TStrArr_vt &def)
{
    out = def;
    const QString joined = def.join(QLatin1Char(','));
    const QString value = TrimText(IniReadStr(key, section, file, joined));
    if (value != joined)
        SplitStr(value, QStringLiteral(","), out);
}

bool IniWriteStr(const QString &key, const QString &section, const QString &value, const QString &file)
{
    return IniFile(file).writeString(section, key, value);
}

bool IniWriteInt(const QString &key, const QString &section, int value, const QString &file)
{
    return IniFile(file).writeInt(section, key, value);
}

bool IniWriteBool(const QString &key, const QString &section, bool value, const QString &file)
{
    return IniFile(file).writeBool(section, key, value);
}
