// The main window's tab strip: tabs made and freed by name, close buttons that
// follow their tabs, the "×" on the active tab only, colours and refusals.
#include "controls/MyPageControl.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// A shown strip with the given tabs, and a prompter that records every box.
struct Strip {
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
    TMyPageControl bar;

    explicit Strip(const QStringList &names = {})
    {
        for (const QString &name : names)
            bar.AddPage(name, QStringLiteral("窗口") + name);
        // Room for tabs added later too: nothing lays this strip out.
        bar.resize(700, 60);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
    }

    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < bar.count(); ++i)
            result << bar.PageName(i);
        return result;
    }

    // Indexes of the tabs whose close button can be seen.
    QList<int> shownButtons() const
    {
        QList<int> result;
        for (int i = 0; i < bar.count(); ++i) {
            if (bar.CloseButton(i)->isVisible())
                result << i;
        }
        return result;
    }

    int closeButtonCount() const
    {
        int result = 0;
        for (const QAbstractButton *button : bar.findChildren<QAbstractButton *>()) {
            if (button->objectName().startsWith(TMyPageControl::ButtonPrefix))
                ++result;
        }
        return result;
    }

    // Clicks the "×" of the tab named `name` as a user would: that tab first.
    void clickClose(const QString &name)
    {
        QVERIFY(bar.SetActivePage(name));
        QAbstractButton *button = bar.CloseButton(bar.PageIndex(name));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

QColor pixel(TMyPageControl &bar, const QPoint &at)
{
    return bar.grab().toImage().pixelColor(at * bar.devicePixelRatioF());
}

} // namespace

class MyPageControlTest : public QObject {
    Q_OBJECT

private slots:
    void pageAndButtonSettings();
    void freedTabTakesItsButton_data();
    void freedTabTakesItsButton();
    void onlyActiveTabShowsCross();
    void refusedNames_data();
    void refusedNames();
    void namesIgnoreCase();
    void freeWithoutSuchTab();
    void activePageChangedOncePerChange();
    void closeButtonTurnsRedUnderMouse();
    void tabColours();
};

void MyPageControlTest::pageAndButtonSettings()
{
    Strip strip;
    QSignalSpy clicks(&strip.bar, &TMyPageControl::BtnClick);
    QCOMPARE(strip.bar.AddPage(QStringLiteral("_FrmSonHuoDanGuanLi1"), QStringLiteral("送货单据管理")), 0);

    QCOMPARE(strip.bar.tabText(0), QStringLiteral("送货单据管理        "));
    QCOMPARE(strip.bar.tabToolTip(0), QStringLiteral("送货单据管理"));
    QCOMPARE(strip.bar.PageCaption(0), QStringLiteral("送货单据管理"));
    QCOMPARE(strip.bar.ActivePageName(), QStringLiteral("_FrmSonHuoDanGuanLi1"));

    // The main window finds the tab of a clicked button by the button's name.
    QAbstractButton *button =
        strip.bar.findChild<QAbstractButton *>(QStringLiteral("btn_FrmSonHuoDanGuanLi1"));
    QVERIFY(button);
    QCOMPARE(button, strip.bar.CloseButton(0));
    QCOMPARE(button->text(), QStringLiteral("×"));
    QCOMPARE(button->toolTip(), QStringLiteral("关闭"));
    QVERIFY(button->font().bold());
    QCOMPARE(button->font().pointSize(), strip.bar.font().pointSize() + 6);
    QCOMPARE(button->width(), button->height());
    QVERIFY(strip.bar.tabRect(0).contains(button->geometry()));

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toString(), QStringLiteral("_FrmSonHuoDanGuanLi1"));
    QCOMPARE(strip.prompter.calls().size(), 0);
}

void MyPageControlTest::freedTabTakesItsButton_data()
{
    QTest::addColumn<int>("freed");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("first") << 0 << QStringList{"B", "C"};
    QTest::newRow("middle") << 1 << QStringList{"A", "C"};
    QTest::newRow("last") << 2 << QStringList{"A", "B"};
}

