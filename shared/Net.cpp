#include "shared/Net.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QStringList>

bool IsIpStr(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok || value == -1)
            return false;
    }
    return true;
}

QString HostToIp(const QString &host)
{
    // Resolver names are limited to 255 bytes.
    if (host.isEmpty() || host.toUtf8().size() >= 256)
        return QString();
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError)
        return QString();
    for (const QHostAddress &address : info.addresses()) {
        bool ok = false;
        const quint32 ip = address.toIPv4Address(&ok);
        if (ok) {
            return QStringLiteral("%1.%2.%3.%4")
                .arg((ip >> 24) & 0xff)
                .arg((ip >> 16) & 0xff)
                .arg((ip >> 8) & 0xff)
                .arg(ip & 0xff);
        }
    }
    return QString();
}
