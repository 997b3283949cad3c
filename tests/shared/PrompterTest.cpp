#include "platform/ui/ScriptedPrompter.h"
#include "shared/Messages.h"

#include <QTest>

using Kind = ScriptedPrompter::Kind;

class PrompterTest : public QObject {
    Q_OBJECT
private slots:
    void recordsEveryCallInOrder();
    void answersFromTheQueueInOrder();
    void inputCallSeesTheCallersArguments();
    void emptyQueueIsUnexpected();
    void wrongKindIsUnexpectedAndKeepsTheAnswer();
    void clearForgetsEverything();
    void scopedInstallRestoresThePrevious();
    void defaultPrompterDeclines();
};

void PrompterTest::recordsEveryCallInOrder()
{
    ScriptedPrompter p;
    p.answerYes();
    p.hint(QStringLiteral("提示"));
    p.error(QStringLiteral("出错"));
    p.yesNo(QStringLiteral("问题"));

    const QList<ScriptedPrompter::Call> calls = p.calls();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(0).kind, Kind::Hint);
    QCOMPARE(calls.at(1).kind, Kind::Error);
    QCOMPARE(calls.at(2).kind, Kind::YesNo);
    QCOMPARE(p.texts(Kind::Error), QStringList{QStringLiteral("出错")});
    QCOMPARE(p.count(Kind::Hint), 1);
    QCOMPARE(p.describe(), QStringLiteral("hint: 提示\nerror: 出错\nyesNo: 问题"));
}

void PrompterTest::answersFromTheQueueInOrder()
{
    ScriptedPrompter p;
    p.answerYes();
    p.answerNo();
    p.answerInput(QStringLiteral("abc"));
    p.cancelInput();
    QCOMPARE(p.pendingAnswers(), 4);

    QCOMPARE(p.yesNo(QStringLiteral("1")), true);
    QCOMPARE(p.yesNo(QStringLiteral("2")), false);
    QString text = QStringLiteral("old");
    QCOMPARE(p.inputText(QStringLiteral("3"), text, QChar(), 0), true);
    QCOMPARE(text, QStringLiteral("abc"));
    QCOMPARE(p.inputText(QStringLiteral("4"), text, QChar(), 0), false);
    QCOMPARE(text, QStringLiteral("abc"));
    QCOMPARE(p.pendingAnswers(), 0);
    QVERIFY(p.unexpected().isEmpty());
}

void PrompterTest::inputCallSeesTheCallersArguments()
{
    ScriptedPrompter p;
    p.answerInput(QStringLiteral("secret"));
    QString text = QStringLiteral("initial");
    {
        ScopedPrompter scope(p);
        QVERIFY(InputText(QStringLiteral("先输入旧密码!"), text, QLatin1Char('*'), 8));
    }
    const ScriptedPrompter::Call call = p.calls().constLast();
    QCOMPARE(call.text, QStringLiteral("先输入旧密码!"));
    QCOMPARE(call.initialText, QStringLiteral("initial"));
    QCOMPARE(call.passwordChar, QLatin1Char('*'));
    QCOMPARE(call.maxLength, 8);
    QCOMPARE(text, QStringLiteral("secret"));
}

void PrompterTest::emptyQueueIsUnexpected()
{
    ScriptedPrompter p;
    QCOMPARE(p.yesNo(QStringLiteral("确定删除吗？")), false);
    QString text = QStringLiteral("keep");
    QCOMPARE(p.inputText(QStringLiteral("请输入："), text, QChar(), 0), false);
    QCOMPARE(text, QStringLiteral("keep"));

    const QStringList unexpected = p.unexpected();
    QCOMPARE(unexpected.size(), 2);
    QVERIFY(unexpected.at(0).contains(QStringLiteral("确定删除吗？")));
    QVERIFY(unexpected.at(1).contains(QStringLiteral("请输入：")));
    QVERIFY(p.describe().contains(QStringLiteral("unexpected: ")));
}

void PrompterTest::wrongKindIsUnexpectedAndKeepsTheAnswer()
{
    ScriptedPrompter p;
    p.answerInput(QStringLiteral("x"));
    QCOMPARE(p.yesNo(QStringLiteral("q")), false);
    QCOMPARE(p.unexpected().size(), 1);
    QCOMPARE(p.pendingAnswers(), 1);
    QString text;
    QVERIFY(p.inputText(QStringLiteral("p"), text, QChar(), 0));
    QCOMPARE(text, QStringLiteral("x"));
}

void PrompterTest::clearForgetsEverything()
{
    ScriptedPrompter p;
    p.answerYes();
    p.hint(QStringLiteral("h"));
    p.clear();
    QVERIFY(p.calls().isEmpty());
    QCOMPARE(p.pendingAnswers(), 0);
}

void PrompterTest::scopedInstallRestoresThePrevious()
{
    QCOMPARE(Prompter::installed(), nullptr);
    ScriptedPrompter outer;
    ScriptedPrompter inner;
    {
        ScopedPrompter a(outer);
        QCOMPARE(&Prompter::current(), &outer);
        {
            ScopedPrompter b(inner);
            MsgHint(QStringLiteral("inner"));
        }
        MsgHint(QStringLiteral("outer"));
    }
    QCOMPARE(Prompter::installed(), nullptr);
    QCOMPARE(inner.texts(Kind::Hint), QStringList{QStringLiteral("inner")});
    QCOMPARE(outer.texts(Kind::Hint), QStringList{QStringLiteral("outer")});
}

void PrompterTest::defaultPrompterDeclines()
{
    QCOMPARE(Prompter::installed(), nullptr);
    MsgHint(QStringLiteral("没有窗口时写到标准错误"));
    QCOMPARE(MsgYesNo(QStringLiteral("确定吗？")), false);
    QString text = QStringLiteral("unchanged");
    QCOMPARE(InputText(QStringLiteral("请输入："), text), false);
    QCOMPARE(text, QStringLiteral("unchanged"));
}

QTEST_APPLESS_MAIN(PrompterTest)
#include "PrompterTest.moc"
