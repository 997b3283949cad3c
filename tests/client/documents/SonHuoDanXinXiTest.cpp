// The delivery-note entry window against the real service: add, save and
// continue, modify, view, the checks before saving, word lists, and the
// mapping of the server's refusals.

#include "client/documents/SonHuoDanXinXi.h"
#include "client/core/ClientSession.h"
#include "controls/MyStringGrid2.h"
#include "platform/dataset/Decimal.h"
#include "shared/SqlText.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int WaitMs = 10000;
const QString Saved = QStringLiteral("保存成功！");

using Kind = ScriptedPrompter::Kind;
} // namespace

class SonHuoDanXinXiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addTwoLinesSaveAndContinueThenModify();
    void viewModeIsReadOnly();
    void checksRefuseWithTheCursorOnTheCell_data();
    void checksRefuseWithTheCursorOnTheCell();
    void emptiedProductClearsTheRow();
    void middleEmptyRowIsSkipped();
    void duplicateWordFailsAloneAndTheSaveGoesOn();
    void quotesAndChineseRoundTrip();
    void vanishedNoteClosesTheWindow();
    void duplicateNumberAndVanishedHeaderAreMapped();
    void rowCommands();

private:
    // An entry window shown (not modally) in `mode`, loaded and ready.
    std::unique_ptr<TFrmSonHuoDanXinXi> open(TDanJuXianShiFangShi mode, const QString &lsh = QString());
    // Types a line into data row `row` and leaves the row, as a user would.
    void typeRow(TFrmSonHuoDanXinXi &w, int row, const QStringList &cells);
    QString cell(TFrmSonHuoDanXinXi &w, const QString &caption, int row);
    DataPacket query(const QString &sql);
    // Adds a note with one line through the window; its lsh.
    QString addNote(const QString &customer, const QStringList &line);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<TClientSession> m_session;
};

void SonHuoDanXinXiTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a")}));
}

void SonHuoDanXinXiTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_session = std::make_unique<TClientSession>();
    const auto login =
        ConnectAndLogin(m_session->dm, m_server, QStringLiteral("a"), QStringLiteral("管理员"));
    QVERIFY2(login.ok(), qPrintable(login.error()));
    QDir().mkpath(CurZtPath);
}

void SonHuoDanXinXiTest::cleanup()
{
    if (m_session)
        m_session->dm.CloseDm();
    m_session.reset();
    m_scope.reset();
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
}

std::unique_ptr<TFrmSonHuoDanXinXi> SonHuoDanXinXiTest::open(TDanJuXianShiFangShi mode, const QString &lsh)
{
    auto w = std::make_unique<TFrmSonHuoDanXinXi>();
    w->DanJuXianShiFangShi = mode;
    w->fLSH = lsh;
    w->fIsShowModal = true;
    w->ChuShiZhi();
    w->show();
    // The number arrives (add) or the note is loaded (view, modify) just after showing.
    if (!QTest::qWaitFor([&] { return !w->EdtDanJuBianHao->text().isEmpty() || !w->isVisible(); }, WaitMs))
        qWarning() << "window did not load";
    return w;
}

void SonHuoDanXinXiTest::typeRow(TFrmSonHuoDanXinXi &w, int row, const QStringList &cells)
{
    TMyStringGrid2 *g = w.StrGrd1;
    g->SetCurrentCell(1, row);
    const QStringList captions = {QStringLiteral("商品名称"), QStringLiteral("型号规格"),
                                  QStringLiteral("单位"),     QStringLiteral("单价"),
                                  QStringLiteral("数量"),     QStringLiteral("备注")};
    for (int i = 0; i < cells.size() && i < captions.size(); ++i)
        g->setCells(w.GridCol(captions[i]), row, cells[i]);
    // Leaving the row normalises it.
    g->SetCurrentCell(1, row == g->RowCount() - 1 ? 1 : row + 1);
}

QString SonHuoDanXinXiTest::cell(TFrmSonHuoDanXinXi &w, const QString &caption, int row)
{
    return w.StrGrd1->Cells(w.GridCol(caption), row);
}

DataPacket SonHuoDanXinXiTest::query(const QString &sql)
{
    const auto answer = Dm1->dmGetSj2({sql}, 2);
    if (!answer)
        qWarning() << answer.error();
    return answer ? answer->value(0) : DataPacket();
}

