#pragma once

#include "platform/ui/Prompter.h"

class QMessageBox;

// Message boxes and the input dialog on screen. Boxes stay on top of every
// window. A box asked for from another thread is shown by the GUI thread
// without making the caller wait; a question from another thread cannot be
// answered there and gets No / cancel (with a line on stderr).
class QtPrompter : public Prompter {
public:
    // Narrowest box: its caption "友情提示：" stays whole in the title bar.
    static constexpr int MinimumBoxWidth = 260;
    // Widest single line before a text wraps.
    static constexpr int MaximumLineWidth = 900;

    // Chinese buttons, stays on top, plain text, a width that keeps caption and
    // text whole. Every box of the program goes through this.
    static void PrepareBox(QMessageBox &box);

    void hint(const QString &text) override;
    bool yesNo(const QString &text) override;
    void error(const QString &text) override;
    bool inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength) override;
};
