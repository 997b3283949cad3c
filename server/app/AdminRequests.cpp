#include "server/app/AdminRequests.h"

#include "platform/ui/Prompter.h"
#include "server/app/SingleInstance.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerRuntime.h"
#include "server/core/ZtAdmin.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

namespace {

// Long enough for a backup of a large account set.
constexpr int AnswerWaitMs = 30 * 60 * 1000;

// Answers the questions of the administration steps from the request and keeps
// what they show, for the answer.
class RequestPrompter : public Prompter {
public:
    explicit RequestPrompter(const AdminRequests::Request &request) : m_request(request) {}

    void hint(const QString &text) override { messages.append(text); }
    void error(const QString &text) override { messages.append(text); }
    bool yesNo(const QString &text) override
    {
        messages.append(text + (m_request.yes ? QStringLiteral(" [y]") : QStringLiteral(" [n]")));
        return m_request.yes;
    }
    bool inputText(const QString &, QString &text, QChar passwordChar, int) override
    {
        // Only the password is ever asked, once per step.
        if (passwordChar.isNull() || m_passwordGiven)
            return false;
        m_passwordGiven = true;
        text = m_request.password;
        return true;
    }

    QStringList messages;

private:
    const AdminRequests::Request &m_request;
    bool m_passwordGiven = false;
};

} // namespace

QString AdminRequests::ListText(const DataPacket &list)
{
    QString out;
    for (int r = 0; r < list.rowCount(); ++r) {
        out += list.value(r, QStringLiteral("ztm")).toString() + QLatin1Char('\t') +
               list.value(r, QStringLiteral("ztdir")).toString() + QLatin1Char('\t') +
               list.value(r, QStringLiteral("bz")).toString() + QLatin1Char('\t') +
               list.value(r, QStringLiteral("jlrq"))
                   .toDateTime()
                   .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
               QLatin1Char('\n');
    }
    return out;
}

namespace {

QStringList toStrings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.toString());
    return list;
}

} // namespace

bool AdminRequests::IsForwardable(const QString &action)
{
    return action == QLatin1String("create") || action == QLatin1String("backup") ||
           action == QLatin1String("list");
}

QByteArray AdminRequests::Marker()
{
    return QByteArrayLiteral("admin ");
}

QByteArray AdminRequests::Encode(const Request &request)
{
    const QJsonObject o{{QStringLiteral("action"), request.action},
                        {QStringLiteral("args"), QJsonArray::fromStringList(request.args)},
                        {QStringLiteral("remark"), request.remark},
                        {QStringLiteral("password"), request.password},
                        {QStringLiteral("yes"), request.yes}};
    return Marker() + QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool AdminRequests::Decode(const QByteArray &line, Request &request)
{
    if (!line.startsWith(Marker()))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(line.mid(Marker().size()).trimmed());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    request.action = o.value(QStringLiteral("action")).toString();
    request.args = toStrings(o.value(QStringLiteral("args")));
    request.remark = o.value(QStringLiteral("remark")).toString();
    request.password = o.value(QStringLiteral("password")).toString();
    request.yes = o.value(QStringLiteral("yes")).toBool();
    return true;
}

QByteArray AdminRequests::Encode(const Answer &answer)
{
    const QJsonObject o{{QStringLiteral("ok"), answer.ok},
                        {QStringLiteral("messages"), QJsonArray::fromStringList(answer.messages)},
                        {QStringLiteral("output"), answer.output}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool AdminRequests::Decode(const QByteArray &line, Answer &answer)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    answer.ok = o.value(QStringLiteral("ok")).toBool();
    answer.messages = toStrings(o.value(QStringLiteral("messages")));
    answer.output = o.value(QStringLiteral("output")).toString();
    return true;
}

QByteArray AdminRequests::Handle(ServerRuntime &runtime, const QByteArray &requestLine)
{
    Answer answer;
    Request request;
    const auto expected = [](const Request &r) { return r.action == QLatin1String("list") ? 0 : 2; };
    if (!Decode(requestLine, request) || !IsForwardable(request.action) ||
        request.args.size() != expected(request)) {
        answer.messages.append(QStringLiteral("无法识别的管理请求"));
        return Encode(answer);
    }
    RequestPrompter prompter(request);
    ScopedPrompter scope(prompter);
    RegistryConnection registry(QDir(runtime.Paths().dataDir).filePath(QStringLiteral("main.mdb")),
                                runtime.Settings().DatabaseLogin());
    QString error;
    if (!registry.open(&error)) {
        answer.messages.append(QStringLiteral("连接账套数据库失败!") + error);
        return Encode(answer);
    }
    ZtAdmin admin(runtime, registry);
    try {
        if (request.action == QLatin1String("list")) {
            if (admin.CheckPassword()) {
                answer.output = ListText(admin.List());
                answer.ok = true;
            }
        } else if (request.action == QLatin1String("create")) {
            answer.ok = admin.Create([&](QString &name, QString &folder, QString &remark) {
                name = request.args.at(0);
                folder = request.args.at(1);
                remark = request.remark;
                return true;
            });
        } else {
            const auto row = admin.Find(request.args.at(0));
            if (!row) {
                answer.messages.append(QStringLiteral("找不到账套：") + request.args.at(0));
            } else {
                // The path comes from the command line, made absolute there.
                const QString file = request.args.at(1);
                ZtFileChooser files;
                files.saveFile = [&](const QString &, const QString &, const QString &) { return file; };
                answer.ok = admin.Backup(row, files);
            }
        }
    } catch (const std::exception &e) {
        answer.messages.append(QStringLiteral("取得账套列表失败！") + QString::fromUtf8(e.what()));
        answer.ok = false;
    }
    answer.messages = prompter.messages + answer.messages;
    return Encode(answer);
}

bool AdminRequests::Send(const QString &root, const Request &request, Answer &answer)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::SocketName(root));
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(Encode(request));
    socket.waitForBytesWritten(2000);
    QByteArray received;
    const QDeadlineTimer deadline(AnswerWaitMs);
    while (!received.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(1000) && socket.state() != QLocalSocket::ConnectedState)
            break;
        received += socket.readAll();
    }
    received += socket.readAll();
    if (!Decode(received.left(received.indexOf('\n')), answer)) {
        answer = Answer();
        answer.messages.append(QStringLiteral("运行中的服务端没有应答管理请求"));
    }
    return true;
}