QString SonHuoDanXinXiTest::addNote(const QString &customer, const QStringList &line)
{
    auto w = open(djxsfsTianJia);
    w->chkAfterSaveAdd->setChecked(false);
    w->CbbKeHuMinCen->setEditText(customer);
    typeRow(*w, 1, line);
    m_prompter.clear();
    w->btn1Click();
    if (m_prompter.texts(Kind::Hint) != QStringList{Saved})
        qWarning() << m_prompter.describe();
    m_prompter.clear();
    return w->fLSH;
}

void SonHuoDanXinXiTest::addTwoLinesSaveAndContinueThenModify()
{
    QSignalSpy dispatched(CmdHub, &TCommandHub::Dispatched);
    auto w = open(djxsfsTianJia);
    QCOMPARE(w->windowTitle(), QStringLiteral("送货单据信息 @ 添加"));
    QCOMPARE(w->lbl1->text(), w->windowTitle());
    QVERIFY(w->EdtDanJuBianHao->isReadOnly());
    QCOMPARE(w->CbbJinSouRen->currentText(), QStringLiteral("管理员"));
    QCOMPARE(w->StrGrd1->RowCount(), 8);
    const QString shownNumber = w->EdtDanJuBianHao->text();

    w->chkAfterSaveAdd->setChecked(true);
    w->CbbKeHuMinCen->setEditText(QStringLiteral("东方五金"));
    w->EdtDinDanHao->setText(QStringLiteral("DD-1"));
    typeRow(*w, 1,
            {QStringLiteral("螺丝"), QStringLiteral("M3"), QStringLiteral("个"), QStringLiteral("3.456"),
             QStringLiteral("3")});
    typeRow(*w, 2,
            {QStringLiteral("螺母"), QString(), QStringLiteral("个"), QStringLiteral("1"),
             QStringLiteral("2.5")});
    QCOMPARE(cell(*w, QStringLiteral("单价"), 1), QStringLiteral("3.46"));
    QCOMPARE(cell(*w, QStringLiteral("金额"), 1), QStringLiteral("10.38"));
    QCOMPARE(cell(*w, QStringLiteral("金额"), 2), QStringLiteral("2.50"));
    QCOMPARE(w->EdtDanJuJinE->text(), QStringLiteral("12.88"));

    w->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{Saved});
    QVERIFY(w->isVisible());
    const QString lsh = w->fLSH;
    QVERIFY(!lsh.isEmpty());

    // The relayed command carries the stored header with the server's number.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &args : dispatched)
                if (args.at(0).value<TCommandInfo>().MessageID == CmdDocAdded)
                    return true;
            return false;
        },
        WaitMs));
    TCommandInfo added;
    for (const QList<QVariant> &args : dispatched)
        if (args.at(0).value<TCommandInfo>().MessageID == CmdDocAdded)
            added = args.at(0).value<TCommandInfo>();
    QCOMPARE(added.Par1.toText(), QStringLiteral("shdzb"));
    QCOMPARE(added.CtrlFormHandle, w->CmdFormHwnd);
    const DataPacket relayed = DataPacket::fromXml(added.NeiRon.at(added.NeiRon.lowBound()).toText());
    QCOMPARE(relayed.value(0, QStringLiteral("lsh")).toString(), lsh);
    const QString storedNumber = relayed.value(0, QStringLiteral("djbh")).toString();
    QCOMPARE(storedNumber, shownNumber);

    // Save and continue: everything emptied, the handler kept, a fresh number.
    QVERIFY(!w->EdtDanJuBianHao->text().isEmpty());
    QVERIFY(w->EdtDanJuBianHao->text() != storedNumber);
    QCOMPARE(w->CbbKeHuMinCen->currentText(), QString());
    QCOMPARE(w->EdtDinDanHao->text(), QString());
    QCOMPARE(w->CbbJinSouRen->currentText(), QStringLiteral("管理员"));
    QCOMPARE(cell(*w, QStringLiteral("商品名称"), 1), QString());

    const DataPacket head =
        query(QStringLiteral("select djbh, khmc, ddh, jsr, djje, lry, yx from shdzb where lsh = ") +
              QuotedStr(lsh));
    QCOMPARE(head.rowCount(), 1);
    QCOMPARE(head.value(0, QStringLiteral("khmc")).toString(), QStringLiteral("东方五金"));
    QCOMPARE(head.value(0, QStringLiteral("djje")).value<Decimal>(), Decimal(1288, 2));
    QCOMPARE(head.value(0, QStringLiteral("lry")).toString(), QStringLiteral("管理员"));
    const DataPacket lines = query(QStringLiteral("select xh, spmc, dj, sl, je from shdcb where lsh = ") +
                                   QuotedStr(lsh) + QStringLiteral(" order by xh"));
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.value(0, QStringLiteral("je")).value<Decimal>(), Decimal(1038, 2));
    QCOMPARE(lines.value(1, QStringLiteral("xh")).toInt(), 2);
    w->close();

    // Modify: loaded as stored, one quantity changed, stored by update.
    m_prompter.clear();
    auto m = open(djxsfsXiuGai, lsh);
    QCOMPARE(m->windowTitle(), QStringLiteral("送货单据信息 @ 修改"));
    QCOMPARE(m->EdtDanJuBianHao->text(), storedNumber);
    QVERIFY(m->EdtDanJuBianHao->isReadOnly());
    QVERIFY(m->chkAfterSaveAdd->isHidden());
    QCOMPARE(m->CbbKeHuMinCen->currentText(), QStringLiteral("东方五金"));
    QCOMPARE(m->EdtDanJuJinE->text(), QStringLiteral("12.88"));
    QCOMPARE(cell(*m, QStringLiteral("单价"), 1), QStringLiteral("3.46"));
    QCOMPARE(cell(*m, QStringLiteral("数量"), 2), QStringLiteral("2.50"));
    typeRow(
        *m, 2,
        {QStringLiteral("螺母"), QString(), QStringLiteral("个"), QStringLiteral("1"), QStringLiteral("4")});
    QCOMPARE(m->EdtDanJuJinE->text(), QStringLiteral("14.38"));
    dispatched.clear();
    m->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{Saved});
    QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), WaitMs);
    const DataPacket changed = query(QStringLiteral("select djje from shdzb where lsh = ") + QuotedStr(lsh));
    QCOMPARE(changed.value(0, QStringLiteral("djje")).value<Decimal>(), Decimal(1438, 2));
    QCOMPARE(query(QStringLiteral("select count(*) as n from shdcb where lsh = ") + QuotedStr(lsh))
                 .value(0, QStringLiteral("n"))
                 .toInt(),
             2);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &args : dispatched)
                if (args.at(0).value<TCommandInfo>().MessageID == CmdDocChanged)
                    return true;
            return false;
        },
        WaitMs));
}

