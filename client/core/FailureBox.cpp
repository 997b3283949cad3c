#include "client/core/FailureBox.h"

#include "client/core/ClientGlobals.h"
#include "shared/Messages.h"

void ShowFailure(const Failure &failure)
{
    ShowFailure(QString(), failure);
}

void ShowFailure(const QString &prefix, const Failure &failure)
{
    const QString text = prefix + failure.text;
    if (failure.number != 0)
        MsgErrorLog(text, failure.detail.isEmpty() ? failure.text : failure.detail, AppInfo.LogFile,
                    failure.number);
    else if (!text.isEmpty())
        MsgHint(text);
}
