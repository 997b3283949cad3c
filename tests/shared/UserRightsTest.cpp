#include "platform/ui/ScriptedPrompter.h"
#include "shared/Text.h"
#include "shared/User.h"

#include <QTest>

class UserRightsTest : public QObject {
    Q_OBJECT
private slots:
    void emptyStringGrantsOnlyPositionTwo();
    void administratorStringGrantsEverything();
    void shortStringDeniesTheRest();
    void getQuanXian_data();
    void getQuanXian();
    void namesByPosition();
    void refusalText_data();
    void refusalText();
    void checkShowsTheRefusal();
    void oleRoundTrip();
    void fromOleReadsFromTheLowerBound();
    void fromOleOfOtherValues();
};

void UserRightsTest::emptyStringGrantsOnlyPositionTwo()
{
    const TUser user;
    for (int p = 0; p <= 25; ++p)
        QCOMPARE(user.GetQuanXian(p), p == 2);
}

void UserRightsTest::administratorStringGrantsEverything()
{
    TUser admin;
    admin.Name = QStringLiteral("管理员");
    admin.QuanXian = RepeatStr(QStringLiteral("1"), 268);
    for (int p = 1; p <= 23; ++p)
        QVERIFY2(admin.GetQuanXian(p), qPrintable(QString::number(p)));
    QVERIFY(!admin.GetQuanXian(0));
    QVERIFY(!admin.GetQuanXian(24));
    QVERIFY(!admin.GetQuanXian(268));
    QVERIFY(!admin.GetQuanXian(-1));
}

void UserRightsTest::shortStringDeniesTheRest()
{
    TUser user;
    user.QuanXian = RepeatStr(QStringLiteral("1"), 10);
    for (int p = 1; p <= 10; ++p)
        QVERIFY(user.GetQuanXian(p));
    for (int p = 11; p <= 23; ++p)
        QVERIFY2(!user.GetQuanXian(p), qPrintable(QString::number(p)));
}

void UserRightsTest::getQuanXian_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("granted");

    // As the rights dialog writes them: '0' at 1, 2 and 23.
    const QString dialog = QStringLiteral("00100000000100000000000");
    QTest::newRow("dialog: 2 despite '0'") << dialog << 2 << true;
    QTest::newRow("dialog: 3") << dialog << int(qxXiTonSeZhi) << true;
    QTest::newRow("dialog: 4") << dialog << int(qxCaoZuoYuanGuanLi) << false;
    QTest::newRow("dialog: 12") << dialog << int(qxSonHuoDanTianJia) << true;
    QTest::newRow("dialog: 23") << dialog << int(qxZhi) << false;
    QTest::newRow("other character") << QStringLiteral("11x1") << 3 << false;
    QTest::newRow("after other character") << QStringLiteral("11x1") << 4 << true;
    QTest::newRow("'1' beyond 23 is ignored") << RepeatStr(QStringLiteral("1"), 30) << 24 << false;
    QTest::newRow("position 1 '1'") << QStringLiteral("1") << 1 << true;
}

void UserRightsTest::getQuanXian()
{
    QFETCH(QString, rights);
    QFETCH(int, position);
    QFETCH(bool, granted);
    TUser user;
    user.QuanXian = rights;
    QCOMPARE(user.GetQuanXian(position), granted);
}

void UserRightsTest::namesByPosition()
{
    QCOMPARE(QuanXianMins().size(), QuanXianCount);
    QCOMPARE(QuanXianMin(qxQi), QStringLiteral("起"));
    QCOMPARE(QuanXianMin(qxWuXu), QStringLiteral("无需"));
    QCOMPARE(QuanXianMin(qxXiTonSeZhi), QStringLiteral("系统设置"));
    QCOMPARE(QuanXianMin(qxQinChuSuoYouSuJu), QStringLiteral("清除所有数据"));
    QCOMPARE(QuanXianMin(qxCanYonCiGuanLi), QStringLiteral("常用词管理"));
    QCOMPARE(QuanXianMin(qxSonHuoDanZhiWeiDaYin), QStringLiteral("送货单置未打印"));
    QCOMPARE(QuanXianMin(qxSonHuoDanPiLiangJieZhang), QStringLiteral("送货单批量结账"));
    QCOMPARE(QuanXianMin(qxShenChengDuiZhangDan), QStringLiteral("生成对账单"));
    QCOMPARE(QuanXianMin(qxZhi), QStringLiteral("止"));
    QCOMPARE(QuanXianMin(0), QString());
    QCOMPARE(QuanXianMin(24), QString());
}

