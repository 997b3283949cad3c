#pragma once

#include "platform/ui/Prompter.h"

// Message boxes and the input dialog on screen. Boxes stay on top of every
// window. A box asked for from another thread is shown by the GUI thread
// without making the caller wait; a question from another thread cannot be
// answered there and gets No / cancel (with a line on stderr).
class QtPrompter : public Prompter {
public:
    void hint(const QString &text) override;
    bool yesNo(const QString &text) override;
    void error(const QString &text) override;
    bool inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength) override;
};
