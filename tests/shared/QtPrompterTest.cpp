#include "platform/ui/QtPrompter.h"
#include "platform/ui/InputTextDialog.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// Calls `drive` with the modal widget as soon as one is up. `drive` must close it.
void whenModal(std::function<void(QWidget *)> drive)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        drive(modal);
        if (modal->isVisible())
            modal->close();
    });
    timer->start();
}

struct DialogSeen {
    bool found = false;
    QString title;
    QSize client;
    QRect label, edit, ok, cancel;
    QString labelText, okText, cancelText, selected;
    bool wordWrap = false;
    bool okDefault = false;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int passwordChar = 0;
    int maxLength = 0;
};

DialogSeen look(QWidget *modal)
{
    DialogSeen seen;
    auto *dialog = qobject_cast<InputTextDialog *>(modal);
    if (!dialog)
        return seen;
    seen.found = true;
    seen.title = dialog->windowTitle();
    seen.client = dialog->size();
    seen.label = dialog->promptLabel()->geometry();
    seen.edit = dialog->edit()->geometry();
    seen.ok = dialog->okButton()->geometry();
    seen.cancel = dialog->cancelButton()->geometry();
    seen.labelText = dialog->promptLabel()->text();
    seen.wordWrap = dialog->promptLabel()->wordWrap();
    seen.okText = dialog->okButton()->text();
    seen.cancelText = dialog->cancelButton()->text();
    seen.okDefault = dialog->okButton()->isDefault();
    seen.selected = dialog->edit()->selectedText();
    seen.echo = dialog->edit()->echoMode();
    seen.passwordChar =
        dialog->edit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog->edit());
    seen.maxLength = dialog->edit()->maxLength();
    return seen;
}

struct BoxSeen {
    bool found = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool topmost = false;
    int buttons = 0;
};

BoxSeen lookAtBox(QWidget *modal)
{
    BoxSeen seen;
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return seen;
    seen.found = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    seen.buttons = int(box->buttons().size());
    return seen;
}

void clickBoxButton(QWidget *modal, QMessageBox::StandardButton which)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (QAbstractButton *button = box->button(which))
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

InputTextDialog *asDialog(QWidget *modal)
{
    return qobject_cast<InputTextDialog *>(modal);
}

} // namespace

class QtPrompterTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompter::install(&m_prompter); }
    void cleanup() { Prompter::install(nullptr); }

    void inputDialogLayout();
    void longPromptWrapsAndGrowsDown();
    void passwordCharAndMaxLength();
    void unlimitedLength();
    void cancelKeepsTheText();
    void escapeCancelsAndEnterConfirms();
    void hintBox();
    void yesNoBox();
    void errorBox();
    void boxFromAnotherThreadDoesNotWait();

private:
    QtPrompter m_prompter;
};

