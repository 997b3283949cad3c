// Printing the statistics: every new account set has a default template of each
// statistics kind, and every window prints its result with that template to a
// private CUPS queue; the PDF is read back with pdftotext.

#include "client/core/XiTonSeZhi.h"
#include "client/printing/DaYinXuLie.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/statistics/SonHuoDuiZang.h"
#include "client/statistics/TonJiTuBiao.h"
#include "tests/client/core/ClientTestSupport.h"
#include "tests/support/PrivateCups.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTest>

namespace {

constexpr int WaitMs = 15000;
const QString Queue = QStringLiteral("PDF打印机");

struct Kind {
    const char *caption;
    std::function<TFrmTonJiBase *()> create;
    QString templateKind;
    QString templateName;
    QStringList expected; // texts the printed page must show
};

// pdftotext puts blanks between CJK glyphs of some fonts; compare without them.
QString Squeezed(const QString &text)
{
    QString s = text;
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s;
}

} // namespace

class StatisticsPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void defaultTemplatesInEveryAccountSet();
    void printsEveryKind();

private:
    QList<Kind> kinds() const;

    ServerFixture m_server;
    PrivateCups m_cups;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<TClientSession> m_session;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void StatisticsPrintTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a")}));
    DaYinXuLie::Register();
    TestClient raw;
    QVERIFY(LoginRaw(raw, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QVERIFY(raw.exec({
        QStringLiteral("insert into shdzb (lsh, djbh, khmc, jsr, ywrq, lry, djje, yrz) values "
                       "('L1', 'No.1', '东方机电', '李四', '2011-4-8', '管理员', 130, 0)"),
        QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                       "('L1', 1, '不锈钢螺丝', 'M6', '盒', 12.5, 4, 50)"),
        QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                       "('L1', 2, '六角螺母', 'M6', '盒', 8, 10, 80)"),
        QStringLiteral("insert into shdzb (lsh, djbh, khmc, jsr, ywrq, lry, djje, yrz) values "
                       "('L2', 'No.2', '华盛五金', '李四', '2011-4-9', '管理员', 45, 0)"),
        QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                       "('L2', 1, '平垫圈', 'Φ6', '包', 3.75, 12, 45)"),
    }));
    QString error;
    QVERIFY2(m_cups.start(Queue, &error), qPrintable(error));
}

void StatisticsPrintTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
    m_session = std::make_unique<TClientSession>();
    const auto login =
        ConnectAndLogin(m_session->dm, m_server, QStringLiteral("a"), QStringLiteral("管理员"));
    QVERIFY2(login.ok(), qPrintable(login.error()));
    QDir().mkpath(CurZtPath);
    const auto loaded = LoadXtSzAndTemplates(m_session->dm, m_session->cache);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
}

void StatisticsPrintTest::cleanup()
{
    if (m_session)
        m_session->dm.CloseDm();
    m_session.reset();
    m_watchdog.reset();
    m_scope.reset();
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
}

void StatisticsPrintTest::cleanupTestCase()
{
    m_cups.stop();
}