void SonHuoDanXinXiTest::viewModeIsReadOnly()
{
    const QString lsh =
        addNote(QStringLiteral("西城商行"), {QStringLiteral("扳手"), QString(), QStringLiteral("把"),
                                             QStringLiteral("12"), QStringLiteral("1")});
    auto w = open(djxsfsChaKan, lsh);
    QCOMPARE(w->windowTitle(), QStringLiteral("送货单据信息 @ 查看"));
    QVERIFY(w->btn1->isHidden());
    QCOMPARE(w->btn3->text(), QStringLiteral("打印"));
    QVERIFY(!w->btn3->isEnabled());
    QVERIFY(w->chkAfterSaveAdd->isHidden());
    QCOMPARE(cell(*w, QStringLiteral("商品名称"), 1), QStringLiteral("扳手"));
    QVERIFY(w->EdtBeiZu->isReadOnly());
    QVERIFY(w->EdtDinDanHao->isReadOnly());
    QVERIFY(w->DtpYeWuRiQi->isReadOnly());
    QVERIFY(w->CbbKeHuMinCen->lineEdit()->isReadOnly());
    QVERIFY(!(w->StrGrd1->Options() & goEditing));
    QVERIFY(!(w->StrGrd1->Options() & goAlwaysShowEditor));
    QCOMPARE(w->StrGrd1->contextMenuPolicy(), Qt::NoContextMenu);
    // No cell opens an editor, whatever the user does.
    for (int c = 1; c < w->StrGrd1->ColCount(); ++c) {
        w->StrGrd1->SetCurrentCell(c, 1);
        w->StrGrd1->setEditorMode(true);
        QVERIFY(!w->StrGrd1->EditorMode());
    }
    // Nothing stored, nothing asked.
    w->btn4Click();
    QCOMPARE(w->StrGrd1->RowCount(), 8);
    w->close();
    QVERIFY(m_prompter.calls().isEmpty());
}

