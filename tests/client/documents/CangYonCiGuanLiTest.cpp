// The word-list window: the editing steps on their own, and the window against
// the real service (load, reorder, save in one transaction, the close question).

#include "client/documents/CangYonCiGuanLi.h"
#include "client/core/ClientSession.h"
#include "shared/DefaultColInfos.h"
#include "shared/SqlText.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QLabel>
#include <QTest>

namespace {
constexpr int WaitMs = 10000;
using Kind = ScriptedPrompter::Kind;
const QString SaveQuestion = QStringLiteral("此操作视当前数据量大小, 可能会费时较久，请耐心等待!");
} // namespace

class CangYonCiGuanLiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editingSteps();
    void reorderAndSave();
    void emptiedListSavesOnlyTheDelete();
    void closingWithChangesAsks();
    void failingSaveLeavesTheListAsItWas();

private:
    std::unique_ptr<TFrmCangYonCiGuanLi> open(const QString &table, TLbzdSetProcedure columns);
    void seed(const QString &table, const QStringList &words);
    QStringList stored(const QString &table);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<TClientSession> m_session;
};

void CangYonCiGuanLiTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a")}));
}

void CangYonCiGuanLiTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_session = std::make_unique<TClientSession>();
    const auto login =
        ConnectAndLogin(m_session->dm, m_server, QStringLiteral("a"), QStringLiteral("管理员"));
    QVERIFY2(login.ok(), qPrintable(login.error()));
}

void CangYonCiGuanLiTest::cleanup()
{
    if (m_session)
        m_session->dm.CloseDm();
    m_session.reset();
    m_scope.reset();
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
}

std::unique_ptr<TFrmCangYonCiGuanLi> CangYonCiGuanLiTest::open(const QString &table,
                                                               TLbzdSetProcedure columns)
{
    auto w = std::make_unique<TFrmCangYonCiGuanLi>();
    w->setWindowTitle(QStringLiteral("测试管理"));
    w->fTbName = table;
    w->fFieldName = table;
    w->fsql = QStringLiteral("select xh, %1 from %1 order by xh asc").arg(table);
    columns(w->Lbzd);
    w->fIsShowModal = true;
    w->ChuShiZhi();
    w->show();
    return w;
}

void CangYonCiGuanLiTest::seed(const QString &table, const QStringList &words)
{
    TCangYonCiLieBiao list;
    list.Words = words;
    const auto done = Dm1->dmExcSql(list.SaveSql(table, table), {}, TCommandInfo(), 10);
    QVERIFY2(done.ok(), qPrintable(done.error()));
}

QStringList CangYonCiGuanLiTest::stored(const QString &table)
{
    const auto answer = Dm1->dmGetSj2({QStringLiteral("select xh, %1 from %1 order by xh").arg(table)}, 2);
    QStringList words;
    if (!answer)
        return {answer.error()};
    int expected = 1;
    for (const QVariantList &row : answer->value(0).rows) {
        if (row.value(0).toInt() != expected++)
            words << QStringLiteral("bad xh");
        words << row.value(1).toString();
    }
    return words;
}

