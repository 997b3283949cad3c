#include "platform/ui/InputTextDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

InputTextDialog::InputTextDialog(const QString &prompt, const QString &text, QChar passwordChar,
                                 int maxLength, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_label(new QLabel(prompt, this)), m_edit(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("确定"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("友情提示"));
    m_label->setObjectName(QStringLiteral("prompt"));
    m_edit->setObjectName(QStringLiteral("edit"));
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel->setObjectName(QStringLiteral("cancel"));

    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextFormat(Qt::PlainText);

    if (!passwordChar.isNull()) {
        m_edit->setEchoMode(QLineEdit::Password);
        // The style's own mask character would hide which one the caller asked for.
        m_edit->setStyleSheet(
            QStringLiteral("QLineEdit { lineedit-password-character: %1 }").arg(passwordChar.unicode()));
    }
    if (maxLength > 0)
        m_edit->setMaxLength(maxLength);
    m_edit->setText(text);
    m_edit->selectAll();

    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    layOut();
    m_edit->setFocus();
}

QString InputTextDialog::text() const
{
    return m_edit->text();
}

void InputTextDialog::layOut()
{
    const int labelHeight = qMax(m_label->heightForWidth(ContentWidth), m_label->fontMetrics().height());
    m_label->setGeometry(Margin, Margin, ContentWidth, labelHeight);

    const int editTop = Margin + labelHeight + 10;
    m_edit->setGeometry(Margin, editTop, ContentWidth, m_edit->sizeHint().height());

    const int buttonTop = editTop + m_edit->height() + 15;
    m_ok->setGeometry(60, buttonTop, ButtonWidth, ButtonHeight);
    m_cancel->setGeometry(160, buttonTop, ButtonWidth, ButtonHeight);

    setFixedSize(ClientWidth, buttonTop + ButtonHeight + Margin);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
