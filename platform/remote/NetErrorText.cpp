#include "platform/remote/NetErrorText.h"

namespace {

struct TextReason {
    const char *phrase; // as Qt or strerror() words it, compared without regard to case
    QAbstractSocket::SocketError error;
};

// Longer phrases first: "Connection timed out" must not be read as a plain timeout.
const TextReason Phrases[] = {
    {"address is already in use", QAbstractSocket::AddressInUseError},
    {"address already in use", QAbstractSocket::AddressInUseError},
    {"address is protected", QAbstractSocket::SocketAccessError},
    {"address is not available", QAbstractSocket::SocketAddressNotAvailableError},
    {"address not available", QAbstractSocket::SocketAddressNotAvailableError},
    {"cannot assign requested address", QAbstractSocket::SocketAddressNotAvailableError},
    {"connection refused", QAbstractSocket::ConnectionRefusedError},
    {"remote host closed", QAbstractSocket::RemoteHostClosedError},
    {"connection reset", QAbstractSocket::RemoteHostClosedError},
    {"host not found", QAbstractSocket::HostNotFoundError},
    {"name or service not known", QAbstractSocket::HostNotFoundError},
    {"temporary failure in name resolution", QAbstractSocket::HostNotFoundError},
    {"network unreachable", QAbstractSocket::NetworkError},
    {"network is unreachable", QAbstractSocket::NetworkError},
    {"host unreachable", QAbstractSocket::NetworkError},
    {"no route to host", QAbstractSocket::NetworkError},
    {"connection timed out", QAbstractSocket::SocketTimeoutError},
    {"operation timed out", QAbstractSocket::SocketTimeoutError},
    {"permission denied", QAbstractSocket::SocketAccessError},
    {"too many open files", QAbstractSocket::SocketResourceError},
    {"out of resources", QAbstractSocket::SocketResourceError},
    {"unsupported socket operation", QAbstractSocket::UnsupportedSocketOperationError},
    {"protocol type not supported", QAbstractSocket::UnsupportedSocketOperationError},
};

} // namespace

namespace NetErrorText {

QString ForSocketError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("服务器拒绝连接（该端口上没有服务在运行）");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("服务器关闭了连接");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到该服务器地址");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("没有使用该网络地址或端口的权限");
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("系统网络资源不足");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接超时，服务器没有响应");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络不通，无法到达服务器");
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("端口已被其他程序占用");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral("本机没有该网络地址");
    case QAbstractSocket::UnsupportedSocketOperationError:
        return QStringLiteral("系统不支持该网络操作");
    case QAbstractSocket::DatagramTooLargeError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::UnfinishedSocketOperationError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::OperationError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::UnknownSocketError:
        break;
    }
    return QStringLiteral("网络错误");
}

QString ForText(const QString &text)
{
    for (const TextReason &p : Phrases) {
        if (text.contains(QLatin1String(p.phrase), Qt::CaseInsensitive))
            return ForSocketError(p.error);
    }
    return text;
}

} // namespace NetErrorText
