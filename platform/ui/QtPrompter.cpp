#include "platform/ui/QtPrompter.h"

#include "platform/ui/ConsolePrompter.h"
#include "platform/ui/InputTextDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

const QString HintCaption = QStringLiteral("友情提示：");
const QString ErrorCaption = QStringLiteral("软件出错：");

bool onGuiThread()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

ConsolePrompter &fallback()
{
    static ConsolePrompter prompter;
    return prompter;
}

int showBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

// Shows a box from a non-GUI thread without blocking it; falls back to stderr
// when there is no GUI application at all.
void postBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        if (icon == QMessageBox::Critical)
            fallback().error(text);
        else
            fallback().hint(text);
        return;
    }
    QMetaObject::invokeMethod(
        app, [icon, caption, text] { showBox(icon, caption, text, QMessageBox::Ok); }, Qt::QueuedConnection);
}

} // namespace

void QtPrompter::hint(const QString &text)
{
    if (!onGuiThread()) {
        postBox(QMessageBox::NoIcon, HintCaption, text);
        return;
    }
    showBox(QMessageBox::NoIcon, HintCaption, text, QMessageBox::Ok);
}

bool QtPrompter::yesNo(const QString &text)
{
    if (!onGuiThread())
        return fallback().yesNo(text);
    return showBox(QMessageBox::Question, HintCaption, text, QMessageBox::Yes | QMessageBox::No) !=
           QMessageBox::No;
}

void QtPrompter::error(const QString &text)
{
    if (!onGuiThread()) {
        postBox(QMessageBox::Critical, ErrorCaption, text);
        return;
    }
    showBox(QMessageBox::Critical, ErrorCaption, text, QMessageBox::Ok);
}

bool QtPrompter::inputText(const QString &prompt, QString &text, QChar passwordChar, int maxLength)
{
    if (!onGuiThread())
        return fallback().inputText(prompt, text, passwordChar, maxLength);
    InputTextDialog dialog(prompt, text, passwordChar, maxLength, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.text();
    return true;
}
