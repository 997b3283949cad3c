#pragma once

#include "platform/remote/LoginThrottle.h"

#include <QString>

// Wrong operator names and passwords cost time per peer address of the remote call,
// as wrong connection passwords do. Calls from inside the process (no peer) are not
// throttled.
namespace OperatorThrottle {

// False, with the reason for the client, while the caller's address is locked out.
bool Allowed(QString &reason);
// A wrong name or password: recorded, then waits the delay before the refusal goes out.
void Failed();
void Succeeded();

LoginThrottle &Instance();

} // namespace OperatorThrottle
