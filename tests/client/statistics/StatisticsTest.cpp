// Reconciliation statements and sales charts against the real service: the
// documents counted, conditions, totals, zero rows, the zero filter, rights and
// the Excel export read back by openpyxl.

#include "client/app/ChildWindows.h"
#include "client/app/StatisticsWindows.h"
#include "client/core/ClientSession.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/statistics/SonHuoDuiZang.h"
#include "client/statistics/TonJiTuBiao.h"
#include "controls/ColsGrid.h"
#include "shared/Ini.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QTest>

namespace {

constexpr int WaitMs = 15000;
const QString AllRights = QString(QuanXianCount, QLatin1Char('1'));

QString NoRights()
{
    QString r(QuanXianCount, QLatin1Char('0'));
    r[qxWuXu - 1] = QLatin1Char('1');
    return r;
}

QString Note(int n, const QString &customer, const QString &handler, int day, const QString &amount, int yrz,
             int yx = 1)
{
    return QStringLiteral("insert into shdzb (lsh, djbh, khmc, jsr, ywrq, lry, djje, yrz, yx) values "
                          "('L%1', 'No.%1', '%2', '%3', '2011-4-%4', '管理员', %5, %6, %7)")
        .arg(n)
        .arg(customer, handler)
        .arg(day)
        .arg(amount)
        .arg(yrz)
        .arg(yx);
}

QString Line(int n, int xh, const QString &product, const QString &model, const QString &sl,
             const QString &je)
{
    return QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                          "('L%1', %2, '%3', '%4', '个', 1, %5, %6)")
        .arg(n)
        .arg(xh)
        .arg(product, model, sl, je);
}

} // namespace

class StatisticsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void voidNotesAreLeftOut();
    void byNoteCustomerAndStatus();
    void byLineContainsWithTotals();
    void missingRightSendsNoQuery();
    void dayChartZeroRowsAndFilter();
    void handlerChartListsEveryOperator();
    void productAndModelGivesTwoPoints();
    void excelExportReadsBack();
    void viewDocumentKeepsTheWindowSetting();
    void menuOpensEveryWindow();

private:
    bool start(TClientSession &session, const QString &name);
    template <class T> std::unique_ptr<T> open();
    static void setDates(TFrmTonJiBase *w, const QDate &from, const QDate &to);
    static QString footerOf(TFrmTonJiBase *w, const QString &field);
    QStringList hints() const { return m_prompter.texts(ScriptedPrompter::Kind::Hint); }
    bool exec(const QStringList &sql);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void StatisticsTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a")}));
    QVERIFY(exec({
        QStringLiteral("insert into czy (ygxm, mm, qx) values ('甲', '', '%1')").arg(AllRights),
        QStringLiteral("insert into czy (ygxm, mm, qx) values ('乙', '', '%1')").arg(NoRights()),
        QStringLiteral("insert into khmc (xh, khmc) values (1, '客户甲')"),
        QStringLiteral("insert into khmc (xh, khmc) values (2, '客户乙')"),
        QStringLiteral("insert into spmc (xh, spmc) values (1, '螺丝')"),
        QStringLiteral("insert into spmc (xh, spmc) values (2, '螺母')"),
        Note(1, "客户甲", "甲", 8, "30", 0),
        Line(1, 1, "螺丝", "M6", "3", "6"),
        Line(1, 2, "螺丝", "M8", "2", "10.5"),
        Line(1, 3, "螺母", "M6", "4", "13.5"),
        Note(2, "客户甲", "甲", 8, "12.34", 1),
        Line(2, 1, "不锈钢螺丝", "M6", "1", "12.34"),
        Note(3, "客户乙", "管理员", 8, "7.01", 0),
        Line(3, 1, "垫圈", "", "1", "7.01"),
        Note(4, "客户甲", "甲", 8, "100", 0, 0),
        Line(4, 1, "螺丝", "M6", "10", "100"),
        Note(5, "客户甲", "乙", 8, "20.05", 0),
        Line(5, 1, "螺母", "M8", "1", "20.05"),
        Note(6, "客户甲", "甲", 20, "1", 0),
        Line(6, 1, "螺母", "M8", "1", "1"),
    }));
}

bool StatisticsTest::exec(const QStringList &sql)
{
    TestClient c;
    return LoginRaw(c, m_server, QStringLiteral("a"), QStringLiteral("管理员")) && c.exec(sql);
}

void StatisticsTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
}

void StatisticsTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
}