void UserRightsTest::refusalText_data()
{
    QTest::addColumn<RefusalStyle>("style");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    QTest::newRow("menu") << RefusalStyle::Menu << int(qxXiTonSeZhi) << "此操作需要：“系统设置”权限";
    QTest::newRow("clear data") << RefusalStyle::ClearData << int(qxQinChuSuoYouSuJu)
                                << "此操作需要“清除所有数据”权限！";
    QTest::newRow("word lists") << RefusalStyle::WordLists << int(qxCanYonCiGuanLi)
                                << "执行本操作需要\"常用词管理\"权限!";
    QTest::newRow("add operator") << RefusalStyle::AddOperator << int(qxCaoZuoYuanGuanLi)
                                  << "此操作需要\"操作员管理\"权限";
    QTest::newRow("print templates") << RefusalStyle::PrintTemplates << int(qxDaYinMuBanGuanLi)
                                     << "此操作需要：打印模板管理 权限！";
    QTest::newRow("documents") << RefusalStyle::Documents << int(qxSonHuoDanZuoFei)
                               << "当前用户没有“送货单作废”权限！";
    QTest::newRow("statistics") << RefusalStyle::Statistics << int(qxXiaoShouTonJi)
                                << "当前用户没有“销售统计”的权限";
    QTest::newRow("server") << RefusalStyle::Server << int(qxXiTonSeZhi) << "该操作需要：系统设置 权限";
}

void UserRightsTest::refusalText()
{
    QFETCH(RefusalStyle, style);
    QFETCH(int, position);
    QFETCH(QString, text);
    QCOMPARE(RefusalText(style, position), text);
}

void UserRightsTest::checkShowsTheRefusal()
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    TUser user;
    user.QuanXian = QStringLiteral("0000000000001");

    QVERIFY(CheckQuanXian(user, qxSonHuoDanXiuGai, RefusalStyle::Documents));
    QVERIFY(CheckQuanXian(user, qxWuXu, RefusalStyle::Documents));
    QVERIFY(prompter.calls().isEmpty());

    QVERIFY(!CheckQuanXian(user, qxSonHuoDanShanChu, RefusalStyle::Documents));
    QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("当前用户没有“送货单删除”权限！")});
}

void UserRightsTest::oleRoundTrip()
{
    TUser user;
    user.Name = QStringLiteral("张三");
    user.Pass = QStringLiteral("8178134ede762c42e41a7b1695082e28");
    user.QuanXian = QStringLiteral("00111");

    const RemoteValue packed = user.ToOle();
    QVERIFY(packed.isArray());
    QCOMPARE(packed.lowBound(), 0);
    QCOMPARE(packed.count(), 3);
    QCOMPARE(packed.at(0).kind(), RemoteValue::Kind::Text);
    QCOMPARE(packed.at(0).toText(), user.Name);
    QCOMPARE(packed.at(1).toText(), user.Pass);
    QCOMPARE(packed.at(2).toText(), user.QuanXian);

    TUser back;
    QVERIFY(back.FromOle(packed));
    QCOMPARE(back, user);

    // Empty fields travel as empty texts, not as missing elements.
    TUser blank;
    const RemoteValue packedBlank = blank.ToOle();
    QCOMPARE(packedBlank.count(), 3);
    TUser blankBack;
    blankBack.Name = QStringLiteral("stale");
    QVERIFY(blankBack.FromOle(packedBlank));
    QCOMPARE(blankBack, blank);
}

void UserRightsTest::fromOleReadsFromTheLowerBound()
{
    const RemoteValue shifted =
        RemoteValue::array({QStringLiteral("李四"), QString(), QStringLiteral("1")}, 1);
    TUser user;
    QVERIFY(user.FromOle(shifted));
    QCOMPARE(user.Name, QStringLiteral("李四"));
    QCOMPARE(user.Pass, QString());
    QCOMPARE(user.QuanXian, QStringLiteral("1"));
}

void UserRightsTest::fromOleOfOtherValues()
{
    TUser user;
    user.Name = QStringLiteral("old");
    QVERIFY(!user.FromOle(RemoteValue()));
    QCOMPARE(user, TUser());
    QVERIFY(!user.FromOle(RemoteValue::array({QStringLiteral("only a name")})));
    QCOMPARE(user.Name, QStringLiteral("only a name"));
    QCOMPARE(user.QuanXian, QString());
}

QTEST_APPLESS_MAIN(UserRightsTest)
#include "UserRightsTest.moc"
