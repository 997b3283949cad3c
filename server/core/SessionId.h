#pragma once

#include <QDateTime>
#include <QString>

// Session IDs are the only thing that ties a poll, a write or a logout to its
// session, so they must not be guessable from the login moment: the login time
// ("yymmddhhnnsszzz", kept for the log and for people) followed by 128 bits from the
// system's cryptographic random source, in lower-case hexadecimal.
namespace SessionId {

constexpr int RandomHexDigits = 32;

QString New(const QDateTime &loginTime);

} // namespace SessionId
