#include "server/app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int WaitMs = 2000;
const QByteArray ShowRequest = "show\n";
// A request line longer than this is dropped unanswered.
constexpr qsizetype MaxRequestBytes = 1024 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString &root, QObject *parent)
    : QObject(parent), m_name(SocketName(root))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketName(const QString &root)
{
    const QByteArray key = QDir::cleanPath(QDir(root).absolutePath()).toUtf8();
    return QStringLiteral("pellomar-server-%1-%2")
        .arg(::getuid())
        .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12)));
}

bool SingleInstance::OtherRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    return socket.waitForConnected(WaitMs);
}

bool SingleInstance::SignalRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(WaitMs))
        return false;
    socket.write(ShowRequest);
    socket.waitForBytesWritten(WaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen()
{
    if (m_server)
        return true;
    auto *server = new QLocalServer(this);
    // No socket options: with them Qt binds a temporary name and renames it over an
    // existing one, so a second instance would not notice the first.
    if (!server->listen(m_name)) {
        // A name left behind by a program that crashed: nobody answers on it.
        if (server->serverError() != QAbstractSocket::AddressInUseError || OtherRunning()) {
            delete server;
            return false;
        }
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::SetRequestHandler(const QByteArray &prefix, RequestHandler handler)
{
    m_requestPrefix = prefix;
    m_requestHandler = std::move(handler);
}

bool SingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
            if (m_requestHandler && m_requestPrefix.startsWith(buffer.left(m_requestPrefix.size()))) {
                const qsizetype end = buffer.indexOf('\n');
                if (end < 0 && buffer.size() < MaxRequestBytes) {
                    socket->setProperty("pending", buffer); // the rest of the line is on its way
                    return;
                }
                socket->setProperty("pending", QByteArray());
                if (end >= 0 && buffer.startsWith(m_requestPrefix))
                    socket->write(m_requestHandler(buffer.left(end)));
                socket->flush();
                socket->disconnectFromServer();
                return;
            }
            if (buffer.contains("show"))
                emit showRequested();
        });
    }
}
