// System settings and the numbering rule against the real service, with a
// second real client (admin_peer) for the settings that reach every client.

#include "client/admin/BianHaoGuiZe.h"
#include "client/admin/XiTonSeZhi.h"
#include "client/core/XiTonSeZhi.h"
#include "shared/DefaultColInfos.h"
#include "tests/client/admin/AdminTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

const QString Folder = QStringLiteral("s");
const QString AllRights = QString(268, QLatin1Char('1'));

// Notes the decimal places every window finds when the settings command reaches it.
class PlacesWatcher : public TFrmBase {
public:
    QList<int> seen;
    void ExecuteCmd(const TCommandInfo &cmd) override
    {
        if (cmd.MessageID == CmdSettingsChanged)
            seen << XtszInfo.JinEXiaoSu;
    }
};

QStringList ComboTexts(const TFrmBianHaoBuiZe &d)
{
    return {d.cbbNws->currentText(), d.cbbYws->currentText(), d.cbbRws->currentText(),
            d.cbbSxhws->currentText()};
}

} // namespace

class SettingsNumberingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settingsReachTheOtherClient();
    void settingsSaveTrimsAndKeepsTheWindowSwitchHere();
    void settingsRefusedByTheServerStayOpen();
    void storedRuleIsShown_data();
    void storedRuleIsShown();
    void prefixOfAnotherRuleIsRefused();
    void savedRuleNumbersTheNextNote();

private:
    bool login(TClientSession &session, const QString &name);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void SettingsNumberingTest::initTestCase()
{
    QVERIFY(m_server.start({Folder}));
    QVERIFY(Seed(m_server, Folder,
                 {QStringLiteral("insert into czy (ygxm, mm, qx) values ('主管', '', '%1')").arg(AllRights),
                  QStringLiteral("insert into czy (ygxm, mm, qx) values ('核对员', '', '%1')").arg(AllRights),
                  QStringLiteral("insert into czy (ygxm, mm, qx) values ('录入员', '', '')"),
                  QStringLiteral("insert into bhgz (stm, qz, bhw) values ('thd', 'TH', '4203')")}));
}

void SettingsNumberingTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
}

void SettingsNumberingTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
}

bool SettingsNumberingTest::login(TClientSession &session, const QString &name)
{
    const auto login = ConnectAndLogin(session.dm, m_server, Folder, name);
    if (!login)
        qWarning() << "login failed:" << login.error();
    return login.ok();
}

void SettingsNumberingTest::settingsReachTheOtherClient()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("录入员")));
    QVERIFY(WriteYxDk(true));
    XtszInfo.YxDk = true;
    PlacesWatcher watcher;

    // The other client: unit price 3, quantity 1, amount 4 places, and its own window switch off.
    QVERIFY(RunPeer(m_server, Folder, QStringLiteral("主管"),
                    {QStringLiteral("settings"), QStringLiteral("3"), QStringLiteral("1"),
                     QStringLiteral("4"), QStringLiteral("0")}));
    QTRY_COMPARE_WITH_TIMEOUT(XtszInfo.JinEXiaoSu, 4, AdminWaitMs);
    QCOMPARE(XtszInfo.DanJiaXiaoSu, 3);
    QCOMPARE(XtszInfo.SuLiangXiaoSu, 1);
    // Windows hear the command once the record holds the new places.
    QCOMPARE(watcher.seen, QList<int>{4});
    // The window switch is each client's own.
    QVERIFY(XtszInfo.YxDk);
    QVERIFY(ReadYxDk());

    // What this client shows from now on uses the new places.
    TCols_vt lines;
    DanJuCbzdSet(lines);
    const int amount = lines.IndexOfDbZdm(QStringLiteral("JE"));
    QVERIFY(amount >= 0);
    QCOMPARE(lines.ColInfos[amount].XSWS, 4);
    QCOMPARE(lines.ColInfos[lines.IndexOfDbZdm(QStringLiteral("DJ"))].XSWS, 3);
    TFrmXiTonSeZhi dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QCOMPARE(dialog.seDjxsw->value(), 3);
    QCOMPARE(dialog.seSlxs->value(), 1);
    QCOMPARE(dialog.seJexs->value(), 4);
    QVERIFY(dialog.ChkCuangKouDuoKai->isChecked());
    dialog.close();
    session.dm.CloseDm();
}

