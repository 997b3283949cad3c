#include "platform/dataset/DataPacket.h"
#include "server/core/BianHaoGuiZe.h"
#include "server/core/BianHaoLocks.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <thread>

class ServerNumberingTest : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void ruleFromPacket();
    void stem_data();
    void stem();
    void nextNumber_data();
    void nextNumber();
    void runningOutOfDigits();
    void highestNumberSql();
    void reservedNumbersAreSkippedUntilTheSaveEnds();
    void numberCommittedDuringAnotherReadStaysTaken();
    void serialNumbersStayUniqueWithinOneMillisecond();
    void serialNumber();
    void identifiers_data();
    void identifiers();
};

void ServerNumberingTest::layout_data()
{
    QTest::addColumn<QString>("bhw");
    QTest::addColumn<int>("nian");
    QTest::addColumn<int>("yue");
    QTest::addColumn<int>("ri");
    QTest::addColumn<int>("sun");

    QTest::newRow("4223") << "4223" << 4 << 2 << 2 << 3;
    QTest::newRow("2201") << "2201" << 2 << 2 << 0 << 1;
    QTest::newRow("too short reads as 4223") << "49" << 4 << 2 << 2 << 3;
    QTest::newRow("empty reads as 4223") << "" << 4 << 2 << 2 << 3;
    QTest::newRow("3920 falls back per digit") << "3920" << 4 << 2 << 2 << 0;
    QTest::newRow("2006") << "2006" << 2 << 0 << 0 << 6;
    QTest::newRow("running 7 is too many") << "4227" << 4 << 2 << 2 << 4;
    QTest::newRow("only the first four count") << "22029" << 2 << 2 << 0 << 2;
    QTest::newRow("letters take the fallbacks") << "ab c" << 4 << 2 << 2 << 4;
}

void ServerNumberingTest::layout()
{
    QFETCH(QString, bhw);
    const TBianHaoGuiZeInfo rule = BianHao::RuleFromLayout("shdzb", "SH", bhw);
    QCOMPARE(rule.MinCen, QString("shdzb"));
    QCOMPARE(rule.QianZui, QString("SH"));
    QTEST(rule.Nian, "nian");
    QTEST(rule.Yue, "yue");
    QTEST(rule.Ri, "ri");
    QTEST(rule.Sun, "sun");
}

void ServerNumberingTest::ruleFromPacket()
{
    DataPacket packet;
    packet.fields = {
        {"STM", FieldType::Text, 20, 0}, {"QZ", FieldType::Text, 20, 0}, {"BHW", FieldType::Text, 4, 0}};

    // No rule row: the default layout with the day.
    TBianHaoGuiZeInfo expected{"shdzb", "No.", 4, 2, 2, 3};
    QCOMPARE(BianHao::RuleFromPacket(packet, "shdzb"), expected);

    packet.rows.append(QVariantList{"shdzb", "SH", "2201"});
    expected = {"shdzb", "SH", 2, 2, 0, 1};
    QCOMPARE(BianHao::RuleFromPacket(packet, "shdzb"), expected);

    // A NULL layout is read like a short one.
    packet.rows[0][2] = QVariant();
    expected = {"shdzb", "SH", 4, 2, 2, 3};
    QCOMPARE(BianHao::RuleFromPacket(packet, "shdzb"), expected);

    // More than one row is as good as none.
    packet.rows.append(QVariantList{"shdzb", "XX", "2201"});
    expected = {"shdzb", "No.", 4, 2, 2, 3};
    QCOMPARE(BianHao::RuleFromPacket(packet, "shdzb"), expected);
}

void ServerNumberingTest::stem_data()
{
    QTest::addColumn<QString>("qz");
    QTest::addColumn<QString>("bhw");
    QTest::addColumn<QString>("stem");

    QTest::newRow("default") << "No."
                             << "4223"
                             << "No.20110615";
    QTest::newRow("two-digit year and month") << "SH"
                                              << "2201"
                                              << "SH1106";
    QTest::newRow("year only") << ""
                               << "4003"
                               << "2011";
    QTest::newRow("day without month") << "D"
                                       << "2023"
                                       << "D1115";
}

