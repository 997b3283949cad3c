#pragma once

#include "platform/remote/RemoteValue.h"
#include "platform/remote/Result.h"
#include "shared/RemoteContract.h"

#include <QString>

class RemoteConnection;

// What a remote method answered: its result and its VarOut record.
template <class Out> struct TAnswer {
    bool result = false;
    Out out;
};

// Client proxy of TServerMethods1. Each method is called through Call<Method> with
// its request records; the answer comes back as a record, or as a Failure when the
// call could not be made (Transport: not connected, lost, no answer in time, the
// server's transport error) or its VarOut could not be read (BadAnswer). A method
// that ran and returned false is an answer, not a failure.
//
// The connection is not owned and must outlive the proxy; like the connection, a proxy
// is used from one thread.
class TServerMethods1Client {
public:
    explicit TServerMethods1Client(RemoteConnection *connection) : m_connection(connection) {}

    RemoteConnection *connection() const { return m_connection; }

    template <Wire::Method M>
    Result<TAnswer<typename Wire::Records<M>::Out>> Call(const typename Wire::Records<M>::In &in,
                                                         const typename Wire::Records<M>::Out &out = {})
    {
        RemoteValue varOut = out.pack();
        bool result = false;
        QString error;
        if (!invoke(Wire::MethodName(M), in.pack(), varOut, result, error))
            return Failure::transport(error);
        TAnswer<typename Wire::Records<M>::Out> answer;
        answer.result = result;
        if (!answer.out.unpack(varOut))
            return Failure::badAnswer(QStringLiteral("应答格式错误"), 0,
                                      Wire::MethodName(M) + QStringLiteral(": 应答格式错误"));
        return answer;
    }

    // The two plain methods: the text back, or the failure.
    Result<QString> EchoString(const QString &Value);
    Result<QString> ReverseString(const QString &Value);

    // Any values, as they are (tests of what the server does with malformed calls).
    // False when the method answered false or the call could not be made.
    bool Raw(Wire::Method method, const RemoteValue &varIn, RemoteValue &varOut, QString *error = nullptr);

private:
    bool invoke(const QString &method, const RemoteValue &varIn, RemoteValue &varOut, bool &result,
                QString &error);

    RemoteConnection *m_connection;
};