bool StatisticsTest::start(TClientSession &session, const QString &name)
{
    const auto login = ConnectAndLogin(session.dm, m_server, QStringLiteral("a"), name);
    if (!login)
        qWarning() << "login failed:" << login.error();
    return login.ok();
}

template <class T> std::unique_ptr<T> StatisticsTest::open()
{
    auto w = std::make_unique<T>();
    w->fIsShowModal = true;
    w->ChuShiZhi();
    w->show();
    if (!QTest::qWaitFor([&] { return w->Tj->CbbYeWuYuan->count() > 0; }, WaitMs))
        qWarning() << "the word lists did not load";
    return w;
}

void StatisticsTest::setDates(TFrmTonJiBase *w, const QDate &from, const QDate &to)
{
    w->Tj->dtpQ->setDate(from);
    w->Tj->dtpZ->setDate(to);
}

QString StatisticsTest::footerOf(TFrmTonJiBase *w, const QString &field)
{
    return w->DbGrdEh1->footerText(w->DbGrdEh1->columnOfField(field));
}

void StatisticsTest::voidNotesAreLeftOut()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    for (int byLine = 0; byLine < 2; ++byLine) {
        std::unique_ptr<TFrmTonJiBase> w;
        if (byLine)
            w = open<TFrmSonHuoMinXiDuiZang>();
        else
            w = open<TFrmSonHuoDanJuDuiZang>();
        setDates(w.get(), QDate(2011, 4, 1), QDate(2011, 4, 30));
        QVERIFY(w->btn5Click());
        QCOMPARE(w->ClientDataSetZb->findRow(QStringLiteral("lsh"), QStringLiteral("L4")), -1);
        const int shown = w->ClientDataSetZb->rowCount();
        QCOMPARE(shown, byLine ? 7 : 5);

        QVERIFY(exec({QStringLiteral("update shdzb set yx = 1 where lsh = 'L4'")}));
        QVERIFY(w->btn5Click());
        QVERIFY(w->ClientDataSetZb->findRow(QStringLiteral("lsh"), QStringLiteral("L4")) >= 0);
        QCOMPARE(w->ClientDataSetZb->rowCount(), shown + 1);
        QVERIFY(exec({QStringLiteral("update shdzb set yx = 0 where lsh = 'L4'")}));
    }
    QVERIFY(hints().isEmpty());
}

void StatisticsTest::byNoteCustomerAndStatus()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    auto w = open<TFrmSonHuoDanJuDuiZang>();
    QVERIFY(w->Tj->pnl5->isHidden() && w->Tj->pnl6->isHidden());
    QCOMPARE(w->Tj->cbb3->currentText(), QStringLiteral("前1月"));
    setDates(w.get(), QDate(2011, 4, 1), QDate(2011, 4, 30));
    w->Tj->chkWldw->setChecked(true);
    w->Tj->cbbWldw->setEditText(QStringLiteral(" 客户甲 "));
    w->Tj->ChkDanJuZuangTai->setChecked(true);
    w->Tj->CbbDanJuZuangTai->setCurrentText(QStringLiteral("未入账"));
    QVERIFY(w->btn5Click());
    QStringList numbers;
    for (int r = 0; r < w->ClientDataSetZb->rowCount(); ++r)
        numbers << w->ClientDataSetZb->value(r, QStringLiteral("djbh")).toString();
    // Default sort: document number descending.
    QCOMPARE(numbers, (QStringList{"No.6", "No.5", "No.1"}));
    QCOMPARE(footerOf(w.get(), QStringLiteral("DJJE")), QStringLiteral("51.05"));
    // The condition record: customer as typed (trimmed), handler not ticked.
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("WangLaiDanWei")).toString(),
             QStringLiteral("客户甲"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("JinSouRen")).toString(), QStringLiteral("不限"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("QiRi")).toDate(), QDate(2011, 4, 1));

    // Title click sorts ascending; the mark is "↓".
    w->DbGrdEh1TitleBtnClick(QStringLiteral("DJBH"));
    QCOMPARE(w->ClientDataSetZb->value(0, QStringLiteral("djbh")).toString(), QStringLiteral("No.1"));
    QVERIFY(w->DbGrdEh1->columnTitle(w->DbGrdEh1->columnOfField(QStringLiteral("DJBH"))).endsWith(u'↓'));

    // Multi-column sort: customer ascending, then number descending; clicking a
    // column outside the list changes nothing.
    w->Zbzd.SortType = MuiltFieldSort;
    w->Zbzd.SortFields = {QStringLiteral("KHMC"), QStringLiteral("DJBH")};
    w->Zbzd.SortValues = {QStringLiteral("asc"), QStringLiteral("desc")};
    QVERIFY(w->OpenDbSql().endsWith(QStringLiteral(" order by KHMC asc,DJBH desc")));
    QVERIFY(w->OpenDb());
    w->DbGrdEh1TitleBtnClick(QStringLiteral("JSR"));
    QCOMPARE(w->Zbzd.SortFields, (QStringList{"KHMC", "DJBH"}));
    QCOMPARE(w->ClientDataSetZb->value(0, QStringLiteral("djbh")).toString(), QStringLiteral("No.6"));
    QVERIFY(w->DbGrdEh1->columnTitle(w->DbGrdEh1->columnOfField(QStringLiteral("KHMC"))).endsWith(u'↓'));
    QVERIFY(w->DbGrdEh1->columnTitle(w->DbGrdEh1->columnOfField(QStringLiteral("DJBH"))).endsWith(u'↑'));

    // A failing check keeps the previous result.
    w->Tj->cbbWldw->setEditText(QString());
    QVERIFY(!w->btn5Click());
    QCOMPARE(hints(), QStringList{QStringLiteral("选择了按客户名称统计，则客户名称不能为空！")});
    QCOMPARE(w->ClientDataSetZb->rowCount(), 3);
}