void ServerNumberingTest::stem()
{
    QFETCH(QString, qz);
    QFETCH(QString, bhw);
    const TBianHaoGuiZeInfo rule = BianHao::RuleFromLayout("shdzb", qz, bhw);
    QTEST(BianHao::Stem(rule, QDate(2011, 6, 15)), "stem");
}

void ServerNumberingTest::nextNumber_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<int>("sun");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("next");

    QTest::newRow("first of the day") << "No.20110615" << 3 << ""
                                      << "No.20110615001";
    QTest::newRow("after 007") << "No.20110615" << 3 << "No.20110615007"
                               << "No.20110615008";
    QTest::newRow("after 099") << "No.20110615" << 3 << "No.20110615099"
                               << "No.20110615100";
    QTest::newRow("no running digits") << "No.20110615" << 0 << ""
                                       << "No.201106151";
    QTest::newRow("stem text inside the running digits") << "11" << 3 << "11011"
                                                         << "11012";
    QTest::newRow("rest that is no number") << "SH1106" << 2 << "SH1106ab"
                                            << "SH110601";
    QTest::newRow("six digits") << "X" << 6 << "X000041"
                                << "X000042";
}

void ServerNumberingTest::nextNumber()
{
    QFETCH(QString, stem);
    QFETCH(int, sun);
    QFETCH(QString, highest);
    QTEST(BianHao::NextNumber(stem, sun, highest), "next");
}

void ServerNumberingTest::runningOutOfDigits()
{
    // One running digit: after SH11069 comes SH110610, which is longer than the layout,
    // so the highest number of the layout stays SH11069 and the same number comes again.
    const TBianHaoGuiZeInfo rule = BianHao::RuleFromLayout("shdzb", "SH", "2201");
    const QString stem = BianHao::Stem(rule, QDate(2011, 6, 10));
    QCOMPARE(BianHao::NextNumber(stem, rule.Sun, "SH11068"), QString("SH11069"));
    QCOMPARE(BianHao::NextNumber(stem, rule.Sun, "SH11069"), QString("SH110610"));
    QVERIFY(BianHao::HighestNumberSql("shdzb", stem, rule.Sun).contains("CHAR_LENGTH(djbh) = 7"));
    QVERIFY(!BianHao::OutgrowsRule("SH11069", stem, rule.Sun));
    QVERIFY(BianHao::OutgrowsRule("SH110610", stem, rule.Sun));
    // Characters, not UTF-16 units: a prefix outside the basic plane is one character.
    QVERIFY(!BianHao::OutgrowsRule("𠮷1106999", "𠮷1106", 3));
    QVERIFY(BianHao::OutgrowsRule("𠮷11061000", "𠮷1106", 3));
    // Without running digits the number never has the layout's length anyway.
    QVERIFY(!BianHao::OutgrowsRule("Z201106151", "Z20110615", 0));
}

void ServerNumberingTest::highestNumberSql()
{
    QCOMPARE(
        BianHao::HighestNumberSql("shdzb", "No.20110615", 3),
        QString("select djbh from shdzb where djbh starting with 'No.20110615' and CHAR_LENGTH(djbh) = 14 "
                "order by djbh desc rows 1 to 1"));
    // A quote in the prefix stays inside the text value.
    QCOMPARE(BianHao::HighestNumberSql("shdzb", "A'B", 1),
             QString("select djbh from shdzb where djbh starting with 'A''B' and CHAR_LENGTH(djbh) = 4 "
                     "order by djbh desc rows 1 to 1"));
    // Wildcards are plain characters, and a character outside the basic plane counts once.
    QVERIFY(BianHao::HighestNumberSql("shdzb", "A_%", 2)
                .contains("starting with 'A_%' and CHAR_LENGTH(djbh) = 5"));
    QVERIFY(BianHao::HighestNumberSql("shdzb", QString::fromUtf8("\xF0\xA0\xAE\xB7"), 3)
                .contains("CHAR_LENGTH(djbh) = 4"));
}