void MyPageControlTest::freedTabTakesItsButton()
{
    QFETCH(int, freed);
    QFETCH(QStringList, left);
    Strip strip({"A", "B", "C"});
    const QString freedName = strip.bar.PageName(freed);
    QList<QPointer<QAbstractButton>> buttons;
    for (int i = 0; i < strip.bar.count(); ++i)
        buttons << strip.bar.CloseButton(i);

    // Wired as the main window wires it: a click frees the tab by name.
    QStringList closed;
    connect(&strip.bar, &TMyPageControl::BtnClick, &strip.bar, [&](const QString &name) {
        closed << name;
        strip.bar.FreePage(strip.bar.PageIndex(name));
    });

    strip.bar.FreePage(freed);
    QCOMPARE(strip.names(), left);
    QCOMPARE(strip.closeButtonCount(), 2);
    QVERIFY(!strip.bar.findChild<QAbstractButton *>(TMyPageControl::ButtonPrefix + freedName));
    for (int i = 0; i < strip.bar.count(); ++i)
        QCOMPARE(strip.bar.CloseButton(i)->objectName(), TMyPageControl::ButtonPrefix + left.at(i));

    // The button now at index 1 closes the tab now at index 1, then the other.
    strip.clickClose(left.at(1));
    QCOMPARE(strip.names(), QStringList{left.at(0)});
    strip.clickClose(left.at(0));
    QCOMPARE(closed, (QStringList{left.at(1), left.at(0)}));
    QCOMPARE(strip.bar.count(), 0);
    QCOMPARE(strip.closeButtonCount(), 0);

    // Buttons freed from their own click go once that click is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(std::all_of(buttons.begin(), buttons.end(), [](const auto &button) { return button.isNull(); }));
    QCOMPARE(strip.prompter.calls().size(), 0);
}

void MyPageControlTest::onlyActiveTabShowsCross()
{
    Strip strip({"A", "B", "C"});
    QCOMPARE(strip.bar.currentIndex(), 2);
    QCOMPARE(strip.shownButtons(), QList<int>{2});

    strip.bar.setCurrentIndex(0);
    QCOMPARE(strip.shownButtons(), QList<int>{0});

    // A click on a tab moves the "×" there.
    QTest::mouseClick(&strip.bar, Qt::LeftButton, {}, strip.bar.tabRect(1).topLeft() + QPoint(8, 8));
    QCOMPARE(strip.bar.currentIndex(), 1);
    QCOMPARE(strip.shownButtons(), QList<int>{1});
    QVERIFY(strip.bar.tabRect(1).contains(strip.bar.CloseButton(1)->geometry()));

    // Freeing the active tab leaves the "×" on the tab that becomes active.
    strip.bar.FreePage(1);
    QCOMPARE(strip.bar.ActivePageName(), QStringLiteral("C"));
    QCOMPARE(strip.shownButtons(), QList<int>{1});

    // Freeing a tab before the active one shifts the "×" with it.
    strip.bar.FreePage(0);
    QCOMPARE(strip.bar.ActivePageName(), QStringLiteral("C"));
    QCOMPARE(strip.shownButtons(), QList<int>{0});

    // A newly added tab takes the "×" from the one that was active.
    strip.bar.AddPage(QStringLiteral("D"), QStringLiteral("新窗口"));
    QCOMPARE(strip.shownButtons(), QList<int>{1});
}

void MyPageControlTest::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("leading digit") << QStringLiteral("1Frm");
    QTest::newRow("punctuation") << QStringLiteral("Frm-1");
    QTest::newRow("blank inside") << QStringLiteral("Frm 1");
    QTest::newRow("taken") << QStringLiteral("_Frm1");
    QTest::newRow("taken, other case") << QStringLiteral("_FRM1");
}

void MyPageControlTest::refusedNames()
{
    QFETCH(QString, name);
    Strip strip({"_Frm1", "_Frm2"});
    strip.bar.setCurrentIndex(0);
    QSignalSpy active(&strip.bar, &TMyPageControl::ActivePageChanged);

    QCOMPARE(strip.bar.AddPage(name, QStringLiteral("送货单据管理")), -1);

    QCOMPARE(strip.prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{"PageContrl添加标签失败！"});
    QCOMPARE(strip.names(), (QStringList{"_Frm1", "_Frm2"}));
    QCOMPARE(strip.closeButtonCount(), 2);
    QCOMPARE(strip.bar.currentIndex(), 0);
    QCOMPARE(active.count(), 0);
}

