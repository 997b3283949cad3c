#include "shared/AccountSetDb.h"
#include "shared/SqlText.h"

#include <QTest>

class SchemaStatementsTest : public QObject {
    Q_OBJECT

private slots:
    void quotedStr_data();
    void quotedStr();
    void clearDataStatementsInOrder();
};

void SchemaStatementsTest::quotedStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "shdzb"
                           << "'shdzb'";
    QTest::newRow("empty") << ""
                           << "''";
    QTest::newRow("inner quotes doubled") << "It's 'x'"
                                          << "'It''s ''x'''";
    QTest::newRow("only a quote") << "'"
                                  << "''''";
    QTest::newRow("chinese and double quote") << "管理员\""
                                              << "'管理员\"'";
}

void SchemaStatementsTest::quotedStr()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QuotedStr(text), quoted);
}

void SchemaStatementsTest::clearDataStatementsInOrder()
{
    const QStringList expected = {
        "delete from cydw",
        "delete from czy",
        "delete from khmc",
        "delete from shdzb",
        "delete from spmc",
        "delete from xhgg",
        "insert into czy(ygxm, qx) values ('管理员', '" + QString(268, '1') + "')",
    };
    QCOMPARE(clearDataStatements(), expected);
}

QTEST_GUILESS_MAIN(SchemaStatementsTest)
#include "SchemaStatementsTest.moc"
