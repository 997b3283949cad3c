#include "platform/ui/ScriptedPrompter.h"

void ScriptedPrompter::answerYesNo(bool yes)
{
    QMutexLocker lock(&m_mutex);
    m_answers.append({Kind::YesNo, yes, QString()});
}

void ScriptedPrompter::answerInput(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_answers.append({Kind::InputText, true, text});
}

void ScriptedPrompter::cancelInput()
{
    QMutexLocker lock(&m_mutex);
    m_answers.append({Kind::InputText, false, QString()});
}

void ScriptedPrompter::hint(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append({Kind::Hint, text, {}, {}, 0});
}

bool ScriptedPrompter::yesNo(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append({Kind::YesNo, text, {}, {}, 0});
    Answer answer;
    if (!takeAnswer(Kind::YesNo, text, answer))
        return false;
    return answer.accept;
}

void ScriptedPrompter::error(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append({Kind::Error, text, {}, {}, 0});
}

bool ScriptedPrompter::inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append({Kind::InputText, prompt, text, passwordChar, maxLength});
    Answer answer;
    if (!takeAnswer(Kind::InputText, prompt, answer) || !answer.accept)
        return false;
    text = answer.text;
    return true;
}

bool ScriptedPrompter::takeAnswer(Kind kind, const QString &text, Answer &answer)
{
    if (m_answers.isEmpty()) {
        m_calls.append({Kind::Unexpected,
                        QStringLiteral("%1 \"%2\" found no queued answer").arg(kindName(kind), text),
                        {},
                        {},
                        0});
        return false;
    }
    if (m_answers.first().kind != kind) {
        m_calls.append({Kind::Unexpected,
                        QStringLiteral("%1 \"%2\" found a queued %3 answer")
                            .arg(kindName(kind), text, kindName(m_answers.first().kind)),
                        {},
                        {},
                        0});
        return false;
    }
    answer = m_answers.takeFirst();
    return true;
}

QList<ScriptedPrompter::Call> ScriptedPrompter::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList ScriptedPrompter::texts(Kind kind) const
{
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const Call &call : m_calls) {
        if (call.kind == kind)
            result.append(call.text);
    }
    return result;
}

int ScriptedPrompter::count(Kind kind) const
{
    return int(texts(kind).size());
}

int ScriptedPrompter::pendingAnswers() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_answers.size());
}

QString ScriptedPrompter::describe() const
{
    QMutexLocker lock(&m_mutex);
    QStringList lines;
    for (const Call &call : m_calls)
        lines.append(QStringLiteral("%1: %2").arg(kindName(call.kind), call.text));
    if (!m_answers.isEmpty())
        lines.append(QStringLiteral("(%1 queued answers left)").arg(m_answers.size()));
    return lines.join(QLatin1Char('\n'));
}

void ScriptedPrompter::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
    m_answers.clear();
}

QString ScriptedPrompter::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Hint:
        return QStringLiteral("hint");
    case Kind::YesNo:
        return QStringLiteral("yesNo");
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::InputText:
        return QStringLiteral("inputText");
    case Kind::Unexpected:
        return QStringLiteral("unexpected");
    }
    return QString();
}