QList<Kind> StatisticsPrintTest::kinds() const
{
    const QStringList chartConditions = {"起日：2011-04-01", "止日：2011-04-30", "单据状态：不限"};
    return {
        {"by note",
         [] { return new TFrmSonHuoDanJuDuiZang; },
         "ShdDjDzMb",
         "送货单据对账单",
         {"送货单据对账单", "起日：2011-04-01", "客户名称：不限", "No.2", "华盛五金", "合计", "175.00"}},
        {"by line",
         [] { return new TFrmSonHuoMinXiDuiZang; },
         "ShdMxDzMb",
         "送货明细对账单",
         {"送货明细对账单", "经手人：不限", "六角螺母", "平垫圈", "合计", "26", "175.00"}},
        {"day", [] { return new TFrmTonJiTuBiaoAnRi; }, "TbTjRbbMb", "销售日报表",
         QStringList{"销售日报表", "2011-04-08", "130.00", "2011-04-30", "合计", "175.00"} + chartConditions},
        {"month", [] { return new TFrmTonJiTuBiaoAnYue; }, "TbTjYbbMb", "销售月报表",
         QStringList{"销售月报表", "2011年4月", "合计", "175.00"} + chartConditions},
        {"year", [] { return new TFrmTonJiTuBiaoAnNian; }, "TbTjNbbMb", "销售年报表",
         QStringList{"销售年报表", "2011年", "合计", "175.00"} + chartConditions},
        {"handler", [] { return new TFrmTonJiTuBiaoAnJinSouRen; }, "TbTjJsrbbMb", "经手人销售报表",
         QStringList{"经手人销售报表", "李四", "管理员", "175.00", "客户名称：不限"}},
        {"customer", [] { return new TFrmTonJiTuBiaoAnKeHu; }, "TbTjKhmbbMb", "客户销售报表",
         QStringList{"客户销售报表", "东方机电", "130.00", "经手人：不限"}},
        {"product name", [] { return new TFrmTonJiTuBiaoAnSangPinMin; }, "TbTjSpmbbMb", "商品名称销售报表",
         QStringList{"商品名称销售报表", "不锈钢螺丝", "50.00", "型号规格：不限"}},
        {"product and model", [] { return new TFrmTonJiTuBiaoAnSangPin; }, "TbTjSpbbMb", "商品销售报表",
         QStringList{"商品销售报表", "平垫圈", "Φ6", "45.00", "合计", "175.00"}},
    };
}

void StatisticsPrintTest::defaultTemplatesInEveryAccountSet()
{
    const auto answer = Dm1->dmGetSj2({QStringLiteral("select mblx, mbm from dymb order by mblx")}, qxWuXu);
    QVERIFY(answer.ok());
    QStringList present;
    for (const QVariantList &row : answer->value(0).rows)
        present << row.value(0).toString() + QLatin1Char('/') + row.value(1).toString();
    for (const Kind &k : kinds())
        QVERIFY2(present.contains(k.templateKind + QLatin1Char('/') + k.templateName),
                 qPrintable(present.join(',')));
}

void StatisticsPrintTest::printsEveryKind()
{
    for (const Kind &k : kinds()) {
        std::unique_ptr<TFrmTonJiBase> w(k.create());
        w->fIsShowModal = true;
        w->ChuShiZhi();
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->Tj->CbbYeWuYuan->count() > 0; }, WaitMs));
        w->Tj->dtpQ->setDate(QDate(2011, 4, 1));
        w->Tj->dtpZ->setDate(QDate(2011, 4, 30));
        QVERIFY2(w->btn5Click(), k.caption);

        ModalDriver driver;
        const QString name = k.templateName;
        driver.when<TfrmDanJuMuBanXuanZe>([name](TfrmDanJuMuBanXuanZe *d) {
            if (!d->Loaded)
                return false;
            const auto items = d->lst1->findItems(name, Qt::MatchExactly);
            if (items.isEmpty())
                return false;
            d->lst1->setCurrentItem(items.first());
            d->Cbb1->setCurrentIndex(d->Cbb1->findText(Queue));
            d->btn1->click(); // 打印
            return true;
        });
        const int before = m_cups.jobCount();
        w->btn3Click();
        QVERIFY2(driver.done(), k.caption);
        const QString pdf = m_cups.nextJob(before);
        QVERIFY2(!pdf.isEmpty(), k.caption);
        const QString text =
            Squeezed(PrivateCups::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
        for (const QString &expected : k.expected)
            QVERIFY2(text.contains(Squeezed(expected)),
                     qPrintable(QString::fromLatin1(k.caption) + ": " + expected + " in " + text));
        w->close();
    }
}

QTEST_MAIN(StatisticsPrintTest)
#include "StatisticsPrintTest.moc"
