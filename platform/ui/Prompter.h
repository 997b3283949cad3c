#pragma once

#include <QChar>
#include <QString>

// Every user-facing box goes through the installed prompter, so flows that ask
// the user something run unchanged in tests with a scripted prompter.
class Prompter {
public:
    virtual ~Prompter() = default;

    // Hint box: caption "友情提示：", one OK button.
    virtual void hint(const QString &text) = 0;
    // Yes/No box, caption "友情提示：". True unless the answer was No.
    virtual bool yesNo(const QString &text) = 0;
    // Error box, caption "软件出错：", error icon.
    virtual void error(const QString &text) = 0;
    // One-line input dialog. True and the typed text in `text` when confirmed.
    // passwordChar QChar() = plain echo; maxLength 0 = unlimited.
    virtual bool inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength) = 0;

    // The process-wide prompter. Programs install a QtPrompter (GUI) or keep the
    // default console prompter (stderr; answers No and cancels input); tests
    // install a ScriptedPrompter.
    static Prompter &current();
    // Installs `prompter` (not owned); nullptr restores the default.
    static void install(Prompter *prompter);
    // The installed prompter, nullptr while the default is in use.
    static Prompter *installed();
};

// Installs a prompter for the lifetime of a scope and puts the previous one back.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter &prompter);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter &) = delete;
    ScopedPrompter &operator=(const ScopedPrompter &) = delete;

private:
    Prompter *m_previous;
};
