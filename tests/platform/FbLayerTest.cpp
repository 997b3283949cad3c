#include "platform/dataset/Decimal.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbEnvironment.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbServices.h"
#include "platform/firebird/FbTransaction.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>
#include <firebird/Interface.h>
#include <thread>

// Everything the databases of this system use, in one table.
static const char *const AllTypesTable =
    "create table t (id integer not null, code varchar(17), name varchar(100), amount numeric(18,4),"
    " small smallint, big bigint, ratio double precision, d date, ts timestamp, tm time, fixed char(5),"
    " flag boolean, mb blob sub_type binary, note blob sub_type text,"
    " constraint pk_t primary key (id), constraint unq_t_code unique (code))";

class FbLayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void createsWithPageSizeAndCharset();
    void openAndCreateFailures();
    void typesRoundTrip();
    void blobParameter_data();
    void blobParameter();
    void affectedRows();
    void constraintErrorsCarryTheirNames();
    void rollbackLeavesNothing();
    void parameterisedQueryIsPreparedOnceAndBindsTexts();
    void attachmentUsedByAnotherThread();
    void scriptRunsStatementByStatement();
    void backupThenRestore();
    void restoreWhileAttachedFails();
    void backupOfMissingDatabaseFails();
    void closedAndMisusedObjectsFailCleanly();
    void nonAsciiPath();

private:
    QString dbPath(const QString &name) const { return m_caseDir + '/' + name; }
    FbAttachment createWithTable(const QString &name);

    QTemporaryDir m_dir;
    QString m_caseDir;
};

void FbLayerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FbEnvironment::setLockFolder(m_dir.filePath("lock")));
}

void FbLayerTest::cleanupTestCase()
{
    // Stop the engine before the temporary folder with its lock files goes.
    FbEnvironment::shutdown();
    FbEnvironment::shutdown();
    QVERIFY_THROWS_EXCEPTION(FbError, FbAttachment::open(dbPath("after-shutdown.fdb")));
}

void FbLayerTest::init()
{
    m_caseDir = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
    if (QTest::currentDataTag())
        m_caseDir += '-' + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    QVERIFY(QDir().mkpath(m_caseDir));
}

FbAttachment FbLayerTest::createWithTable(const QString &name)
{
    FbAttachment db = FbAttachment::create(dbPath(name));
    db.execute(AllTypesTable);
    return db;
}

void FbLayerTest::createsWithPageSizeAndCharset()
{
    FbAttachment db = FbAttachment::create(dbPath("new.fdb"));
    QVERIFY(db.isOpen());
    QCOMPARE(db.path(), dbPath("new.fdb"));
    const DataPacket info = db.select("select mon$page_size, mon$sql_dialect, current_user,"
                                      " (select trim(rdb$character_set_name) from rdb$database)"
                                      " from mon$database");
    QCOMPARE(info.rowCount(), 1);
    QCOMPARE(info.rows[0][0].toInt(), 16384);
    QCOMPARE(info.rows[0][1].toInt(), 3);
    QCOMPARE(info.rows[0][2].toString(), QString("SYSDBA"));
    QCOMPARE(info.rows[0][3].toString(), QString("UTF8"));

    // The lock files go where we asked (unless the user chose a folder himself).
    if (FbEnvironment::lockFolder() == QDir(m_dir.filePath("lock")).absolutePath())
        QVERIFY(!QDir(FbEnvironment::lockFolder()).isEmpty());
    // Too late to move them now.
    QVERIFY(!FbEnvironment::setLockFolder(m_dir.filePath("other-lock")));
}