void StatisticsTest::byLineContainsWithTotals()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    auto w = open<TFrmSonHuoMinXiDuiZang>();
    setDates(w.get(), QDate(2011, 4, 1), QDate(2011, 4, 30));
    w->Tj->ChkSpMc->setChecked(true);
    w->Tj->CbbSpmcGx->setCurrentText(QStringLiteral("包含"));
    w->Tj->CbbSpmc->setEditText(QStringLiteral("螺丝"));
    QVERIFY(w->btn5Click());
    QCOMPARE(w->ClientDataSetZb->rowCount(), 3);
    QCOMPARE(footerOf(w.get(), QStringLiteral("SL")).toDouble(), 6.0);
    QCOMPARE(footerOf(w.get(), QStringLiteral("JE")), QStringLiteral("28.84"));
    // "合计" stands in the first visible column without a sum.
    const QList<int> order = w->DbGrdEh1->visualColumns();
    int first = -1;
    for (int c : order) {
        if (w->DbGrdEh1->columns().at(c).visible) {
            first = c;
            break;
        }
    }
    QCOMPARE(w->DbGrdEh1->footerText(first), QStringLiteral("合计"));

    // With the first visible column hidden the text moves to the next one.
    w->Zbzd.ColInfos[w->Zbzd.IndexOfDbZdm(w->DbGrdEh1->columns().at(first).field)].XSFS = lxsYinCang;
    FillDbgrdCol(w->Zbzd, w->DbGrdEh1);
    w->SetJieGuoCap();
    QCOMPARE(w->DbGrdEh1->footerText(first), QString());
    QCOMPARE(w->DbGrdEh1->footerText(w->DbGrdEh1->columnOfField(QStringLiteral("DDH"))),
             QStringLiteral("合计"));
    QCOMPARE(footerOf(w.get(), QStringLiteral("JE")), QStringLiteral("28.84"));
}

void StatisticsTest::missingRightSendsNoQuery()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("乙")));
    auto w = open<TFrmSonHuoDanJuDuiZang>();
    // The word lists need no right; the statement does.
    QVERIFY(w->Tj->cbbWldw->count() == 2);
    QVERIFY(!w->btn5Click());
    QCOMPARE(hints(), QStringList{QStringLiteral("当前用户没有“生成对账单”的权限")});
    QVERIFY(!w->HasResult());
    QCOMPARE(w->ClientDataSetZb->columnCount(), 0);
    QVERIFY(w->Panel1->isHidden());
    QCOMPARE(w->DbGrdEh1->dataModel(), w->ClientDataSetZb);

    auto chart = open<TFrmTonJiTuBiaoAnRi>();
    QVERIFY(!chart->btn5Click());
    QCOMPARE(hints().last(), QStringLiteral("当前用户没有“销售统计”的权限"));
}

