#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failed database call. The message is Firebird's complete formatted status
// text (all lines), so callers can look for constraint names or "PRIMARY or
// UNIQUE KEY" in it; our own failures (closed attachment, bad parameters) use
// the same type with code 0.
class FbError : public std::exception {
public:
    explicit FbError(const QString &message, long code = 0);

    const QString &message() const { return m_message; }
    // First Firebird error code of the status vector (isc_... value), 0 for our own errors.
    long code() const { return m_code; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    long m_code = 0;
};
