#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// The standard boxes of both programs; they go through Prompter::current().

// Hint box, caption "友情提示：", one OK button.
void MsgHint(const QString &text);
// Yes/No box; anything but No counts as yes.
bool MsgYesNo(const QString &text);
// Error box (caption "软件出错：") showing `message` with the error number, then
// the detail goes to the error log.
void MsgErrorLog(const QString &message, const QString &detail, const QString &logFile, qint64 errNo);
// One-line input dialog. True and the typed text in `text` when confirmed.
// passwordChar QChar() = visible characters; maxLength 0 = unlimited.
bool InputText(const QString &prompt, QString &text, QChar passwordChar = QChar(), int maxLength = 0);