void SonHuoDanXinXiTest::checksRefuseWithTheCursorOnTheCell_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QStringList>("row2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cursorCaption");

    const QStringList good = {QStringLiteral("螺丝"), QString(), QString(), QStringLiteral("1"),
                              QStringLiteral("1")};
    QTest::newRow("remark only") << "甲" << QStringList{QString(), QString(), QString(),
                                                        QString(), QString(), QStringLiteral("只有备注")}
                                 << "商品名称不能为空!"
                                 << "商品名称";
    QTest::newRow("quantity abc") << "甲"
                                  << QStringList{QStringLiteral("螺丝"), QString(), QString(),
                                                 QStringLiteral("1"), QStringLiteral("abc")}
                                  << "数量应该为大于0的数字!"
                                  << "数量";
    QTest::newRow("quantity 0") << "甲"
                                << QStringList{QStringLiteral("螺丝"), QString(), QString(),
                                               QStringLiteral("1"), QStringLiteral("0")}
                                << "数量应该为大于0的数字!"
                                << "数量";
    QTest::newRow("no customer") << "" << good << "客户名称不能为空！"
                                 << "";
    QTest::newRow("blank customer") << "   " << good << "客户名称不能为空！"
                                    << "";
}

void SonHuoDanXinXiTest::checksRefuseWithTheCursorOnTheCell()
{
    QFETCH(QString, customer);
    QFETCH(QStringList, row2);
    QFETCH(QString, message);
    QFETCH(QString, cursorCaption);

    XtszInfo.ZiDonJiKeHu = true;
    auto w = open(djxsfsTianJia);
    w->CbbKeHuMinCen->setEditText(customer);
    typeRow(*w, 1, {QStringLiteral("好行"), QString(), QString(), QStringLiteral("1"), QStringLiteral("1")});
    typeRow(*w, 3, row2);
    w->StrGrd1->SetCurrentCell(2, 5);
    const int before =
        query(QStringLiteral("select count(*) as n from khmc")).value(0, QStringLiteral("n")).toInt();
    QVERIFY(!w->BeforeSaveCheck());
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{message});
    if (!cursorCaption.isEmpty()) {
        QCOMPARE(w->StrGrd1->Row(), 3);
        QCOMPARE(w->StrGrd1->Col(), w->GridCol(cursorCaption));
    }
    // A refused check sends no word.
    QCOMPARE(query(QStringLiteral("select count(*) as n from khmc")).value(0, QStringLiteral("n")).toInt(),
             before);
    w->close();
}

void SonHuoDanXinXiTest::emptiedProductClearsTheRow()
{
    auto w = open(djxsfsTianJia);
    typeRow(*w, 1, {QStringLiteral("甲"), QString(), QString(), QStringLiteral("2"), QStringLiteral("3")});
    typeRow(*w, 2, {QStringLiteral("乙"), QString(), QString(), QStringLiteral("1.5"), QStringLiteral("2")});
    QCOMPARE(w->EdtDanJuJinE->text(), QStringLiteral("9.00"));
    w->StrGrd1->SetCurrentCell(1, 1);
    w->StrGrd1->setCells(1, 1, QString());
    w->StrGrd1->SetCurrentCell(1, 2);
    QCOMPARE(cell(*w, QStringLiteral("单价"), 1), QString());
    QCOMPARE(cell(*w, QStringLiteral("数量"), 1), QString());
    QCOMPARE(cell(*w, QStringLiteral("金额"), 1), QString());
    QCOMPARE(w->EdtDanJuJinE->text(), QStringLiteral("3.00"));
    // Nothing but blanks left: the check wants a line.
    w->CbbKeHuMinCen->setEditText(QStringLiteral("甲"));
    w->StrGrd1->SetCurrentCell(1, 2);
    w->StrGrd1->setCells(1, 2, QStringLiteral("  "));
    QVERIFY(!w->BeforeSaveCheck());
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("至少有一条送货记录!")});
    w->close();
}

