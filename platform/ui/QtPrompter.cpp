#include "platform/ui/QtPrompter.h"

#include "platform/ui/ConsolePrompter.h"
#include "platform/ui/InputTextDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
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

} // namespace

void QtPrompter::PrepareBox(QMessageBox &box)
{
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setTextFormat(Qt::PlainText);
    // Chinese texts whatever catalogues are installed; Alt-Y / Alt-N answer a question.
    const struct {
        QMessageBox::StandardButton button;
        const char *text;
    } captions[] = {{QMessageBox::Ok, "确定"},
                    {QMessageBox::Yes, "是(&Y)"},
                    {QMessageBox::No, "否(&N)"},
                    {QMessageBox::Cancel, "取消"}};
    for (const auto &c : captions) {
        if (QAbstractButton *button = box.button(c.button))
            button->setText(QString::fromUtf8(c.text));
    }
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QFontMetrics metrics(box.font());
    // Room for the caption in the title bar, however short the text.
    int width = MinimumBoxWidth;
    // A text a little wider than the box's own wrapping limit would leave a
    // character or two alone on a second line: let such a text have one line.
    const QStringList lines = box.text().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        width = qMax(width, qMin(metrics.horizontalAdvance(line) + 4 * metrics.height(), MaximumLineWidth));
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

namespace {

int showBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    QtPrompter::PrepareBox(box);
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
