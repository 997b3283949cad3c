#include "ServerMethodsClient.h"

#include "RemoteConnection.h"

QStringList TServerMethods1Client::methodNames()
{
    return {QStringLiteral("EchoString"), QStringLiteral("ReverseString"),   QStringLiteral("smGetZtLst"),
            QStringLiteral("smGetCmd"),   QStringLiteral("smGetYhLb"),       QStringLiteral("smDlYz"),
            QStringLiteral("smGetSj1"),   QStringLiteral("smGetSj2"),        QStringLiteral("smExCmd"),
            QStringLiteral("smExCmd2"),   QStringLiteral("smGetNewBianHao"), QStringLiteral("smDjbcA"),
            QStringLiteral("smDjbcU"),    QStringLiteral("smDjZfHf"),        QStringLiteral("smDjSc"),
            QStringLiteral("smMbXg"),     QStringLiteral("smMbJr"),          QStringLiteral("smExit")};
}

bool TServerMethods1Client::invoke(const QString &method, const RemoteValue &varIn, RemoteValue &varOut)
{
    if (!m_connection)
        throw RemoteError(QStringLiteral("未连接到服务器"));
    bool result = false;
    QString error;
    if (!m_connection->call(method, varIn, varOut, result, error))
        throw RemoteError(error);
    return result;
}

QString TServerMethods1Client::EchoString(const QString &Value)
{
    RemoteValue out;
    invoke(QStringLiteral("EchoString"), RemoteValue(Value), out);
    return out.toText();
}

QString TServerMethods1Client::ReverseString(const QString &Value)
{
    RemoteValue out;
    invoke(QStringLiteral("ReverseString"), RemoteValue(Value), out);
    return out.toText();
}

bool TServerMethods1Client::smGetZtLst(RemoteValue &VarOut)
{
    return invoke(QStringLiteral("smGetZtLst"), RemoteValue(), VarOut);
}

#define PELLOMAR_PROXY_METHOD(name)                                                                          \
    bool TServerMethods1Client::name(const RemoteValue &VarIn, RemoteValue &VarOut)                          \
    {                                                                                                        \
        return invoke(QStringLiteral(#name), VarIn, VarOut);                                                 \
    }

PELLOMAR_PROXY_METHOD(smGetCmd)
PELLOMAR_PROXY_METHOD(smGetYhLb)
PELLOMAR_PROXY_METHOD(smDlYz)
PELLOMAR_PROXY_METHOD(smGetSj1)
PELLOMAR_PROXY_METHOD(smGetSj2)
PELLOMAR_PROXY_METHOD(smExCmd)
PELLOMAR_PROXY_METHOD(smExCmd2)
PELLOMAR_PROXY_METHOD(smGetNewBianHao)
PELLOMAR_PROXY_METHOD(smDjbcA)
PELLOMAR_PROXY_METHOD(smDjbcU)
PELLOMAR_PROXY_METHOD(smDjZfHf)
PELLOMAR_PROXY_METHOD(smDjSc)
PELLOMAR_PROXY_METHOD(smMbXg)
PELLOMAR_PROXY_METHOD(smMbJr)
PELLOMAR_PROXY_METHOD(smExit)

#undef PELLOMAR_PROXY_METHOD
