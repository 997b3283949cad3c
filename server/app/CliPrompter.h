#pragma once

#include "platform/ui/Prompter.h"

#include <QMutex>

// Prompter of the administration commands: boxes go to stderr; answers are read
// line by line from stdin (without echo for passwords when it is a terminal).
// With `assumeYes`, questions are answered Yes without reading.
class CliPrompter : public Prompter {
public:
    explicit CliPrompter(bool assumeYes) : m_assumeYes(assumeYes) {}

    void hint(const QString &text) override;
    bool yesNo(const QString &text) override;
    void error(const QString &text) override;
    bool inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength) override;

private:
    bool m_assumeYes;
    QMutex m_mutex;
};
