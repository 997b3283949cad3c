#include "shared/LogText.h"

#include <QRegularExpression>

namespace {

// Enough look-ahead past the cut that a secret straddling it is still masked whole.
constexpr int MaskMargin = 256;

bool needsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029 || c == u'\\';
}

} // namespace

QString LogText::MaskSecrets(const QString &text)
{
    // mm = 'x''y' (password digests of operators), with any spacing and letter case.
    static const QRegularExpression assignment(QStringLiteral("\\b(mm\\s*=\\s*)'(?:[^']|'')*'"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A digest as a literal anywhere else (insert into czy ... values (…, '<digest>', …)).
    static const QRegularExpression digest(QStringLiteral("'[0-9a-fA-F]{32}'"));
    QString masked = text;
    masked.replace(assignment, QStringLiteral("\\1'***'"));
    masked.replace(digest, QStringLiteral("'***'"));
    return masked;
}

QString LogText::EscapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!needsEscape(c)) {
            out.append(ch);
            continue;
        }
        switch (c) {
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        case u'\\':
            out.append(QLatin1String("\\\\"));
            break;
        default:
            if (c < 0x100)
                out.append(QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0')));
            else
                out.append(QStringLiteral("\\u{%1}").arg(unsigned(c), 4, 16, QLatin1Char('0')));
        }
    }
    return out;
}

QString LogText::Safe(const QString &detail)
{
    const bool longer = detail.size() > MaxChars;
    QString text = EscapeControls(MaskSecrets(longer ? detail.left(MaxChars + MaskMargin) : detail));
    if (!longer && text.size() <= MaxChars)
        return text;
    text.truncate(MaxChars);
    // Never leave half a surrogate pair at the cut.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text + QStringLiteral("…（已截断，原文共 %1 字符）").arg(detail.size());
}
