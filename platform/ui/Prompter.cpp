#include "platform/ui/Prompter.h"

#include "platform/ui/ConsolePrompter.h"

#include <atomic>
#include <cstdio>

namespace {

ConsolePrompter &defaultPrompter()
{
    static ConsolePrompter prompter;
    return prompter;
}

std::atomic<Prompter *> installedPrompter{nullptr};

} // namespace

Prompter &Prompter::current()
{
    Prompter *p = installedPrompter.load(std::memory_order_acquire);
    return p ? *p : defaultPrompter();
}

void Prompter::install(Prompter *prompter)
{
    installedPrompter.store(prompter, std::memory_order_release);
}

Prompter *Prompter::installed()
{
    return installedPrompter.load(std::memory_order_acquire);
}

ScopedPrompter::ScopedPrompter(Prompter &prompter) : m_previous(Prompter::installed())
{
    Prompter::install(&prompter);
}

ScopedPrompter::~ScopedPrompter()
{
    Prompter::install(m_previous);
}

void ConsolePrompter::hint(const QString &text)
{
    writeBox(QStringLiteral("友情提示："), text, QString());
}

bool ConsolePrompter::yesNo(const QString &text)
{
    writeBox(QStringLiteral("友情提示："), text, QStringLiteral("否"));
    return false;
}

void ConsolePrompter::error(const QString &text)
{
    writeBox(QStringLiteral("软件出错："), text, QString());
}

bool ConsolePrompter::inputText(const QString &prompt, QString &, QChar, int)
{
    writeBox(QStringLiteral("友情提示"), prompt, QStringLiteral("取消"));
    return false;
}

void ConsolePrompter::writeBox(const QString &caption, const QString &text, const QString &answer)
{
    QString box = QStringLiteral("[%1] %2\n").arg(caption, text);
    if (!answer.isEmpty())
        box += QStringLiteral("[%1] -> %2\n").arg(caption, answer);
    const QByteArray bytes = box.toUtf8();
    QMutexLocker lock(&m_mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