void QtPrompterTest::inputDialogLayout()
{
    DialogSeen seen;
    whenModal([&seen](QWidget *modal) {
        seen = look(modal);
        if (InputTextDialog *dialog = asDialog(modal)) {
            QTest::keyClicks(dialog->edit(), QStringLiteral("ShdMb2"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }
    });
    QString text = QStringLiteral("送货单");
    const bool confirmed = InputText(QStringLiteral("请输入新的模板名："), text);

    QVERIFY(seen.found);
    QVERIFY(confirmed);
    QCOMPARE(text, QStringLiteral("ShdMb2")); // typing replaced the selected initial text
    QCOMPARE(seen.title, QStringLiteral("友情提示"));
    QCOMPARE(seen.labelText, QStringLiteral("请输入新的模板名："));
    QVERIFY(seen.wordWrap);
    QCOMPARE(seen.client.width(), 300);
    QCOMPARE(seen.label.topLeft(), QPoint(20, 20));
    QVERIFY(seen.label.width() <= 260);
    QCOMPARE(seen.edit.left(), 20);
    QCOMPARE(seen.edit.top(), seen.label.top() + seen.label.height() + 10);
    QCOMPARE(seen.edit.width(), 260);
    const int buttonTop = seen.edit.top() + seen.edit.height() + 15;
    QCOMPARE(seen.ok, QRect(60, buttonTop, 80, 30));
    QCOMPARE(seen.cancel, QRect(160, buttonTop, 80, 30));
    QCOMPARE(seen.client.height(), buttonTop + 30 + 20);
    QCOMPARE(seen.okText, QStringLiteral("确定"));
    QCOMPARE(seen.cancelText, QStringLiteral("取消"));
    QVERIFY(seen.okDefault);
    QCOMPARE(seen.selected, QStringLiteral("送货单"));
    QCOMPARE(seen.echo, QLineEdit::Normal);
}

void QtPrompterTest::longPromptWrapsAndGrowsDown()
{
    DialogSeen shortSeen;
    DialogSeen longSeen;
    whenModal([&shortSeen](QWidget *modal) { shortSeen = look(modal); });
    QString text;
    QVERIFY(!InputText(QStringLiteral("短"), text));
    whenModal([&longSeen](QWidget *modal) { longSeen = look(modal); });
    QVERIFY(!InputText(QStringLiteral("很长的提示文字，").repeated(12), text));

    QVERIFY(shortSeen.found && longSeen.found);
    QCOMPARE(longSeen.client.width(), 300);
    QVERIFY(longSeen.label.width() <= 260);
    QVERIFY(longSeen.label.height() > 2 * shortSeen.label.height());
    QCOMPARE(longSeen.client.height() - shortSeen.client.height(),
             longSeen.label.height() - shortSeen.label.height());
}

void QtPrompterTest::passwordCharAndMaxLength()
{
    DialogSeen seen;
    whenModal([&seen](QWidget *modal) {
        seen = look(modal);
        if (InputTextDialog *dialog = asDialog(modal)) {
            QTest::keyClicks(dialog->edit(), QStringLiteral("123456789012345"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }
    });
    QString text;
    QVERIFY(InputText(QStringLiteral("先输入旧密码!"), text, QLatin1Char('*'), 10));
    QCOMPARE(seen.echo, QLineEdit::Password);
    QCOMPARE(seen.passwordChar, int('*'));
    QCOMPARE(seen.maxLength, 10);
    QCOMPARE(text, QStringLiteral("1234567890"));
}

void QtPrompterTest::unlimitedLength()
{
    const QString typed = QString(300, QLatin1Char('x'));
    whenModal([typed](QWidget *modal) {
        if (InputTextDialog *dialog = asDialog(modal)) {
            QTest::keyClicks(dialog->edit(), typed);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }
    });
    QString text;
    QVERIFY(InputText(QStringLiteral("请输入新的操作员名："), text, QChar(), 0));
    QCOMPARE(text, typed);
}

void QtPrompterTest::cancelKeepsTheText()
{
    whenModal([](QWidget *modal) {
        if (InputTextDialog *dialog = asDialog(modal)) {
            QTest::keyClicks(dialog->edit(), QStringLiteral("abc"));
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        }
    });
    QString text = QStringLiteral("原文");
    QVERIFY(!InputText(QStringLiteral("请输入："), text));
    QCOMPARE(text, QStringLiteral("原文"));
}

void QtPrompterTest::escapeCancelsAndEnterConfirms()
{
    whenModal([](QWidget *modal) {
        if (InputTextDialog *dialog = asDialog(modal))
            QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QString text = QStringLiteral("a");
    QVERIFY(!InputText(QStringLiteral("请输入："), text));

    whenModal([](QWidget *modal) {
        if (InputTextDialog *dialog = asDialog(modal)) {
            QTest::keyClicks(dialog->edit(), QStringLiteral("b"));
            QTest::keyClick(dialog->edit(), Qt::Key_Return);
        }
    });
    QVERIFY(InputText(QStringLiteral("请输入："), text));
    QCOMPARE(text, QStringLiteral("b"));
}

void QtPrompterTest::hintBox()
{
    BoxSeen seen;
    whenModal([&seen](QWidget *modal) {
        seen = lookAtBox(modal);
        clickBoxButton(modal, QMessageBox::Ok);
    });
    MsgHint(QStringLiteral("保存成功！"));
    QVERIFY(seen.found);
    QCOMPARE(seen.title, QStringLiteral("友情提示："));
    QCOMPARE(seen.text, QStringLiteral("保存成功！"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QVERIFY(seen.topmost);
    QCOMPARE(seen.buttons, 1);
}

void QtPrompterTest::yesNoBox()
{
    BoxSeen seen;
    whenModal([&seen](QWidget *modal) {
        seen = lookAtBox(modal);
        clickBoxButton(modal, QMessageBox::No);
    });
    QCOMPARE(MsgYesNo(QStringLiteral("确定删除吗？")), false);
    QVERIFY(seen.found);
    QCOMPARE(seen.title, QStringLiteral("友情提示："));
    QVERIFY(seen.topmost);
    QCOMPARE(seen.buttons, 2);

    whenModal([](QWidget *modal) { clickBoxButton(modal, QMessageBox::Yes); });
    QCOMPARE(MsgYesNo(QStringLiteral("确定删除吗？")), true);
}

void QtPrompterTest::errorBox()
{
    BoxSeen seen;
    whenModal([&seen](QWidget *modal) {
        seen = lookAtBox(modal);
        clickBoxButton(modal, QMessageBox::Ok);
    });
    m_prompter.error(QStringLiteral("取得模板列表失败！错误号为：201104140956"));
    QVERIFY(seen.found);
    QCOMPARE(seen.title, QStringLiteral("软件出错："));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QVERIFY(seen.topmost);
}

void QtPrompterTest::boxFromAnotherThreadDoesNotWait()
{
    bool answered = true;
    QThread *worker = QThread::create([&answered] {
        MsgHint(QStringLiteral("来自调用线程"));
        answered = MsgYesNo(QStringLiteral("无人回答"));
    });
    worker->start();
    QVERIFY(worker->wait(30000)); // returned although no box was closed yet
    delete worker;
    QCOMPARE(answered, false);

    BoxSeen seen;
    whenModal([&seen](QWidget *modal) {
        seen = lookAtBox(modal);
        clickBoxButton(modal, QMessageBox::Ok);
    });
    QTRY_VERIFY(seen.found);
    QCOMPARE(seen.text, QStringLiteral("来自调用线程"));
    QCOMPARE(seen.title, QStringLiteral("友情提示："));
}

QTEST_MAIN(QtPrompterTest)
#include "QtPrompterTest.moc"