void SonHuoDanXinXiTest::middleEmptyRowIsSkipped()
{
    auto w = open(djxsfsTianJia);
    w->chkAfterSaveAdd->setChecked(false);
    w->CbbKeHuMinCen->setEditText(QStringLiteral("中间空行"));
    typeRow(*w, 1, {QStringLiteral("一"), QString(), QString(), QStringLiteral("1"), QStringLiteral("1")});
    typeRow(*w, 3, {QStringLiteral("三"), QString(), QString(), QStringLiteral("3"), QStringLiteral("1")});
    w->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{Saved});
    const DataPacket lines = query(QStringLiteral("select xh, spmc from shdcb where lsh = ") +
                                   QuotedStr(w->fLSH) + QStringLiteral(" order by xh"));
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.value(0, QStringLiteral("xh")).toInt(), 1);
    QCOMPARE(lines.value(1, QStringLiteral("xh")).toInt(), 2);
    QCOMPARE(lines.value(1, QStringLiteral("spmc")).toString(), QStringLiteral("三"));
}

void SonHuoDanXinXiTest::duplicateWordFailsAloneAndTheSaveGoesOn()
{
    XtszInfo.ZiDonJiPinMin = true;
    XtszInfo.ZiDonJiDanWei = true;
    XtszInfo.ZiDonJiKeHu = false;
    auto w = open(djxsfsTianJia);
    // Another workstation stores the word after this window loaded its lists.
    QVERIFY(
        Dm1->dmExcSql({QStringLiteral("insert into spmc(spmc) values ('重复品名')")}, {}, TCommandInfo(), 2)
            .ok());
    w->chkAfterSaveAdd->setChecked(true);
    w->CbbKeHuMinCen->setEditText(QStringLiteral("不记客户"));
    typeRow(*w, 1,
            {QStringLiteral("重复品名"), QString(), QStringLiteral("箱"), QStringLiteral("1"),
             QStringLiteral("1")});
    typeRow(*w, 2,
            {QStringLiteral("重复品名"), QString(), QStringLiteral("新单位"), QStringLiteral("2"),
             QStringLiteral("1")});
    w->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{Saved});
    const auto count = [this](const QString &sql) {
        return query(sql).value(0, QStringLiteral("n")).toInt();
    };
    QCOMPARE(count(QStringLiteral("select count(*) as n from spmc where spmc = '重复品名'")), 1);
    // The words after the failing one still went in.
    QCOMPARE(count(QStringLiteral("select count(*) as n from cydw where cydw in ('箱', '新单位')")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) as n from khmc where khmc = '不记客户'")), 0);
    // An empty model is no word.
    QCOMPARE(count(QStringLiteral("select count(*) as n from xhgg where xhgg = ''")), 0);
    // The new words are offered for the next note at once.
    QVERIFY(w->CbbDanWei->findText(QStringLiteral("新单位")) >= 0);
    QVERIFY(w->CbbSangPinMinCen->findText(QStringLiteral("重复品名")) >= 0);
}

void SonHuoDanXinXiTest::quotesAndChineseRoundTrip()
{
    const QString customer = QStringLiteral("O'Neil 五金");
    const QString product = QStringLiteral("Tom's \"快\" 扳手");
    QString remark;
    while (remark.size() < 100)
        remark += QStringLiteral("备注'x");
    remark.truncate(100);
    auto w = open(djxsfsTianJia);
    w->chkAfterSaveAdd->setChecked(false);
    w->CbbKeHuMinCen->setEditText(customer);
    w->EdtBeiZu->setText(remark);
    typeRow(*w, 1,
            {product, QStringLiteral("a'b"), QStringLiteral("个"), QStringLiteral("1"), QStringLiteral("1"),
             remark});
    w->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{Saved});
    const QString lsh = w->fLSH;
    w.reset();

    auto v = open(djxsfsChaKan, lsh);
    QCOMPARE(v->CbbKeHuMinCen->currentText(), customer);
    QCOMPARE(v->EdtBeiZu->text(), remark);
    QCOMPARE(cell(*v, QStringLiteral("商品名称"), 1), product);
    QCOMPARE(cell(*v, QStringLiteral("型号规格"), 1), QStringLiteral("a'b"));
    QCOMPARE(cell(*v, QStringLiteral("备注"), 1), remark);
    // The words went into their lists unchanged as well.
    QCOMPARE(query(QStringLiteral("select count(*) as n from khmc where khmc = ") + QuotedStr(customer))
                 .value(0, QStringLiteral("n"))
                 .toInt(),
             1);
}

