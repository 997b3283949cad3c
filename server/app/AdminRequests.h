#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataPacket;
class ServerRuntime;

// Account-set administration that the command line hands to the server running on
// the same root (its databases are then out of reach of another process). Only over
// the single-instance local socket, which is named per user and root — never over
// TCP — and every request carries the administration password, checked by the
// server as the window checks it. Create, backup and list only: delete and restore
// of an account set in use stay refused.
namespace AdminRequests {

struct Request {
    QString action; // "create", "backup" or "list"
    QStringList args;
    QString remark;
    QString password;
    bool yes = false; // overwrite an existing backup file
};

struct Answer {
    bool ok = false;
    QStringList messages; // what the server would have shown in message boxes
    QString output;       // the list, one account set a line
};

bool IsForwardable(const QString &action);

// The account-set list as the command line prints it: name, folder, remark and
// creation time, tab-separated, one account set a line.
QString ListText(const DataPacket &list);

// The prefix a request line starts with on the local socket.
QByteArray Marker();

QByteArray Encode(const Request &request);
bool Decode(const QByteArray &line, Request &request);
QByteArray Encode(const Answer &answer);
bool Decode(const QByteArray &line, Answer &answer);

// The server's side: runs one request and answers it. Runs on the thread of the
// single-instance socket (the main thread).
QByteArray Handle(ServerRuntime &runtime, const QByteArray &requestLine);

// The command line's side: false when no server answered on the root's socket.
bool Send(const QString &root, const Request &request, Answer &answer);

} // namespace AdminRequests
