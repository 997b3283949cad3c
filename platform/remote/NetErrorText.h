#pragma once

#include <QAbstractSocket>
#include <QString>

// Chinese reasons for the network errors users meet. The platform's own
// wording (English) is what belongs in the log; a person reads these.
namespace NetErrorText {

// The reason for a socket error.
QString ForSocketError(QAbstractSocket::SocketError error);
// The reason for an error text of the socket layer or the system (Qt's or the
// C library's English wording, also inside a longer text); a text it does not
// recognise comes back unchanged.
QString ForText(const QString &text);

} // namespace NetErrorText