void FbLayerTest::openAndCreateFailures()
{
    FbAttachment::create(dbPath("exists.fdb")).close();
    try {
        FbAttachment::create(dbPath("exists.fdb"));
        QFAIL("creating over an existing file must fail");
    } catch (const FbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY_THROWS_EXCEPTION(FbError, FbAttachment::open(dbPath("missing.fdb")));
    QVERIFY_THROWS_EXCEPTION(FbError, FbAttachment::open(QString()));
    QVERIFY(!QFile::exists(dbPath("missing.fdb")));
    FbAttachment reopened = FbAttachment::open(dbPath("exists.fdb"));
    QVERIFY(reopened.isOpen());
}

void FbLayerTest::typesRoundTrip()
{
    FbAttachment db = createWithTable("types.fdb");
    db.execute(
        "insert into t (id, code, name, amount, small, big, ratio, d, ts, tm, fixed, flag, note) values"
        " (1, '20240229134559123', '管理员 It''s', 12.3456, -7, 9000000000, 2.5, '2024-2-29',"
        " '2024-02-29 13:45:59.123', '23:59:58.5', 'ab', true, '长文本 text')");
    db.execute("insert into t (id, code, name, amount) values (2, '', '', -0.0001)");
    db.execute("insert into t (id) values (3)");

    const DataPacket p =
        db.select("select id, code, name, amount, small, big, ratio, d, ts, tm, fixed, flag, mb,"
                  " note, amount * amount as sq, name as \"Alias\" from t order by id");
    const QList<DataField> expected = {
        {"ID", FieldType::Integer, 0, 0},    {"CODE", FieldType::Text, 17, 0},
        {"NAME", FieldType::Text, 100, 0},   {"AMOUNT", FieldType::Decimal, 0, 4},
        {"SMALL", FieldType::Integer, 0, 0}, {"BIG", FieldType::BigInt, 0, 0},
        {"RATIO", FieldType::Double, 0, 0},  {"D", FieldType::Date, 0, 0},
        {"TS", FieldType::Timestamp, 0, 0},  {"TM", FieldType::Time, 0, 0},
        {"FIXED", FieldType::Text, 5, 0},    {"FLAG", FieldType::Boolean, 0, 0},
        {"MB", FieldType::Blob, 0, 0},       {"NOTE", FieldType::TextBlob, 0, 0},
        {"SQ", FieldType::Decimal, 0, 8},    {"Alias", FieldType::Text, 100, 0},
    };
    QCOMPARE(p.fields, expected);
    QCOMPARE(p.rowCount(), 3);

    const QVariantList &full = p.rows[0];
    QCOMPARE(full[0], QVariant(1));
    QCOMPARE(full[1], QVariant(QString("20240229134559123")));
    QCOMPARE(full[2], QVariant(QString("管理员 It's")));
    const Decimal amount = full[3].value<Decimal>();
    QCOMPARE(amount.units(), 123456);
    QCOMPARE(amount.scale(), 4);
    QCOMPARE(full[4], QVariant(-7));
    QCOMPARE(full[5], QVariant(qlonglong(9000000000LL)));
    QCOMPARE(full[6], QVariant(2.5));
    QCOMPARE(full[7], QVariant(QDate(2024, 2, 29)));
    QCOMPARE(full[8], QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 59, 123))));
    QCOMPARE(full[9], QVariant(QTime(23, 59, 58, 500)));
    QCOMPARE(full[10], QVariant(QString("ab"))); // CHAR padding is not data
    QCOMPARE(full[11], QVariant(true));
    QVERIFY(!full[12].isValid());
    QCOMPARE(full[13], QVariant(QString("长文本 text")));
    QCOMPARE(full[14].value<Decimal>().units(), 15241383936LL);
    QCOMPARE(full[14].value<Decimal>().scale(), 8);

    // Empty text is not NULL, and a small negative decimal keeps its sign.
    const QVariantList &empty = p.rows[1];
    QVERIFY(empty[1].isValid());
    QCOMPARE(empty[1].toString(), QString());
    QCOMPARE(empty[3].value<Decimal>().units(), -1);
    QCOMPARE(empty[3].value<Decimal>().scale(), 4);

    const QVariantList &nulls = p.rows[2];
    for (int column = 1; column < nulls.size(); ++column)
        QVERIFY2(!nulls[column].isValid(), qPrintable(p.fields[column].name));

    // A query without rows still describes its columns.
    const DataPacket none = db.select("select id, amount from t where id < 0");
    QCOMPARE(none.rowCount(), 0);
    QCOMPARE(none.fieldCount(), 2);
    QCOMPARE(none.fields[1].scale, 4);
}

