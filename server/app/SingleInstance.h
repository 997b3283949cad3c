#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// One server program per user and root folder. The first start listens on a local
// socket; a later start connects, sends "show" and ends, and the first one brings
// its window forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &root, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name of `root` for the current user.
    static QString SocketName(const QString &root);

    // True when another instance answers on the name.
    bool OtherRunning() const;
    // True when another instance answered and got the "show" request.
    bool SignalRunning() const;
    // True when nobody else holds the name; this instance listens from now on.
    bool Listen();
    bool IsListening() const;

    // Requests other than "show": a line starting with `prefix` is handed to `handler`,
    // whose answer goes back on the same connection, which is then closed.
    using RequestHandler = std::function<QByteArray(const QByteArray &line)>;
    void SetRequestHandler(const QByteArray &prefix, RequestHandler handler);

signals:
    void showRequested();

private:
    void onConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
    QByteArray m_requestPrefix;
    RequestHandler m_requestHandler;
};