void SettingsNumberingTest::settingsSaveTrimsAndKeepsTheWindowSwitchHere()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("主管")));
    PlacesWatcher watcher;
    TFrmXiTonSeZhi dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QCOMPARE(dialog.pgc1->count(), 4);
    QCOMPARE(dialog.pgc1->currentIndex(), 0);
    QCOMPARE(dialog.edtGsmc->maxLength(), 50);
    QCOMPARE(dialog.edtYb->maxLength(), 6);
    QCOMPARE(dialog.seJexs->maximum(), 4);
    QCOMPARE(dialog.seJexs->minimum(), 0);

    dialog.edtGsmc->setText(QStringLiteral("  O'Neil 五金 "));
    dialog.edtLxr->setText(QStringLiteral("老王"));
    dialog.edtDzyx->setText(QStringLiteral(" a@b.cn"));
    dialog.seDjxsw->setValue(0);
    dialog.seSlxs->setValue(2);
    dialog.seJexs->setValue(1);
    dialog.ChkXinHao->setChecked(false);
    dialog.ChkCuangKouDuoKai->setChecked(false);
    dialog.btnSave->click();
    QVERIFY(dialog.HasSave);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(XtszInfo.GonSiMin, QStringLiteral("O'Neil 五金"));
    QCOMPARE(XtszInfo.YouJian, QStringLiteral("a@b.cn"));
    QCOMPARE(XtszInfo.JinEXiaoSu, 1);
    QVERIFY(!XtszInfo.ZiDonJiXinHao);
    QVERIFY(!XtszInfo.YxDk);
    QVERIFY(!ReadYxDk());

    const DataPacket row = Query(m_server, Folder, QStringLiteral("select * from xtsz"));
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, QStringLiteral("gsm")).toString(), QStringLiteral("O'Neil 五金"));
    QCOMPARE(row.value(0, QStringLiteral("lxr")).toString(), QStringLiteral("老王"));
    QCOMPARE(row.value(0, QStringLiteral("djxsw")).toInt(), 0);
    QCOMPARE(row.value(0, QStringLiteral("jexsw")).toInt(), 1);
    QCOMPARE(row.value(0, QStringLiteral("zdjxxh")).toInt(), 0);
    QCOMPARE(row.value(0, QStringLiteral("zdjxsp")).toInt(), 1);
    // This client hears its own command like the others do.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.seen, QList<int>{1}, AdminWaitMs);
    QVERIFY(!XtszInfo.YxDk);
    session.dm.CloseDm();
}

void SettingsNumberingTest::settingsRefusedByTheServerStayOpen()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("录入员")));
    const DataPacket before = Query(m_server, Folder, QStringLiteral("select * from xtsz"));
    TFrmXiTonSeZhi dialog;
    dialog.ChuShiZhi();
    dialog.show();
    dialog.seJexs->setValue(3);
    dialog.btnSave->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("系统设置保存失败!该操作需要：系统设置 权限")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.seJexs->value(), 3);
    QVERIFY(Query(m_server, Folder, QStringLiteral("select * from xtsz")) == before);
    dialog.close();
    session.dm.CloseDm();
}

void SettingsNumberingTest::storedRuleIsShown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("lists");
    QTest::newRow("two characters") << "insert into bhgz (stm, qz, bhw) values ('r1', 'AB', '42')"
                                    << "AB" << QStringList{"4", "2", "0", "3"};
    QTest::newRow("short year") << "insert into bhgz (stm, qz, bhw) values ('r1', 'CD', '2026')"
                                << "CD" << QStringList{"2", "0", "2", "6"};
    // Digits no list offers select the first item (the third for the running number).
    QTest::newRow("odd digits") << "insert into bhgz (stm, qz, bhw) values ('r1', 'EF', '3119')"
                                << "EF" << QStringList{"2", "0", "0", "3"};
    QTest::newRow("no rule") << ""
                             << "No." << QStringList{"4", "2", "0", "3"};
}