void MyPageControlTest::namesIgnoreCase()
{
    Strip strip({"_FrmA", "_FrmB"});
    QCOMPARE(strip.bar.PageIndex(QStringLiteral("_frmb")), 1);
    QCOMPARE(strip.bar.PageIndex(QStringLiteral("_FrmC")), -1);
    QCOMPARE(strip.bar.PageIndex(QString()), -1);
    QVERIFY(strip.bar.SetActivePage(QStringLiteral("_FRMA")));
    QCOMPARE(strip.bar.currentIndex(), 0);
    QVERIFY(!strip.bar.SetActivePage(QStringLiteral("_FrmC")));
    QCOMPARE(strip.bar.currentIndex(), 0);
}

void MyPageControlTest::freeWithoutSuchTab()
{
    Strip strip({"A", "B"});
    strip.bar.FreePage(5);
    strip.bar.FreePage(-1);

    const QStringList hints = strip.prompter.texts(ScriptedPrompter::Kind::Hint);
    QCOMPARE(hints.size(), 2);
    QVERIFY2(hints.at(0).startsWith(QStringLiteral("PageContrl5\n")), qPrintable(hints.at(0)));
    QVERIFY2(hints.at(1).startsWith(QStringLiteral("PageContrl-1\n")), qPrintable(hints.at(1)));
    QCOMPARE(strip.names(), (QStringList{"A", "B"}));
    QCOMPARE(strip.closeButtonCount(), 2);
}

void MyPageControlTest::activePageChangedOncePerChange()
{
    Strip strip;
    QSignalSpy active(&strip.bar, &TMyPageControl::ActivePageChanged);
    const auto taken = [&active] {
        QStringList names;
        for (const QList<QVariant> &args : std::as_const(active))
            names << args.at(0).toString();
        active.clear();
        return names;
    };

    // The first tab is announced with its name, not while it is half made.
    strip.bar.AddPage(QStringLiteral("A"), QStringLiteral("甲"));
    QCOMPARE(taken(), QStringList{"A"});
    strip.bar.AddPage(QStringLiteral("B"), QStringLiteral("乙"));
    strip.bar.AddPage(QStringLiteral("C"), QStringLiteral("丙"));
    QCOMPARE(taken(), (QStringList{"B", "C"}));

    // Freeing a tab before the active one renumbers it but changes nothing.
    strip.bar.FreePage(0);
    QCOMPARE(taken(), QStringList{});
    strip.bar.setCurrentIndex(0);
    QCOMPARE(taken(), QStringList{"B"});
    strip.bar.FreePage(0);
    QCOMPARE(taken(), QStringList{"C"});
    strip.bar.FreePage(0);
    QCOMPARE(taken(), QStringList{QString()});
}

void MyPageControlTest::closeButtonTurnsRedUnderMouse()
{
    Strip strip({"A"});
    QAbstractButton *button = strip.bar.CloseButton(0);
    const QColor rest = TMyPageControl::ButtonRestColor();
    QVERIFY(rest != TMyPageControl::ButtonHoverColor());
    QCOMPARE(button->palette().color(QPalette::ButtonText), rest);

    QEnterEvent enter(QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), button->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(button, &enter);
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::red));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QCOMPARE(button->palette().color(QPalette::ButtonText), rest);
}

void MyPageControlTest::tabColours()
{
    Strip strip;
    QCOMPARE(strip.bar.ActivePageColor(), strip.bar.palette().color(QPalette::Light));
    QCOMPARE(strip.bar.DeActivePageColor(), strip.bar.palette().color(QPalette::Button));

    strip.bar.AddPage(QStringLiteral("A"), QStringLiteral("送货单据管理"));
    strip.bar.AddPage(QStringLiteral("B"), QStringLiteral("送货单据对账"));
    strip.bar.setActivePageColor(Qt::yellow);
    strip.bar.setDeActivePageColor(QColor(0x33, 0x66, 0x99));

    // Sample just inside the lower left corner of each tab, clear of caption and border.
    const auto corner = [&strip](int index) { return strip.bar.tabRect(index).bottomLeft() + QPoint(3, -3); };
    QCOMPARE(pixel(strip.bar, corner(1)), QColor(Qt::yellow));
    QCOMPARE(pixel(strip.bar, corner(0)), QColor(0x33, 0x66, 0x99));

    strip.bar.setCurrentIndex(0);
    QCOMPARE(pixel(strip.bar, corner(0)), QColor(Qt::yellow));
    QCOMPARE(pixel(strip.bar, corner(1)), QColor(0x33, 0x66, 0x99));
}

QTEST_MAIN(MyPageControlTest)
#include "MyPageControlTest.moc"
