// The batch settlement dialog on its own: the checks in their order, the
// statement it prepares, and that "no" prepares nothing.

#include "client/documents/PiLiangJieZang.h"
#include "platform/ui/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

class PiLiangJieZangTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnLastMonthByConditions();
    void refusals_data();
    void refusals();
    void lastMonthOnMarch18();
    void noKeepsTheDialogOpenWithNothingPrepared();

private:
    std::unique_ptr<TFrmPiLiangJieZang> m_dialog;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
};

void PiLiangJieZangTest::init()
{
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_dialog = std::make_unique<TFrmPiLiangJieZang>();
    m_dialog->Today = QDate(2011, 3, 18);
    m_dialog->show();
}

void PiLiangJieZangTest::cleanup()
{
    m_dialog.reset();
    m_scope.reset();
}

void PiLiangJieZangTest::opensOnLastMonthByConditions()
{
    QVERIFY(m_dialog->rb2->isChecked());
    QCOMPARE(m_dialog->cbb3->currentText(), QStringLiteral("上月"));
    QCOMPARE(m_dialog->dtpQ->date(), QDate(2011, 2, 1));
    QCOMPARE(m_dialog->dtpZ->date(), QDate(2011, 2, 28));
    QVERIFY(!m_dialog->CbbKeHuMin->isEnabled());
    QVERIFY(!m_dialog->cbb3->isEnabled());
    QVERIFY(!m_dialog->EdtDanJuBianHao->isEnabled());
    m_dialog->ChkYeWuRiQi->setChecked(true);
    QVERIFY(m_dialog->cbb3->isEnabled());
    m_dialog->rb1->setChecked(true);
    QVERIFY(m_dialog->EdtDanJuBianHao->isEnabled());
    QVERIFY(!m_dialog->cbb3->isEnabled());
    QVERIFY(!m_dialog->SelOk);
}

void PiLiangJieZangTest::refusals_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no number") << 0 << "选择了按单据编号结账，则单据编号至少有一个！";
    QTest::newRow("no condition") << 1 << "按条件结账时，至少应该选择一个条件！";
    QTest::newRow("empty customer") << 2 << "选择了按客户名称结账，则客户名称不能为空！";
    QTest::newRow("empty handler") << 3 << "选择了按经手人结账，则经手人不能为空！";
    QTest::newRow("start after end") << 4 << "止日应该大于等于起日！";
}

void PiLiangJieZangTest::refusals()
{
    QFETCH(int, setup);
    QFETCH(QString, message);
    TFrmPiLiangJieZang &d = *m_dialog;
    switch (setup) {
    case 0:
        d.rb1->setChecked(true);
        d.EdtDanJuBianHao->setText(QStringLiteral("   "));
        break;
    case 2:
        d.ChkKeHuMin->setChecked(true);
        d.CbbKeHuMin->setCurrentText(QStringLiteral("  "));
        break;
    case 3:
        d.ChkJinSouRen->setChecked(true);
        break;
    case 4:
        d.ChkYeWuRiQi->setChecked(true);
        d.dtpQ->setDate(QDate(2011, 3, 2));
        d.dtpZ->setDate(QDate(2011, 3, 1));
        break;
    default:
        break;
    }
    d.btn1Click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{message});
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::YesNo), 0);
    QVERIFY(d.isVisible());
    QVERIFY(!d.SelOk);
}

void PiLiangJieZangTest::lastMonthOnMarch18()
{
    m_dialog->ChkYeWuRiQi->setChecked(true);
    m_prompter.answerYes();
    m_dialog->btn1Click();
    QVERIFY(m_dialog->SelOk);
    QCOMPARE(m_dialog->ExeSql,
             QStringList{QStringLiteral(
                 "update shdzb set yrz = 1 where yx = 1 and ywrq >= '2011-2-1' and ywrq <= '2011-2-28'")});
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::YesNo),
             QStringList{QStringLiteral(
                 "执行此操作后，所有符合条件的单据，都会被标识为“已入账”，此操作不可撤消！！")});
    QVERIFY(!m_dialog->isVisible());
}

void PiLiangJieZangTest::noKeepsTheDialogOpenWithNothingPrepared()
{
    m_dialog->rb1->setChecked(true);
    m_dialog->EdtDanJuBianHao->setText(QStringLiteral(" No.1 No.2 "));
    m_prompter.answerNo();
    m_dialog->btn1Click();
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->SelOk);
    QVERIFY(m_dialog->ExeSql.isEmpty());
    m_prompter.answerYes();
    m_dialog->btn1Click();
    QCOMPARE(m_dialog->ExeSql,
             QStringList{QStringLiteral("update shdzb set yrz = 1 where yx = 1 and djbh in('No.1','No.2')")});
}

QTEST_MAIN(PiLiangJieZangTest)
#include "PiLiangJieZangTest.moc"
