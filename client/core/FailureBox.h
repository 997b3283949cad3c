#pragma once

#include "platform/remote/Result.h"

// The window edge of the error convention: a failure with a log number becomes
// the error box (which also logs it), any other failure with a text a hint.
void ShowFailure(const Failure &failure);
// Prefixes the failure's text, e.g. "保存失败！" before the server's reason.
void ShowFailure(const QString &prefix, const Failure &failure);
