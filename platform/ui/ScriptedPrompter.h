#pragma once

#include "platform/ui/Prompter.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Prompter for tests: records every box and answers questions from a queue
// filled beforehand, in order. A question that finds no fitting answer is
// answered No / cancelled and leaves an Unexpected entry, so a test can fail
// with the whole conversation:
//   QVERIFY2(prompter.unexpected().isEmpty(), qPrintable(prompter.describe()));
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Hint, YesNo, Error, InputText, Unexpected };

    struct Call {
        Kind kind = Kind::Hint;
        QString text;        // box text, input prompt, or what was unexpected
        QString initialText; // InputText only
        QChar passwordChar;  // InputText only
        int maxLength = 0;   // InputText only
    };

    // Queued answers, taken in order by yesNo() and inputText().
    void answerYesNo(bool yes);
    void answerYes() { answerYesNo(true); }
    void answerNo() { answerYesNo(false); }
    void answerInput(const QString &text); // confirms with `text`
    void cancelInput();

    void hint(const QString &text) override;
    bool yesNo(const QString &text) override;
    void error(const QString &text) override;
    bool inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength) override;

    QList<Call> calls() const;
    // Texts of the calls of one kind, in order.
    QStringList texts(Kind kind) const;
    int count(Kind kind) const;
    // Texts of the Unexpected entries; empty when everything went as scripted.
    QStringList unexpected() const { return texts(Kind::Unexpected); }
    // Answers queued but not asked for.
    int pendingAnswers() const;
    // Every call as "kind: text" lines, for failure messages.
    QString describe() const;
    // Forgets calls and queued answers.
    void clear();

    static QString kindName(Kind kind);

private:
    struct Answer {
        Kind kind;
        bool accept;
        QString text;
    };

    // Takes the next answer when it is of `kind`; records Unexpected otherwise.
    bool takeAnswer(Kind kind, const QString &text, Answer &answer);

    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QList<Answer> m_answers;
};