void CangYonCiGuanLiTest::editingSteps()
{
    TCangYonCiLieBiao list;
    QVERIFY(!list.Add(QStringLiteral("   ")));
    QVERIFY(list.Add(QStringLiteral(" 甲 ")));
    QVERIFY(list.Add(QStringLiteral("乙")));
    QVERIFY(list.Add(QStringLiteral("丙's")));
    QCOMPARE(list.Words, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙's")}));
    QVERIFY(!list.MoveUp(0));
    QVERIFY(!list.MoveDown(2));
    QVERIFY(!list.MoveUp(-1));
    QCOMPARE(list.Words.size(), 3);
    QVERIFY(list.MoveUp(2));
    QCOMPARE(list.SaveSql(QStringLiteral("spmc"), QStringLiteral("spmc")),
             (QStringList{QStringLiteral("delete from spmc"),
                          QStringLiteral("insert into spmc(xh, spmc) values (1,'甲')"),
                          QStringLiteral("insert into spmc(xh, spmc) values (2,'丙''s')"),
                          QStringLiteral("insert into spmc(xh, spmc) values (3,'乙')")}));
    QVERIFY(list.MoveDown(0));
    QCOMPARE(list.Words.first(), QStringLiteral("丙's"));
    QVERIFY(list.Remove(1));
    QVERIFY(!list.Remove(5));
    QCOMPARE(list.Words, (QStringList{QStringLiteral("丙's"), QStringLiteral("乙")}));
}

void CangYonCiGuanLiTest::reorderAndSave()
{
    seed(QStringLiteral("spmc"), {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    auto w = open(QStringLiteral("spmc"), SpmcLbzdSet);
    QCOMPARE(w->Words(), (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));
    QCOMPARE(w->lbl1->text(), QStringLiteral("测试管理"));
    QVERIFY(!w->FHandChange);
    // First up and last down change nothing.
    w->DbGrd1->setCurrentRow(0);
    w->btn2Click();
    w->DbGrd1->setCurrentRow(2);
    w->btn4Click();
    QVERIFY(!w->FHandChange);
    w->btn5Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("当前未作任何更改！")});

    m_prompter.clear();
    w->btn2Click();
    QVERIFY(w->FHandChange);
    QCOMPARE(w->pnl3->palette().color(QPalette::Window), QColor(Qt::red));
    QCOMPARE(w->CurrentIndex(), 1);
    m_prompter.answerYes();
    w->btn5Click();
    QCOMPARE(m_prompter.texts(Kind::YesNo), QStringList{SaveQuestion});
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("保存成功!")});
    QVERIFY(!w->FHandChange);
    QVERIFY(w->pnl3->palette().color(QPalette::Window) != QColor(Qt::red));
    QCOMPARE(stored(QStringLiteral("spmc")),
             (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));

    // Adding: blanks do nothing, a word goes to the end.
    m_prompter.clear();
    m_prompter.answerInput(QStringLiteral("   "));
    w->btn3Click();
    QVERIFY(!w->FHandChange);
    m_prompter.answerInput(QStringLiteral(" 四 "));
    w->btn3Click();
    QVERIFY(w->FHandChange);
    QCOMPARE(w->Words().last(), QStringLiteral("四"));
    QCOMPARE(w->CurrentIndex(), 3);
    m_prompter.answerYes();
    w->btn5Click();
    QCOMPARE(stored(QStringLiteral("spmc")).size(), 4);
    w->close();
}

void CangYonCiGuanLiTest::emptiedListSavesOnlyTheDelete()
{
    seed(QStringLiteral("xhgg"), {QStringLiteral("M3"), QStringLiteral("M4")});
    auto w = open(QStringLiteral("xhgg"), XhggLbzdSet);
    QCOMPARE(w->Words().size(), 2);
    m_prompter.answerYes();
    m_prompter.answerYes();
    w->DbGrd1->setCurrentRow(0);
    w->btn1Click();
    w->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::YesNo), QStringList(2, QStringLiteral("确定要删除本条记录吗?")));
    QVERIFY(w->Words().isEmpty());
    QCOMPARE(TCangYonCiLieBiao().SaveSql(QStringLiteral("xhgg"), QStringLiteral("xhgg")),
             QStringList{QStringLiteral("delete from xhgg")});
    m_prompter.answerYes();
    w->btn5Click();
    QCOMPARE(stored(QStringLiteral("xhgg")), QStringList());
    w->close();
}

void CangYonCiGuanLiTest::closingWithChangesAsks()
{
    seed(QStringLiteral("khmc"), {QStringLiteral("甲"), QStringLiteral("乙")});
    auto w = open(QStringLiteral("khmc"), KhmcLbzdSet);
    w->DbGrd1->setCurrentRow(1);
    w->btn2Click();
    const QString question = QStringLiteral("当前已经了修改，确认不保存所修改的内容直接退出吗？");
    m_prompter.answerNo();
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(w->Words().first(), QStringLiteral("乙"));
    m_prompter.answerYes();
    w->close();
    QVERIFY(!w->isVisible());
    QCOMPARE(m_prompter.texts(Kind::YesNo), QStringList(2, question));
    QCOMPARE(stored(QStringLiteral("khmc")), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
}

void CangYonCiGuanLiTest::failingSaveLeavesTheListAsItWas()
{
    seed(QStringLiteral("cydw"), {QStringLiteral("个"), QStringLiteral("箱")});
    auto w = open(QStringLiteral("cydw"), CydwLbzdSet);
    w->DbGrd1->setCurrentRow(1);
    w->btn2Click();
    // Longer than the column takes: the insert fails after the delete ran.
    m_prompter.answerInput(QString(30, QLatin1Char('x')));
    w->btn3Click();
    m_prompter.answerYes();
    w->btn5Click();
    const QStringList hints = m_prompter.texts(Kind::Hint);
    QCOMPARE(hints.size(), 1);
    QVERIFY2(hints.first().startsWith(QStringLiteral("保存失败!")) && hints.first().size() > 5,
             qPrintable(hints.first()));
    QVERIFY(w->FHandChange);
    QCOMPARE(stored(QStringLiteral("cydw")), (QStringList{QStringLiteral("个"), QStringLiteral("箱")}));
    m_prompter.answerYes();
    w->close();
}

QTEST_MAIN(CangYonCiGuanLiTest)
#include "CangYonCiGuanLiTest.moc"
