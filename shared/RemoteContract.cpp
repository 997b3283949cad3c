#include "shared/RemoteContract.h"

#include <array>
#include <stdexcept>

namespace Wire {

const QStringList &MethodNames()
{
    static const QStringList names = {
        QStringLiteral("EchoString"), QStringLiteral("ReverseString"),   QStringLiteral("smGetZtLst"),
        QStringLiteral("smGetCmd"),   QStringLiteral("smGetYhLb"),       QStringLiteral("smDlYz"),
        QStringLiteral("smGetSj1"),   QStringLiteral("smGetSj2"),        QStringLiteral("smExCmd"),
        QStringLiteral("smExCmd2"),   QStringLiteral("smGetNewBianHao"), QStringLiteral("smDjbcA"),
        QStringLiteral("smDjbcU"),    QStringLiteral("smDjZfHf"),        QStringLiteral("smDjSc"),
        QStringLiteral("smMbXg"),     QStringLiteral("smMbJr"),          QStringLiteral("smExit")};
    return names;
}

QString MethodName(Method method)
{
    return MethodNames().at(int(method));
}

RemoteValue PackTexts(const QStringList &texts)
{
    QList<RemoteValue> elements;
    elements.reserve(texts.size());
    for (const QString &s : texts)
        elements.append(RemoteValue(s));
    return RemoteValue::array(elements);
}

QStringList UnpackTexts(const RemoteValue &array)
{
    QStringList texts;
    for (const RemoteValue &e : array.elements())
        texts.append(e.toText());
    return texts;
}

RemoteValue PackOpenSql(const QStringList &texts)
{
    return texts.isEmpty() ? RemoteValue(qint32(0)) : PackTexts(texts);
}

bool UnpackUser(const RemoteValue &v, TUser &user)
{
    if (!v.isArray() || v.count() < 3)
        return false;
    const int low = v.lowBound();
    return Detail::FromWire(v.at(low), user.Name) & Detail::FromWire(v.at(low + 1), user.Pass) &
           Detail::FromWire(v.at(low + 2), user.QuanXian);
}

namespace Detail {

bool FromWire(const RemoteValue &e, QString &v)
{
    if (e.isArray() || e.kind() == RemoteValue::Kind::Bytes)
        return false;
    v = e.toText();
    return true;
}

bool FromWire(const RemoteValue &e, int &v)
{
    switch (e.kind()) {
    case RemoteValue::Kind::Int32:
    case RemoteValue::Kind::UInt32:
    case RemoteValue::Kind::Bool:
        v = e.toInt();
        return true;
    case RemoteValue::Kind::Text: {
        bool ok = false;
        v = e.toText().trimmed().toInt(&ok);
        return ok;
    }
    default:
        return false;
    }
}

bool FromWire(const RemoteValue &e, bool &v)
{
    v = e.toBool();
    return !(e.isArray() || e.isEmpty() || e.kind() == RemoteValue::Kind::Bytes);
}

bool FromWire(const RemoteValue &e, TUser &v)
{
    return UnpackUser(e, v);
}

bool FromWire(const RemoteValue &e, TCommandInfo &v)
{
    try {
        v = CmdInfoFromOle(e);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace Detail

bool TText::unpack(const RemoteValue &v)
{
    return Detail::FromWire(v, Text);
}

bool TsmGetCmd_out::unpack(const RemoteValue &v)
{
    return Detail::FromWire(v, Cmd);
}

} // namespace Wire