void StatisticsTest::dayChartZeroRowsAndFilter()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    auto w = open<TFrmTonJiTuBiaoAnRi>();
    QCOMPARE(w->Tj->cbb3->currentText(), QStringLiteral("近15天"));
    QCOMPARE(w->Tj->dtpQ->date(), QDate::currentDate().addDays(-14));
    QVERIFY(w->btn1->isHidden() && w->pgc2->count() == 2 && w->pgc2->currentIndex() == 0);
    setDates(w.get(), QDate(2011, 4, 6), QDate(2011, 4, 10));
    QVERIFY(w->btn5Click());
    QCOMPARE(w->ClientDataSetZb->rowCount(), 5);
    QCOMPARE(w->ChartLabels(),
             (QStringList{"2011-04-06", "2011-04-07", "2011-04-08", "2011-04-09", "2011-04-10"}));
    QCOMPARE(w->ChartValues(), (QList<double>{0, 0, 69.40, 0, 0}));
    QCOMPARE(footerOf(w.get(), QStringLiteral("XSJE")), QStringLiteral("69.40"));
    QCOMPARE(w->Chart()->title(), QStringLiteral("折线图"));

    // The filter works on the loaded rows: no gateway, no query.
    TDm1 *dm = Dm1;
    Dm1 = nullptr;
    w->Chk2->setChecked(false);
    QCOMPARE(w->ClientDataSetZb->rowCount(), 1);
    QCOMPARE(w->ChartLabels(), QStringList{"2011-04-08"});
    w->Chk2->setChecked(true);
    QCOMPARE(w->ClientDataSetZb->rowCount(), 5);
    QCOMPARE(w->ChartLabels().size(), 5);
    const int flatSeries = int(w->Chart()->series().size());
    w->Chk1->setChecked(true);
    QVERIFY(w->ChartIs3D());
    // one depth face per segment between the five points
    QCOMPARE(int(w->Chart()->series().size()), flatSeries + 4);
    w->Chk1->setChecked(false);
    QCOMPARE(int(w->Chart()->series().size()), flatSeries);
    Dm1 = dm;

    // The filter also holds for results loaded later.
    w->Chk2->setChecked(false);
    QVERIFY(w->btn5Click());
    QCOMPARE(w->ClientDataSetZb->rowCount(), 1);
    QCOMPARE(w->ClientDataSetZb->packet().rowCount(), 5);
}

void StatisticsTest::handlerChartListsEveryOperator()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    auto w = open<TFrmTonJiTuBiaoAnJinSouRen>();
    QVERIFY(w->Tj->pnl8->isHidden());
    QCOMPARE(w->Tj->cbb3->currentText(), QStringLiteral("前1月"));
    setDates(w.get(), QDate(2011, 4, 1), QDate(2011, 4, 30));
    w->Tj->chkWldw->setChecked(true);
    w->Tj->cbbWldw->setEditText(QStringLiteral("客户乙"));
    QVERIFY(w->btn5Click());
    QMap<QString, QString> amounts;
    for (int r = 0; r < w->ClientDataSetZb->rowCount(); ++r)
        amounts.insert(
            w->ClientDataSetZb->value(r, QStringLiteral("jsr")).toString(),
            w->ClientDataSetZb->displayText(r, w->ClientDataSetZb->fieldIndex(QStringLiteral("xsje"))));
    QCOMPARE(amounts.keys(), (QStringList{"乙", "甲", "管理员"}));
    QCOMPARE(amounts.value(QStringLiteral("管理员")), QStringLiteral("7.01"));
    QCOMPARE(amounts.value(QStringLiteral("甲")), QStringLiteral("0.00"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("DanJuZuangTai")).toString(),
             QStringLiteral("不限"));
    QCOMPARE(w->CdsTonJiTiaoJian.fieldCount(), 7);
}

void StatisticsTest::productAndModelGivesTwoPoints()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    auto w = open<TFrmTonJiTuBiaoAnSangPin>();
    setDates(w.get(), QDate(2011, 4, 1), QDate(2011, 4, 30));
    QVERIFY(w->btn5Click());
    QStringList labels = w->ChartLabels();
    QCOMPARE(labels.count(QStringLiteral("螺丝")), 2);
    QCOMPARE(labels.count(QStringLiteral("螺母")), 2);
    QCOMPARE(w->ClientDataSetZb->packet().rowCount(), 6);
    // No zero rows here: 垫圈 has no model and appears once with its sales.
    QCOMPARE(labels.count(QStringLiteral("垫圈")), 1);
}

