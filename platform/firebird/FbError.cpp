#include "platform/firebird/FbError.h"

FbError::FbError(const QString &message, long code)
    : m_message(message), m_utf8(message.toUtf8()), m_code(code)
{
}

#include "platform/firebird/FbApi.h"

FbError fbErrorFrom(const Firebird::IStatus *status)
{
    // formatStatus takes a non-const status; it only reads it.
    auto *writable = const_cast<Firebird::IStatus *>(status);
    QByteArray buffer(8192, '\0');
    const unsigned length = FbEnvironment::util()->formatStatus(buffer.data(), buffer.size(), writable);
    buffer.truncate(qMin<int>(length, buffer.size()));
    const intptr_t *errors = writable->getErrors();
    const long code = (errors[0] == isc_arg_gds) ? long(errors[1]) : 0;
    return FbError(QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), buffer.size())), code);
}