void SettingsNumberingTest::storedRuleIsShown()
{
    QFETCH(QString, stored);
    QStringList seed{QStringLiteral("delete from bhgz where stm = 'r1'")};
    if (!stored.isEmpty())
        seed << stored;
    QVERIFY(Seed(m_server, Folder, seed));
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("录入员")));
    TFrmBianHaoBuiZe dialog;
    dialog.RuleName = QStringLiteral("r1");
    dialog.Today = QDate(2024, 3, 9);
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
    QTEST(dialog.edtBhqz->text(), "prefix");
    QTEST(ComboTexts(dialog), "lists");
    QCOMPARE(dialog.edtSl->text(), dialog.DialogRule().Sample(dialog.Today));

    // The sample follows every change.
    dialog.edtBhqz->setText(QStringLiteral("No."));
    dialog.cbbNws->setCurrentIndex(1);
    dialog.cbbYws->setCurrentIndex(1);
    dialog.cbbRws->setCurrentIndex(0);
    dialog.cbbSxhws->setCurrentIndex(2);
    QCOMPARE(dialog.edtSl->text(), QStringLiteral("No.202403001"));
    dialog.close();
    session.dm.CloseDm();
}

void SettingsNumberingTest::prefixOfAnotherRuleIsRefused()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("主管")));
    TFrmBianHaoBuiZe dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
    QCOMPARE(dialog.RuleName, QStringLiteral("shdzb"));
    const DataPacket before =
        Query(m_server, Folder, QStringLiteral("select * from bhgz where stm = 'shdzb'"));
    dialog.edtBhqz->setText(QStringLiteral("TH"));
    dialog.btnSave->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("已经有其他单据使用了该前缀！单据前缀不可相同！")});
    QVERIFY(dialog.isVisible());
    // Both statements ran in one transaction: the old rule is still there.
    QVERIFY(Query(m_server, Folder, QStringLiteral("select * from bhgz where stm = 'shdzb'")) == before);
    dialog.close();

    // Without the right the server's reason follows the message.
    CurUser.Name = QStringLiteral("录入员");
    CurUser.Pass = Md5Str(QString());
    m_prompter.clear();
    TFrmBianHaoBuiZe other;
    other.ChuShiZhi();
    other.show();
    QTRY_VERIFY_WITH_TIMEOUT(other.Loaded(), AdminWaitMs);
    other.btnSave->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("修改单据编号规则失败！该操作需要：编号规则设置 权限")});
    other.close();
    session.dm.CloseDm();
}

void SettingsNumberingTest::savedRuleNumbersTheNextNote()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("主管")));
    TFrmBianHaoBuiZe dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
    dialog.edtBhqz->setText(QStringLiteral("SH"));
    dialog.cbbNws->setCurrentText(QStringLiteral("2"));
    dialog.cbbYws->setCurrentText(QStringLiteral("2"));
    dialog.cbbRws->setCurrentText(QStringLiteral("0"));
    dialog.cbbSxhws->setCurrentText(QStringLiteral("1"));
    dialog.btnSave->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("单据编号规则修改成功！")});
    QVERIFY(!dialog.isVisible());
    const DataPacket rule =
        Query(m_server, Folder, QStringLiteral("select qz, bhw from bhgz where stm = 'shdzb'"));
    QCOMPARE(rule.rowCount(), 1);
    QCOMPARE(rule.value(0, QStringLiteral("qz")).toString(), QStringLiteral("SH"));
    QCOMPARE(rule.value(0, QStringLiteral("bhw")).toString(), QStringLiteral("2201"));

    m_server.clock.setBase(QDateTime(QDate(2024, 6, 10), QTime(10, 0)));
    const auto saved = session.dm.dmDjbcA(
        {QStringLiteral("insert into shdzb (lsh, djbh, khmc) values ('||L|S|H||', '||D|J|B|H||', '客户')")},
        {QStringLiteral("select lsh from shdzb where lsh = '||L|S|H||'")}, QStringLiteral("shdzb"),
        TCommandInfo(), qxSonHuoDanTianJia);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    const DataPacket note =
        Query(m_server, Folder, QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(saved->Lsh));
    QCOMPARE(note.value(0, QStringLiteral("djbh")).toString(), QStringLiteral("SH24061"));
    session.dm.CloseDm();
}

QTEST_MAIN(SettingsNumberingTest)
#include "SettingsNumberingTest.moc"
