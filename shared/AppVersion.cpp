#include "shared/AppVersion.h"

QString pellomarVersionText()
{
    return QStringLiteral("Pellomar %1").arg(QLatin1String(PellomarVersion));
}
