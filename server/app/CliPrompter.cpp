#include "server/app/CliPrompter.h"

#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

void writeErr(const QString &text)
{
    QTextStream err(stderr);
    err << text << Qt::endl;
}

// One line from stdin; false at end of input.
bool readLine(QString &line, bool hidden)
{
    termios saved{};
    const bool tty = hidden && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string raw;
    const bool ok = bool(std::getline(std::cin, raw));
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        writeErr(QString());
    }
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    line = QString::fromStdString(raw);
    return ok;
}

} // namespace

void CliPrompter::hint(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    writeErr(text);
}

void CliPrompter::error(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    writeErr(text);
}

bool CliPrompter::yesNo(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    if (m_assumeYes) {
        writeErr(text + QStringLiteral(" [y/N] y"));
        return true;
    }
    QTextStream(stderr) << text << " [y/N] " << Qt::flush;
    QString answer;
    if (!readLine(answer, false))
        return false;
    answer = answer.trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

bool CliPrompter::inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength)
{
    QMutexLocker lock(&m_mutex);
    QTextStream(stderr) << prompt << ' ' << Qt::flush;
    QString answer;
    if (!readLine(answer, !passwordChar.isNull())) {
        writeErr(QString());
        return false;
    }
    if (maxLength > 0)
        answer.truncate(maxLength);
    text = answer;
    return true;
}
