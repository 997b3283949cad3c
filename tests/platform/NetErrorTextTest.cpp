// The Chinese reasons shown for the socket and system errors users meet.

#include "platform/remote/NetErrorText.h"
#include "platform/remote/RemoteConnection.h"

#include <QTcpServer>
#include <QTest>

class NetErrorTextTest : public QObject {
    Q_OBJECT
private slots:
    void textsOfThePlatform_data();
    void textsOfThePlatform();
    void everyErrorHasAChineseReason();
    void refusedConnectionReadsChinese();
};

void NetErrorTextTest::textsOfThePlatform_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char *name, const char *original, const char *shown) {
        QTest::newRow(name) << QString::fromUtf8(original) << QString::fromUtf8(shown);
    };
    // Qt's socket texts.
    row("refused", "Connection refused", "服务器拒绝连接（该端口上没有服务在运行）");
    row("host not found", "Host not found", "找不到该服务器地址");
    row("address in use", "The bound address is already in use", "端口已被其他程序占用");
    row("remote closed", "The remote host closed the connection", "服务器关闭了连接");
    row("network", "Network unreachable", "网络不通，无法到达服务器");
    row("connect timeout", "Connection timed out", "连接超时，服务器没有响应");
    row("socket timeout", "Socket operation timed out", "连接超时，服务器没有响应");
    row("protected", "The address is protected", "没有使用该网络地址或端口的权限");
    row("not available", "The address is not available", "本机没有该网络地址");
    // The C library's wording, inside a longer text, any case.
    row("strerror in use", "listen on 0.0.0.0:1687: Address already in use", "端口已被其他程序占用");
    row("strerror unreach", "connect: No route to host", "网络不通，无法到达服务器");
    row("lookup", "Name or service not known", "找不到该服务器地址");
    row("upper case", "CONNECTION REFUSED", "服务器拒绝连接（该端口上没有服务在运行）");
    // Texts it does not know stay as they are (Chinese ones included).
    row("unknown", "Something else entirely", "Something else entirely");
    row("chinese", "要启用的地址已经被使用", "要启用的地址已经被使用");
    row("empty", "", "");
}

void NetErrorTextTest::textsOfThePlatform()
{
    QFETCH(QString, original);
    QFETCH(QString, shown);
    QCOMPARE(NetErrorText::ForText(original), shown);
}

void NetErrorTextTest::everyErrorHasAChineseReason()
{
    for (int e = QAbstractSocket::UnknownSocketError; e <= QAbstractSocket::OperationError; ++e) {
        const QString text = NetErrorText::ForSocketError(QAbstractSocket::SocketError(e));
        QVERIFY2(!text.isEmpty() && text.front().unicode() > 0x2e80, qPrintable(text));
    }
}

void NetErrorTextTest::refusedConnectionReadsChinese()
{
    // A port nobody listens on: the reason is Chinese, the socket's own text kept for the log.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    RemoteConnection connection;
    QString error;
    QVERIFY(!connection.open(QStringLiteral("127.0.0.1"), port, QStringLiteral("x"), 3000, error));
    QCOMPARE(error, QStringLiteral("服务器拒绝连接（该端口上没有服务在运行）"));
    QCOMPARE(connection.errorDetail(), QStringLiteral("Connection refused"));
}

QTEST_MAIN(NetErrorTextTest)
#include "NetErrorTextTest.moc"