void SonHuoDanXinXiTest::vanishedNoteClosesTheWindow()
{
    auto w = open(djxsfsChaKan, QStringLiteral("no-such-lsh"));
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), WaitMs);
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("此记录在数据库中不存在！")});
}

void SonHuoDanXinXiTest::duplicateNumberAndVanishedHeaderAreMapped()
{
    const QString first = addNote(QStringLiteral("甲"), {QStringLiteral("一"), QString(), QString(),
                                                         QStringLiteral("1"), QStringLiteral("1")});
    const QString second = addNote(QStringLiteral("乙"), {QStringLiteral("二"), QString(), QString(),
                                                          QStringLiteral("1"), QStringLiteral("1")});
    const QString firstNumber =
        query(QStringLiteral("select djbh from shdzb where lsh = ") + QuotedStr(first))
            .value(0, QStringLiteral("djbh"))
            .toString();

    auto m = open(djxsfsXiuGai, second);
    m->EdtDanJuBianHao->setText(firstNumber);
    m->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("单据编号重复！")});
    QVERIFY(m->isVisible());

    // The note went away while the window was open: the server refuses, the window stays.
    m_prompter.clear();
    TCommandInfo none;
    QVERIFY(Dm1->dmExcSql({QStringLiteral("delete from shdzb where lsh = ") + QuotedStr(second)}, {}, none, 2)
                .ok());
    m->EdtDanJuBianHao->setText(QStringLiteral("新编号"));
    m->btn1Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("保存到数据库失败！此单据不存在！")});
    QVERIFY(m->isVisible());
    m->close();
}

void SonHuoDanXinXiTest::rowCommands()
{
    auto w = open(djxsfsTianJia);
    TMyStringGrid2 *g = w->StrGrd1;
    typeRow(*w, 1, {QStringLiteral("一"), QString(), QString(), QStringLiteral("1"), QStringLiteral("1")});
    typeRow(*w, 2, {QStringLiteral("二"), QString(), QString(), QStringLiteral("2"), QStringLiteral("1")});
    typeRow(*w, 3, {QStringLiteral("三"), QString(), QString(), QStringLiteral("3"), QStringLiteral("1")});
    QCOMPARE(w->EdtDanJuJinE->text(), QStringLiteral("6.00"));
    // 删除当前行 in the middle moves the rest up; the total follows.
    g->SetCurrentCell(1, 2);
    w->N1->trigger();
    QCOMPARE(g->RowCount(), 7);
    QCOMPARE(cell(*w, QStringLiteral("商品名称"), 2), QStringLiteral("三"));
    QCOMPARE(w->EdtDanJuJinE->text(), QStringLiteral("4.00"));
    w->N2->trigger();
    QCOMPARE(g->RowCount(), 8);
    w->btn4Click();
    QCOMPARE(g->RowCount(), 9);
    // "-" never leaves fewer than two data rows.
    for (int i = 0; i < 20; ++i)
        w->btn6Click();
    QCOMPARE(g->RowCount(), 3);
    // Enter in the grid moves on like Tab.
    g->SetCurrentCell(1, 1);
    int key = Qt::Key_Return;
    g->KeyPress(key);
    QCOMPARE(key, int(Qt::Key_Tab));
    // Pick lists on the three word columns only.
    TEditStyle style = esSimple;
    g->OnGetEditStyle()(w->GridCol(QStringLiteral("单位")), 1, style);
    QCOMPARE(style, esPickList);
    style = esSimple;
    g->OnGetEditStyle()(w->GridCol(QStringLiteral("单价")), 1, style);
    QCOMPARE(style, esSimple);
    // The amount column is not editable.
    g->SetCurrentCell(w->GridCol(QStringLiteral("金额")), 1);
    QVERIFY(!(g->Options() & goEditing));
    g->SetCurrentCell(w->GridCol(QStringLiteral("单价")), 1);
    QVERIFY(g->Options() & goEditing);
    // The row count is kept for the next window.
    w->close();
    QCOMPARE(IniReadInt(QStringLiteral("StrGrd1RowCount"), QStringLiteral("ShdXxSName"), CurZtIni, 0), 3);
    QCOMPARE(IniReadBool(QStringLiteral("IsShowModal"), QStringLiteral("ShdXxSName"), CurZtIni, false), true);
}

QTEST_MAIN(SonHuoDanXinXiTest)
#include "SonHuoDanXinXiTest.moc"
