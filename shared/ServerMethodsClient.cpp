#include "shared/ServerMethodsClient.h"

#include "platform/remote/RemoteConnection.h"

bool TServerMethods1Client::invoke(const QString &method, const RemoteValue &varIn, RemoteValue &varOut,
                                   bool &result, QString &error)
{
    result = false;
    if (!m_connection) {
        error = QStringLiteral("未连接到服务器");
        return false;
    }
    return m_connection->call(method, varIn, varOut, result, error);
}

Result<QString> TServerMethods1Client::EchoString(const QString &Value)
{
    auto answer = Call<Wire::Method::EchoString>({Value});
    if (!answer)
        return answer.failure();
    return answer->out.Text;
}

Result<QString> TServerMethods1Client::ReverseString(const QString &Value)
{
    auto answer = Call<Wire::Method::ReverseString>({Value});
    if (!answer)
        return answer.failure();
    return answer->out.Text;
}

bool TServerMethods1Client::Raw(Wire::Method method, const RemoteValue &varIn, RemoteValue &varOut,
                                QString *error)
{
    bool result = false;
    QString text;
    const bool called = invoke(Wire::MethodName(method), varIn, varOut, result, text);
    if (error)
        *error = text;
    return called && result;
}
