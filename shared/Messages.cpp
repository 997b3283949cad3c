#include "shared/Messages.h"

#include "platform/ui/Prompter.h"
#include "shared/Log.h"

void MsgHint(const QString &text)
{
    Prompter::current().hint(text);
}

bool MsgYesNo(const QString &text)
{
    return Prompter::current().yesNo(text);
}

void MsgErrorLog(const QString &message, const QString &detail, const QString &logFile, qint64 errNo)
{
    Prompter::current().error(message + QStringLiteral("错误号为：") + QString::number(errNo));
    WriteLog(detail, logFile, errNo);
}

bool InputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength)
{
    return Prompter::current().inputText(prompt, text, passwordChar, maxLength);
}
