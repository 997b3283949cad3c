#pragma once

#include "RemoteValue.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class RemoteConnection;

// A remote call that could not be made: no connection, connection lost, no answer in
// time, or the server's transport error (unknown method, malformed call, the method
// threw). A method that ran and returned false is not an error: that is its result.
class RemoteError : public std::runtime_error {
public:
    explicit RemoteError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Client proxy of TServerMethods1: one method per remote method, sent under its plain
// name. VarOut goes to the server as it is and comes back as the server left it, also
// when the result is false. Every method throws RemoteError on a transport failure, so
// callers map exactly those failures to "connection lost".
//
// The connection is not owned and must outlive the proxy; like the connection, a proxy
// is used from one thread.
class TServerMethods1Client {
public:
    explicit TServerMethods1Client(RemoteConnection *connection) : m_connection(connection) {}

    RemoteConnection *connection() const { return m_connection; }

    // The remote methods in class order, as registered on the server.
    static QStringList methodNames();

    QString EchoString(const QString &Value);
    QString ReverseString(const QString &Value);
    bool smGetZtLst(RemoteValue &VarOut);
    bool smGetCmd(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetYhLb(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDlYz(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetSj1(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetSj2(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smExCmd(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smExCmd2(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetNewBianHao(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjbcA(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjbcU(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjZfHf(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjSc(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smMbXg(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smMbJr(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smExit(const RemoteValue &VarIn, RemoteValue &VarOut);

private:
    bool invoke(const QString &method, const RemoteValue &varIn, RemoteValue &varOut);

    RemoteConnection *m_connection;
};
