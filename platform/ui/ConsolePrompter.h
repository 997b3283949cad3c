#pragma once

#include "platform/ui/Prompter.h"

#include <QMutex>

// Default prompter of programs without a window (headless server, tools): every
// box is written to stderr; questions are answered No and input is cancelled,
// so nothing waits for a person who is not there.
class ConsolePrompter : public Prompter {
public:
    void hint(const QString &text) override;
    bool yesNo(const QString &text) override;
    void error(const QString &text) override;
    bool inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength) override;

private:
    void writeBox(const QString &caption, const QString &text, const QString &answer);

    QMutex m_mutex;
};
