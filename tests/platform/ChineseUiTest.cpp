// Qt's own texts in Chinese: the catalogues of the system or the built-in
// fallback, the buttons and width of the message boxes, the password mask.

#include "platform/ui/ChineseUi.h"
#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

// Calls `look` with the message box once it is up, then answers it with `answer`.
void whenBox(std::function<void(QMessageBox *)> look, QMessageBox::StandardButton answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, look, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        look(box);
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    });
    timer->start();
}

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

// What a user reads in the context menu of an edit box.
QStringList editMenu()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("abc"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    return menuTexts(menu.get());
}

void removeTranslators()
{
    for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace

class ChineseUiTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { removeTranslators(); }

    void systemCataloguesTranslateQt_data();
    void systemCataloguesTranslateQt();
    void messageBoxesHaveChineseButtons();
    void boxesAreWideEnoughForCaptionAndText();
    void passwordEditsShowStars();
};

void ChineseUiTest::systemCataloguesTranslateQt_data()
{
    QTest::addColumn<bool>("system");
    // Debian's qt6-translations-l10n, and a machine without it.
    QTest::newRow("qt6-translations-l10n") << true;
    QTest::newRow("fallback") << false;
}

void ChineseUiTest::systemCataloguesTranslateQt()
{
    QFETCH(bool, system);
    QTemporaryDir empty;
    const QString dir = system ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : empty.path();
    QCOMPARE(ChineseUi::InstallTranslations(*qApp, dir), system);

    const QStringList edit = editMenu();
    for (const char *text : {"撤消(&U)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"})
        QVERIFY2(edit.contains(QString::fromUtf8(text)), qPrintable(edit.join(u'|')));

    QMdiArea area;
    QMdiSubWindow *sub = area.addSubWindow(new QWidget);
    const QStringList system_ = menuTexts(sub->systemMenu());
    for (const char *text : {"恢复(&R)", "移动(&M)", "大小(&S)", "关闭(&C)"})
        QVERIFY2(system_.contains(QString::fromUtf8(text)), qPrintable(system_.join(u'|')));

    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
}

void ChineseUiTest::messageBoxesHaveChineseButtons()
{
    QVERIFY(ChineseUi::InstallTranslations(*qApp));
    QtPrompter prompter;
    QStringList buttons;
    whenBox(
        [&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
        },
        QMessageBox::No);
    QVERIFY(!prompter.yesNo(QStringLiteral("确定要退出本软件吗？")));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

    // Without any catalogue the boxes still speak Chinese.
    removeTranslators();
    whenBox([&](QMessageBox *box) { buttons = {box->button(QMessageBox::Ok)->text()}; }, QMessageBox::Ok);
    prompter.hint(QStringLiteral("创建成功！"));
    QCOMPARE(buttons, QStringList{QStringLiteral("确定")});
}

void ChineseUiTest::boxesAreWideEnoughForCaptionAndText()
{
    QtPrompter prompter;
    int width = 0;
    whenBox([&](QMessageBox *box) { width = box->width(); }, QMessageBox::Ok);
    prompter.hint(QStringLiteral("成功！"));
    // A two-character text still leaves the title bar room for "友情提示：".
    QVERIFY2(width >= QtPrompter::MinimumBoxWidth, qPrintable(QString::number(width)));

    // A text a little longer than the usual wrapping width stays on one line.
    const QString text = QStringLiteral(
        "连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！连接超时，服务器没有响应");
    int lines = 0;
    whenBox(
        [&](QMessageBox *box) {
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            lines = label ? label->height() / label->fontMetrics().lineSpacing() : 0;
        },
        QMessageBox::Ok);
    prompter.hint(text);
    QCOMPARE(lines, 1);
}

void ChineseUiTest::passwordEditsShowStars()
{
    QLineEdit edit;
    ChineseUi::SetPasswordChar(&edit);
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
    QCOMPARE(edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &edit), int('*'));
}

QTEST_MAIN(ChineseUiTest)
#include "ChineseUiTest.moc"
