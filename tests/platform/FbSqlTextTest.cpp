#include "platform/firebird/FbSqlText.h"

#include <QTest>

class FbSqlTextTest : public QObject {
    Q_OBJECT

private slots:
    void toPositional_data();
    void toPositional();
    void splitScript_data();
    void splitScript();
};

void FbSqlTextTest::toPositional_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("template insert") << "insert into dymb(mblx, mbm, mb) values ('ShdMb','a', :mbb)"
                                     << "insert into dymb(mblx, mbm, mb) values ('ShdMb','a', ?)"
                                     << QStringList{"mbb"};
    QTest::newRow("two names") << "update t set a = :mbb, b = :Other where c = 1"
                               << "update t set a = ?, b = ? where c = 1" << QStringList{"mbb", "Other"};
    QTest::newRow("inside literal") << "select ':mbb' from t where x = :mbb"
                                    << "select ':mbb' from t where x = ?" << QStringList{"mbb"};
    QTest::newRow("doubled quote in literal") << "values ('It'':mbb', :mbb)"
                                              << "values ('It'':mbb', ?)" << QStringList{"mbb"};
    QTest::newRow("quoted identifier") << "select \":mbb\" from t"
                                       << "select \":mbb\" from t" << QStringList{};
    QTest::newRow("line comment") << "select 1 -- :x\nfrom t where a = :mbb"
                                  << "select 1 -- :x\nfrom t where a = ?" << QStringList{"mbb"};
    QTest::newRow("block comment") << "select /* :x; '*/ :mbb from t"
                                   << "select /* :x; '*/ ? from t" << QStringList{"mbb"};
    QTest::newRow("colon without name") << "select '12:30', 1 : 2 from t"
                                        << "select '12:30', 1 : 2 from t" << QStringList{};
    QTest::newRow("unterminated literal") << "values ('abc :mbb"
                                          << "values ('abc :mbb" << QStringList{};
    QTest::newRow("name runs to end") << "values (:mbb"
                                      << "values (?" << QStringList{"mbb"};
}

void FbSqlTextTest::toPositional()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    QStringList found;
    QCOMPARE(FbSqlText::toPositional(sql, &found), expected);
    QCOMPARE(found, names);
}

void FbSqlTextTest::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("only comments") << "-- nothing\n/* still; nothing */\n" << QStringList{};
    QTest::newRow("two statements, last without terminator")
        << "create table a (x integer);\n  insert into a values (1)"
        << QStringList{"create table a (x integer)", "insert into a values (1)"};
    QTest::newRow("terminator in literal and identifier")
        << "insert into a values ('x;y', 'It''s; ok');select \"a;b\" from a;"
        << QStringList{"insert into a values ('x;y', 'It''s; ok')", "select \"a;b\" from a"};
    QTest::newRow("terminator in comments")
        << "create table a (x integer); -- a; b\n/* c; d */ create table b (y integer);"
        << QStringList{"create table a (x integer)", "create table b (y integer)"};
    QTest::newRow("set term around a trigger")
        << "set term ^ ;\ncreate trigger t for a before insert as\nbegin\n  new.x = 1;\nend^\nSET TERM ; ^\n"
           "insert into a values (2);"
        << QStringList{"create trigger t for a before insert as\nbegin\n  new.x = 1;\nend",
                       "insert into a values (2)"};
    QTest::newRow("isql commands are left out")
        << "SET SQL DIALECT 3;\nset names UTF8;\ninsert into a values (1);\ncommit;\nCOMMIT WORK;\n"
           "set generator g to 5;"
        << QStringList{"insert into a values (1)", "set generator g to 5"};
}

void FbSqlTextTest::splitScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(FbSqlText::splitScript(script), statements);
}

QTEST_GUILESS_MAIN(FbSqlTextTest)
#include "FbSqlTextTest.moc"
