#include "server/core/SessionId.h"

#include <QByteArray>
#include <QRandomGenerator>

QString SessionId::New(const QDateTime &loginTime)
{
    QByteArray random(RandomHexDigits / 2, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()),
                                          random.size() / int(sizeof(quint32)));
    return loginTime.toString(QStringLiteral("yyMMddHHmmsszzz")) + QString::fromLatin1(random.toHex());
}