void StatisticsTest::excelExportReadsBack()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    auto w = open<TFrmSonHuoMinXiDuiZang>();
    QTemporaryDir dir;
    const QString asked = dir.filePath(QStringLiteral("对账单.xls"));
    w->AskSaveFileName = [&](const QString &) { return asked; };
    w->btn4Click();
    QCOMPARE(hints(), QStringList{QStringLiteral("当前没有可供操作的记录！")});

    setDates(w.get(), QDate(2011, 4, 1), QDate(2011, 4, 30));
    QVERIFY(w->btn5Click());
    w->btn4Click();
    const QString file = dir.filePath(QStringLiteral("对账单.xlsx"));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(asked));
    // A second export asks before it overwrites; "no" leaves the file alone.
    const QDateTime written = QFileInfo(file).lastModified();
    m_prompter.answerNo();
    w->btn4Click();
    QCOMPARE(QFileInfo(file).lastModified(), written);

    const QString script =
        QStringLiteral("import openpyxl,sys\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "rows = [list(r) for r in ws.iter_rows(values_only=True)]\n"
                       "h = rows[0]\n"
                       "je = h.index('金额'); sl = h.index('数量')\n"
                       "data = rows[1:-1]\n"
                       "assert all(isinstance(r[je], (int, float)) for r in data), rows\n"
                       "assert abs(sum(r[je] for r in data) - 70.4) < 1e-9, data\n"
                       "assert '合计' in rows[-1], rows[-1]\n"
                       "assert abs(rows[-1][je] - 70.4) < 1e-9 and abs(rows[-1][sl] - 13) < 1e-9, rows[-1]\n"
                       "print(len(data))\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    QVERIFY(py.waitForFinished(30000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    QCOMPARE(py.readAllStandardOutput().trimmed(), QByteArray("7"));
}

void StatisticsTest::viewDocumentKeepsTheWindowSetting()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("管理员")));
    auto w = open<TFrmSonHuoDanJuDuiZang>();
    w->btn9Click();
    QCOMPARE(hints(), QStringList{QStringLiteral("当前没有可供操作的记录！")});
    setDates(w.get(), QDate(2011, 4, 1), QDate(2011, 4, 30));
    QVERIFY(w->btn5Click());
    w->DbGrdEh1->setCurrentRow(w->ClientDataSetZb->findRow(QStringLiteral("lsh"), QStringLiteral("L3")));
    // The user opens notes as tabs elsewhere; here the note opens as a dialog to look at.
    QVERIFY(IniWriteBool(QStringLiteral("IsShowModal"), QStringLiteral("ShdXxSName"), false, CurZtIni));
    ModalDriver driver;
    TDanJuXianShiFangShi mode = djxsfsWeiZhi;
    QString lsh;
    driver.when<TFrmSonHuoDanXinXi>([&](TFrmSonHuoDanXinXi *d) {
        if (!d->isVisible())
            return false;
        mode = d->DanJuXianShiFangShi;
        lsh = d->fLSH;
        d->close();
        return true;
    });
    w->btn9Click();
    QVERIFY(driver.done());
    QCOMPARE(mode, djxsfsChaKan);
    QCOMPARE(lsh, QStringLiteral("L3"));
    QCOMPARE(IniReadBool(QStringLiteral("IsShowModal"), QStringLiteral("ShdXxSName"), CurZtIni, true), false);
}

void StatisticsTest::menuOpensEveryWindow()
{
    ClientWindows::Clear();
    RegisterStatisticsWindows();
    const QList<QPair<QString, const QMetaObject *>> items = {
        {"N29", &TFrmSonHuoDanJuDuiZang::staticMetaObject},
        {"N30", &TFrmSonHuoMinXiDuiZang::staticMetaObject},
        {"N35", &TFrmTonJiTuBiaoAnRi::staticMetaObject},
        {"N36", &TFrmTonJiTuBiaoAnYue::staticMetaObject},
        {"N37", &TFrmTonJiTuBiaoAnNian::staticMetaObject},
        {"N40", &TFrmTonJiTuBiaoAnJinSouRen::staticMetaObject},
        {"N41", &TFrmTonJiTuBiaoAnKeHu::staticMetaObject},
        {"N43", &TFrmTonJiTuBiaoAnSangPinMin::staticMetaObject},
        {"N44", &TFrmTonJiTuBiaoAnSangPin::staticMetaObject},
    };
    for (const auto &[item, meta] : items) {
        const TChildWindowClass c = ClientWindows::Child(item);
        QVERIFY2(c.isValid() && c.meta == meta, qPrintable(item));
        std::unique_ptr<TFrmBase> window(c.create(nullptr));
        window->ChuShiZhi();
        QVERIFY(!window->sName.isEmpty());
        QCOMPARE(window->windowTitle().isEmpty(), false);
    }
    ClientWindows::Clear();
}

QTEST_MAIN(StatisticsTest)
#include "StatisticsTest.moc"