void FbLayerTest::blobParameter_data()
{
    QTest::addColumn<QByteArray>("blob");
    QByteArray large(200000, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    QTest::newRow("large binary") << large;
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("null") << QByteArray();
}

void FbLayerTest::blobParameter()
{
    QFETCH(QByteArray, blob);
    FbAttachment db = createWithTable("blob.fdb");
    db.execute("insert into t (id, name) values (1, 'x:mbb')");
    QCOMPARE(db.execute("update t set mb = :mbb where name = 'x:mbb' -- :mbb is only bound once here", blob),
             1);
    const DataPacket p = db.select("select mb from t");
    QCOMPARE(p.rows[0][0].isValid(), !blob.isNull());
    QCOMPARE(p.rows[0][0].toByteArray(), blob);
}

void FbLayerTest::affectedRows()
{
    FbAttachment db = createWithTable("rows.fdb");
    FbTransaction tr(db);
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(tr.execute(QString("insert into t (id) values (%1)").arg(id)), 1);
    QCOMPARE(tr.execute("update t set small = 1"), 3);
    QCOMPARE(tr.execute("delete from t where id > 1"), 2);
    QCOMPARE(tr.execute("update t set small = 2 where id = 99"), 0);
    QCOMPARE(tr.select("select count(*) from t").rows[0][0].toLongLong(), 1);
    tr.commit();
    QVERIFY(!tr.isActive());
}

void FbLayerTest::constraintErrorsCarryTheirNames()
{
    FbAttachment db = createWithTable("errors.fdb");
    db.execute("create table child (id integer, constraint fk_child_t foreign key (id) references t (id))");
    db.execute("insert into t (id, code) values (1, 'A')");

    struct Case {
        const char *sql;
        const char *words[2];
    };
    const Case cases[] = {
        {"insert into t (id, code) values (2, 'A')", {"PRIMARY or UNIQUE KEY", "\"UNQ_T_CODE\""}},
        {"insert into t (id, code) values (1, 'B')", {"PRIMARY or UNIQUE KEY", "\"PK_T\""}},
        {"insert into child (id) values (5)", {"FOREIGN KEY", "\"FK_CHILD_T\""}},
        {"select nothing from t", {"Column unknown", "NOTHING"}},
    };
    for (const Case &c : cases) {
        try {
            db.execute(c.sql);
            QFAIL(c.sql);
        } catch (const FbError &e) {
            for (const char *word : c.words)
                QVERIFY2(e.message().contains(QLatin1String(word)), qPrintable(e.message()));
            QVERIFY(e.code() != 0);
        }
    }
    QCOMPARE(db.select("select count(*) from t").rows[0][0].toInt(), 1);
}

void FbLayerTest::rollbackLeavesNothing()
{
    FbAttachment db = createWithTable("rollback.fdb");
    {
        FbTransaction tr(db);
        tr.execute("insert into t (id) values (1)");
        QCOMPARE(tr.select("select count(*) from t").rows[0][0].toInt(), 1);
    } // not committed
    {
        FbTransaction tr(db);
        tr.execute("insert into t (id) values (2)");
        tr.rollback();
        QVERIFY(!tr.isActive());
    }
    {
        // A failing statement leaves the transaction usable; only what is committed stays.
        FbTransaction tr(db);
        tr.execute("insert into t (id) values (3)");
        QVERIFY_THROWS_EXCEPTION(FbError, tr.execute("insert into t (id) values (3)"));
        tr.commit();
    }
    const DataPacket p = db.select("select id from t");
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(p.rows[0][0].toInt(), 3);
}

void FbLayerTest::parameterisedQueryIsPreparedOnceAndBindsTexts()
{
    FbAttachment db = createWithTable("params.fdb");
    const QString jí = QString::fromUtf8("\xF0\xA0\xAE\xB7");
    db.execute("insert into t (id, name) values (1, 'A_B')");
    db.execute("insert into t (id, name) values (2, 'AxB')");
    db.execute("insert into t (id, name) values (3, '" + jí + "')");
    db.execute("insert into t (id, name) values (4, 'O''Brien')");
    const QString byName = "select id from t where name = ?";
    // The same statement runs in one transaction after another; texts bind literally.
    for (int round = 0; round < 2; ++round) {
        FbTransaction tr(db, {FbTransactionOptions::Isolation::ReadCommitted, true, -1});
        for (const auto &[name, id] : std::vector<std::pair<QString, int>>{{"A_B", 1}, {jí, 3}, {"O'Brien", 4}}) {
            const DataPacket p = tr.select(byName, {name});
            QCOMPARE(p.rowCount(), 1);
            QCOMPARE(p.rows[0][0].toInt(), id);
        }
        QCOMPARE(tr.select(byName, {"A%"}).rowCount(), 0);
        // The parameter takes the column's type: a longer text fails unless the statement widens it.
        QVERIFY_THROWS_EXCEPTION(FbError, tr.select(byName, {QString(300, 'x')}));
        QCOMPARE(tr.select("select id from t where name = cast(? as varchar(1000))", {QString(300, 'x')}).rowCount(), 0);
        // The engine converts a text parameter for a numeric column.
        QCOMPARE(tr.select("select name from t where id = ?", {"2"}).rows[0][0].toString(), QString("AxB"));
        QVERIFY_THROWS_EXCEPTION(FbError, tr.select(byName, {}));
        tr.commit();
    }
    // Cached statements go before the attachment detaches, so it detaches cleanly.
    QVERIFY(db.close());
}

void FbLayerTest::attachmentUsedByAnotherThread()
{
    // Made here, used there: the server's pool hands connections to call threads.
    FbAttachment db = createWithTable("threads.fdb");
    QString failure;
    std::thread worker([&] {
        try {
            FbTransaction tr(db);
            tr.execute("insert into t (id, name) values (1, 'worker')");
            tr.commit();
        } catch (const FbError &e) {
            failure = e.message();
        }
    });
    worker.join();
    QCOMPARE(failure, QString());
    QCOMPARE(db.select("select name from t").rows[0][0].toString(), QString("worker"));

    // Made there, used here after that thread has ended.
    FbAttachment fromWorker;
    std::thread opener([&] {
        try {
            fromWorker = FbAttachment::open(dbPath("threads.fdb"));
        } catch (const FbError &e) {
            failure = e.message();
        }
    });
    opener.join();
    QCOMPARE(failure, QString());
    QCOMPARE(fromWorker.execute("update t set name = 'main'"), 1);
    QCOMPARE(db.select("select name from t").rows[0][0].toString(), QString("main"));
}

void FbLayerTest::scriptRunsStatementByStatement()
{
    FbAttachment db = FbAttachment::create(dbPath("script.fdb"));
    db.executeScript("create table a (id integer not null, note varchar(20) default 'x;y');\n"
                     "create sequence g_a;\n"
                     "set term ^ ;\n"
                     "create trigger a_bi for a before insert as\n"
                     "begin\n  if (new.id is null) then new.id = next value for g_a;\nend^\n"
                     "set term ; ^\n"
                     "-- the table exists now: the DDL above was committed\n"
                     "insert into a (id, note) values (null, 'It''s');\n"
                     "insert into a (id) values (null);\n"
                     "commit;\n");
    const DataPacket p = db.select("select id, note from a order by id");
    QCOMPARE(p.rowCount(), 2);
    QCOMPARE(p.rows[0][1].toString(), QString("It's"));
    QCOMPARE(p.rows[1][0].toInt(), 2);
    QCOMPARE(p.rows[1][1].toString(), QString("x;y"));

    try {
        db.executeScript("insert into a (id) values (10);\ninsert into missing_table values (1);\n"
                         "insert into a (id) values (11);");
        QFAIL("the script must stop at the failing statement");
    } catch (const FbError &e) {
        QVERIFY(e.message().contains("MISSING_TABLE"));
        QVERIFY(e.message().contains("insert into missing_table"));
    }
    QCOMPARE(db.select("select count(*) from a where id >= 10").rows[0][0].toInt(), 1);
}

// A database with a page size of its own, so a restore shows it sets 16384.
static void createWithPageSize(const QString &path, int pageSize)
{
    using namespace Firebird;
    ThrowStatusWrapper status(FbEnvironment::master()->getStatus());
    IXpbBuilder *dpb = FbEnvironment::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&status, isc_dpb_page_size, pageSize);
    dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
    IAttachment *a = FbEnvironment::provider()->createDatabase(
        &status, QFile::encodeName(path).constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    a->detach(&status);
    status.dispose();
}

void FbLayerTest::backupThenRestore()
{
    const QString path = dbPath("source.fdb");
    const QString backup = dbPath("source.VtBak");
    createWithPageSize(path, 8192);
    {
        FbAttachment db = FbAttachment::open(path);
        db.execute(AllTypesTable);
        db.execute("insert into t (id, name, amount) values (1, '备份', 1.5)");
        db.execute("update t set mb = :mbb", QByteArray("\x00\x01\x02", 3));
    }
    QStringList lines;
    FbServices().backup(path, backup, [&](const QString &line) { lines.append(line); });
    QVERIFY(QFileInfo(backup).size() > 0);
    QVERIFY(lines.size() > 5);
    QVERIFY(lines.join('\n').contains("gbak:"));

    {
        FbAttachment db = FbAttachment::open(path);
        db.execute("delete from t");
        db.execute("insert into t (id) values (99)");
    }
    lines.clear();
    FbServices().restore(backup, path, [&](const QString &line) { lines.append(line); });
    QVERIFY(!lines.isEmpty());

    FbAttachment db = FbAttachment::open(path);
    const DataPacket p =
        db.select("select id, name, amount, mb, (select mon$page_size from mon$database) from t");
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(p.rows[0][1].toString(), QString("备份"));
    QCOMPARE(p.rows[0][2].value<Decimal>().units(), 15000);
    QCOMPARE(p.rows[0][3].toByteArray(), QByteArray("\x00\x01\x02", 3));
    QCOMPARE(p.rows[0][4].toInt(), 16384);

    // A restore to a new file works as well, without a line handler.
    FbServices().restore(backup, dbPath("copy.fdb"));
    QCOMPARE(FbAttachment::open(dbPath("copy.fdb")).select("select count(*) from t").rows[0][0].toInt(), 1);
}

void FbLayerTest::restoreWhileAttachedFails()
{
    const QString path = dbPath("busy.fdb");
    const QString backup = dbPath("busy.VtBak");
    FbAttachment::create(path).execute(AllTypesTable);
    FbServices().backup(path, backup);

    FbAttachment db = FbAttachment::open(path);
    db.execute("insert into t (id) values (7)");
    try {
        FbServices().restore(backup, path);
        QFAIL("restoring over an attached database must fail");
    } catch (const FbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // The attached database is untouched and still usable.
    QCOMPARE(db.select("select id from t").rows.value(0).value(0).toInt(), 7);
}

void FbLayerTest::backupOfMissingDatabaseFails()
{
    QVERIFY_THROWS_EXCEPTION(FbError, FbServices().backup(dbPath("none.fdb"), dbPath("none.VtBak")));
    QVERIFY_THROWS_EXCEPTION(FbError, FbServices().restore(dbPath("none.VtBak"), dbPath("none.fdb")));
    QVERIFY(!QFile::exists(dbPath("none.fdb")));
}

void FbLayerTest::closedAndMisusedObjectsFailCleanly()
{
    FbAttachment closed;
    QVERIFY(!closed.isOpen());
    QVERIFY(closed.close());
    QVERIFY_THROWS_EXCEPTION(FbError, closed.execute("select 1 from rdb$database"));
    QVERIFY_THROWS_EXCEPTION(FbError, closed.select("select 1 from rdb$database"));
    QVERIFY_THROWS_EXCEPTION(FbError, closed.executeScript("select 1 from rdb$database;"));
    QVERIFY_THROWS_EXCEPTION(FbError, FbTransaction{closed});

    FbAttachment db = createWithTable("misuse.fdb");
    QVERIFY_THROWS_EXCEPTION(FbError, db.select("delete from t"));
    QVERIFY_THROWS_EXCEPTION(FbError, db.execute("update t set mb = :other", QByteArray("x")));
    QVERIFY_THROWS_EXCEPTION(FbError, db.execute("update t set name = :mbb", QByteArray("x")));
    QVERIFY_THROWS_EXCEPTION(FbError, db.execute("update t set name = ?"));
    QVERIFY_THROWS_EXCEPTION(FbError, db.select("select id from t where id = ?"));

    FbTransaction tr(db);
    tr.commit();
    QVERIFY_THROWS_EXCEPTION(FbError, tr.commit());
    QVERIFY_THROWS_EXCEPTION(FbError, tr.execute("delete from t"));
    tr.rollback();

    // A moved-from attachment is simply closed.
    FbAttachment moved = std::move(db);
    QVERIFY(!db.isOpen());
    QVERIFY_THROWS_EXCEPTION(FbError, db.execute("delete from t"));

    // A transaction that outlives its attachment's close fails or finishes, but never crashes.
    {
        FbTransaction late(moved);
        late.execute("insert into t (id) values (1)");
        moved.close();
        QVERIFY(!moved.isOpen());
        try {
            late.execute("insert into t (id) values (2)");
        } catch (const FbError &) {
        }
    }
    FbAttachment again = FbAttachment::open(dbPath("misuse.fdb"));
    QCOMPARE(again.select("select count(*) from t").rows[0][0].toInt(), 0);
}

void FbLayerTest::nonAsciiPath()
{
    const QString folder = dbPath("账套 ü");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/data.mdb";
    FbAttachment::create(path).execute("create table a (x integer)");
    QVERIFY(QFile::exists(path));
    FbAttachment db = FbAttachment::open(path);
    QCOMPARE(db.execute("insert into a values (1)"), 1);
    FbServices().backup(path, folder + "/备份.VtBak");
    QVERIFY(QFile::exists(folder + "/备份.VtBak"));
}

QTEST_GUILESS_MAIN(FbLayerTest)
#include "FbLayerTest.moc"