void ServerNumberingTest::serialNumber()
{
    const QString lsh = BianHao::SerialNumber(QDateTime(QDate(2011, 6, 15), QTime(9, 5, 7, 42)));
    QCOMPARE(lsh, QString("20110615090507042"));
    QCOMPARE(lsh.size(), 17);
    QCOMPARE(BianHao::SerialNumber(QDateTime(QDate(2011, 12, 31), QTime(23, 59, 59, 999))),
             QString("20111231235959999"));
}

void ServerNumberingTest::identifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("shdzb") << "shdzb" << true;
    QTest::newRow("upper") << "SHDZB" << true;
    QTest::newRow("underscore") << "shd_zb1" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("statement") << "shdzb; delete from czy" << false;
    QTest::newRow("comment") << "shdzb--" << false;
    QTest::newRow("leading digit") << "1shdzb" << false;
}

void ServerNumberingTest::identifiers()
{
    QFETCH(QString, name);
    QTEST(BianHao::IsPlainIdentifier(name), "plain");
}

void ServerNumberingTest::reservedNumbersAreSkippedUntilTheSaveEnds()
{
    TBianHaoLocks numbering;
    const QString stem = "No.20110615";
    QString committed; // the highest number in the table
    const auto fromTable = [&] { return BianHao::NextNumber(stem, 3, committed); };
    const auto next = [&](const QString &n) { return BianHao::NextNumber(stem, 3, n); };

    auto first = numbering.Take("shop", "shdzb", fromTable, next);
    auto second = numbering.Take("SHOP", "SHDZB", fromTable, next);
    auto otherSet = numbering.Take("shop2", "shdzb", fromTable, next);
    QCOMPARE(first.Number(), QString("No.20110615001"));
    QCOMPARE(second.Number(), QString("No.20110615002"));
    QCOMPARE(otherSet.Number(), QString("No.20110615001"));

    // The first save fails: its number is free again and the next save takes it.
    first.release();
    auto third = numbering.Take("shop", "shdzb", fromTable, next);
    QCOMPARE(third.Number(), QString("No.20110615001"));
    // Committed numbers come from the table once their reservation has ended.
    committed = third.Number();
    third.release();
    committed = second.Number();
    second.release();
    QCOMPARE(numbering.Take("shop", "shdzb", fromTable, next).Number(), QString("No.20110615003"));
    // A failed number query reserves nothing.
    QVERIFY(numbering
                .Take(
                    "shop", "shdzb", [] { return QString(); }, next)
                .Number()
                .isEmpty());
    otherSet.release();
    QCOMPARE(numbering.Reserved(), 0);
}

// A save's read of the highest number may begin before another save commits and not see
// that number; the other save's reservation must last until the read is over.
void ServerNumberingTest::numberCommittedDuringAnotherReadStaysTaken()
{
    TBianHaoLocks numbering;
    const QString stem = "No.20110615";
    const auto next = [&](const QString &n) { return BianHao::NextNumber(stem, 3, n); };
    auto first = numbering.Take(
        "shop", "shdzb", [&] { return next(QString()); }, next);
    QCOMPARE(first.Number(), QString("No.20110615001"));

    QSemaphore reading;
    QString secondNumber;
    std::thread second([&] {
        auto r = numbering.Take(
            "shop", "shdzb",
            [&] {
                reading.release();
                QThread::msleep(200);   // the first save commits meanwhile
                return next(QString()); // read before that commit: the table looked empty
            },
            next);
        secondNumber = r.Number();
    });
    reading.acquire();
    first.release(); // committed
    second.join();
    QCOMPARE(secondNumber, QString("No.20110615002"));
}

void ServerNumberingTest::serialNumbersStayUniqueWithinOneMillisecond()
{
    TLshSource serials;
    const QDateTime moment(QDate(2011, 6, 15), QTime(9, 5, 7, 998));
    QCOMPARE(serials.Next(moment), QString("20110615090507998"));
    QCOMPARE(serials.Next(moment), QString("20110615090507999"));
    QCOMPARE(serials.Next(moment), QString("20110615090508000"));
    // A clock that went back still gets fresh numbers of 17 digits.
    QCOMPARE(serials.Next(moment.addSecs(-60)), QString("20110615090508001"));
}

QTEST_APPLESS_MAIN(ServerNumberingTest)
#include "ServerNumberingTest.moc"
