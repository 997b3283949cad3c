#include "platform/dataset/Decimal.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbEnvironment.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbTransaction.h"
#include "shared/AccountSetDb.h"
#include "shared/MyDataSet.h"
#include "shared/SqlText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The account-set template, the registry and the template cache as the
// programs create them from db/, checked by the statements the system runs.
class SchemaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void serverDatabasesAreMadeOnce();
    void templateShipsTheNumberingRuleAndPrintTemplates();
    void textColumnsHoldTheLongestEntries();
    void newHeaderIsNotPrintedNorPosted();
    void deletingHeaderDeletesItsLines();
    void duplicateWordFailsAndChangesNothing_data();
    void duplicateWordFailsAndChangesNothing();
    void rulePrefixesStayApart();
    void djbhHasADescendingIndex();
    void upgradeAddsMissingListIndexes();
    void everyConstraintIsNamed();
    void lineViewJoinsHeaders();
    void clearDataLeavesOneAdministrator();
    void clearDataStopsAtFirstFailure();
    void registryRefusesNamesDifferingInCase();
    void templateCacheTakesTemplates();
    void failedCreationLeavesNoFile();
    void dataSetHoldsAQueryResult();
    void dataSetFailures();

private:
    QString dataDir() const { return m_dir.filePath("data"); }
    int count(const QString &sql) { return m_db.select(sql).rows.value(0).value(0).toInt(); }
    void insertHeader(const QString &lsh, const QString &djbh);

    QTemporaryDir m_dir;
    FbAttachment m_db; // a fresh account set per test: a byte copy of data.mdb
};

void SchemaTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FbEnvironment::setLockFolder(m_dir.filePath("lock")));
    ensureServerDatabases(dataDir(), PELLOMAR_DB_DIR);
}

void SchemaTest::cleanupTestCase()
{
    FbEnvironment::shutdown();
}

void SchemaTest::init()
{
    const QString copy = m_dir.filePath(QString("%1.mdb").arg(QTest::currentTestFunction()));
    QFile::remove(copy);
    QVERIFY(QFile::copy(dataDir() + "/data.mdb", copy));
    m_db = FbAttachment::open(copy);
}

void SchemaTest::cleanup()
{
    m_db.close();
}

void SchemaTest::insertHeader(const QString &lsh, const QString &djbh)
{
    m_db.execute("insert into shdzb (LSH,DJBH,DDH,KHMC,JSR,DJJE,YWRQ,LRSJ,LRY,BZ,YX) values (" +
                 QuotedStr(lsh) + "," + QuotedStr(djbh) +
                 ",'D1','客户甲','张三',12.3456,'2024-3-5',current_timestamp,'管理员','备注',1)");
}

void SchemaTest::serverDatabasesAreMadeOnce()
{
    QVERIFY(QFile::exists(dataDir() + "/main.mdb"));
    QVERIFY(QFile::exists(dataDir() + "/data.mdb"));
    QVERIFY(QDir(dataDir()).entryList({"*.new"}).isEmpty());
    {
        FbAttachment registry = FbAttachment::open(dataDir() + "/main.mdb");
        registry.execute("insert into ztlb (ztm, ztdir) values ('keep', 'keep')");
    }
    ensureServerDatabases(dataDir(), PELLOMAR_DB_DIR); // both exist: nothing is remade
    FbAttachment registry = FbAttachment::open(dataDir() + "/main.mdb");
    QCOMPARE(registry.select("select count(*) from ztlb where ztdir = 'keep'").rows[0][0].toInt(), 1);
    registry.execute("delete from ztlb");

    const DataPacket info = m_db.select("select mon$page_size, (select trim(rdb$character_set_name)"
                                        " from rdb$database) from mon$database");
    QCOMPARE(info.rows[0][0].toInt(), 16384);
    QCOMPARE(info.rows[0][1].toString(), QString("UTF8"));
}

void SchemaTest::templateShipsTheNumberingRuleAndPrintTemplates()
{
    for (const char *table : {"shdzb", "shdcb", "shdMxSt", "khmc", "spmc", "xhgg", "cydw", "czy", "xtsz"})
        QVERIFY2(count(QString("select count(*) from %1").arg(table)) == 0, table);
    // The default templates (delivery notes and statistics), byte for byte as their files; never twice.
    const DataPacket templates =
        m_db.select("select mblx, mbm, mb from dymb where mblx = 'ShdMb' order by mbm");
    QCOMPARE(templates.rowCount(), 2);
    const DataPacket all = m_db.select("select mblx, mbm, mb from dymb");
    QCOMPARE(all.rowCount(), int(defaultTemplates(defaultTemplatesDir(PELLOMAR_DB_DIR)).size()));
    QCOMPARE(all.rowCount(), 11);
    for (int row = 0; row < all.rowCount(); ++row) {
        const QString name = all.value(row, "mbm").toString();
        QFile file(QString(PELLOMAR_DB_DIR) + "/templates/" + all.value(row, "mblx").toString() + "/" + name +
                   ".pmrt");
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(all.value(row, "mb").toByteArray(), file.readAll());
    }
    const DataPacket kinds = m_db.select("select count(distinct mblx) from dymb");
    QCOMPARE(kinds.rows[0][0].toInt(), 10); // 送货单 and the nine statistics kinds
    QCOMPARE(templates.value(0, "mbm").toString(), QString("送货单241"));
    QCOMPARE(templates.value(1, "mbm").toString(), QString("送货单A4"));
    QCOMPARE(insertDefaultTemplates(m_db, defaultTemplatesDir(PELLOMAR_DB_DIR)), 0);
    m_db.execute("delete from dymb where mbm = '送货单A4'");
    QCOMPARE(insertDefaultTemplates(m_db, defaultTemplatesDir(PELLOMAR_DB_DIR)), 1);
    QCOMPARE(count("select count(*) from dymb"), 11);
    const DataPacket rule = m_db.select("select stm, qz, bhw from bhgz");
    QCOMPARE(rule.rowCount(), 1);
    QCOMPARE(rule.rows[0], (QVariantList{"shdzb", "No.", "4223"}));

    // Every column the statements name is there, in upper case as the packets carry it.
    const DataPacket settings = m_db.select("select * from xtsz");
    QStringList names;
    for (const DataField &f : settings.fields)
        names << f.name;
    QCOMPARE(names, (QStringList{"DJXSW", "SLXSW", "JEXSW", "GSM", "GSDZ", "LXR", "DH", "CZ", "YB", "WZ",
                                 "YJ", "ZDJXSP", "ZDJXXH", "ZDJXKH", "ZDJXDW"}));
}

void SchemaTest::textColumnsHoldTheLongestEntries()
{
    // The entry forms allow this many characters; Chinese text takes 3 bytes each.
    const QString zh20 = QString(20, QChar(0x5BA2));
    m_db.execute("insert into shdzb (lsh, djbh, ddh, khmc, jsr, bz) values ('20240305101010123', " +
                 QuotedStr(QString(21, 'N')) + "," + QuotedStr(zh20) + "," + QuotedStr(zh20) + "," +
                 QuotedStr(QString(10, QChar(0x5F20))) + "," + QuotedStr(QString(100, QChar(0x5907))) + ")");
    m_db.execute("insert into bhgz (stm, qz, bhw) values ('other', " + QuotedStr(QString(6, QChar(0x7F16))) +
                 ", '4226')");
    m_db.execute("insert into czy (ygxm, qx) values ('x', " + QuotedStr(QString(268, '1')) + ")");
    m_db.execute("insert into xtsz (gsm, gsdz, lxr, dh, cz, yb, wz, yj) values (" +
                 QuotedStr(QString(50, QChar(0x516C))) + "," + QuotedStr(QString(60, QChar(0x5730))) + "," +
                 QuotedStr(QString(10, 'l')) + "," + QuotedStr(QString(30, '1')) + "," +
                 QuotedStr(QString(20, '2')) + "," + QuotedStr(QString(6, '3')) + "," +
                 QuotedStr(QString(50, 'w')) + "," + QuotedStr(QString(30, 'y')) + ")");
    QCOMPARE(m_db.select("select khmc from shdzb").rows[0][0].toString(), zh20);
}

void SchemaTest::newHeaderIsNotPrintedNorPosted()
{
    insertHeader("20240305101010123", "No.20240305001");
    const DataPacket p = m_db.select("select ydy, yrz, yx, djje, ywrq from shdzb");
    QCOMPARE(p.rows[0][0], QVariant(0));
    QCOMPARE(p.rows[0][1], QVariant(0));
    QCOMPARE(p.rows[0][2], QVariant(1));
    QCOMPARE(p.rows[0][3].value<Decimal>().units(), 123456);
    QCOMPARE(p.rows[0][4], QVariant(QDate(2024, 3, 5)));
    QCOMPARE(count("select count(*) from shdzb where yx = 1 and yrz = 0"), 1);

    // Document numbers are unique: a save maps this error text to its own message.
    try {
        insertHeader("20240305101010124", "No.20240305001");
        QFAIL("a duplicate document number must fail");
    } catch (const FbError &e) {
        QVERIFY(e.message().contains("PRIMARY or UNIQUE KEY"));
    }
    QVERIFY_THROWS_EXCEPTION(FbError, m_db.execute("update shdzb set yrz = 2"));
}

void SchemaTest::deletingHeaderDeletesItsLines()
{
    insertHeader("20240305101010123", "A1");
    insertHeader("20240305101010124", "A2");
    for (const char *lsh : {"20240305101010123", "20240305101010123", "20240305101010124"})
        m_db.execute(
            QString("insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('%1', 1, 'p', 1, 2, 2)").arg(lsh));
    QVERIFY_THROWS_EXCEPTION(FbError,
                             m_db.execute("insert into shdcb (lsh, xh) values ('nosuchheader00000', 1)"));

    QCOMPARE(m_db.execute("delete from shdzb where lsh = '20240305101010123'"), 1);
    QCOMPARE(count("select count(*) from shdcb"), 1);
    QCOMPARE(count("select count(*) from shdcb where lsh = '20240305101010124'"), 1);
}

void SchemaTest::duplicateWordFailsAndChangesNothing_data()
{
    QTest::addColumn<QString>("table");
    for (const char *table : {"khmc", "spmc", "xhgg", "cydw"})
        QTest::newRow(table) << QString(table);
}

void SchemaTest::duplicateWordFailsAndChangesNothing()
{
    QFETCH(QString, table);
    m_db.execute(QString("insert into %1 (xh, %1) values (1, '词')").arg(table));
    m_db.execute(QString("insert into %1 (%1) values ('记住的词')").arg(table)); // remembered: no position
    try {
        m_db.execute(QString("insert into %1 (%1) values ('词')").arg(table));
        QFAIL("a listed word must not be inserted twice");
    } catch (const FbError &e) {
        QVERIFY(e.message().contains("PRIMARY or UNIQUE KEY"));
    }
    const DataPacket p = m_db.select(QString("select xh, %1 from %1 order by xh nulls last").arg(table));
    QCOMPARE(p.rowCount(), 2);
    QCOMPARE(p.rows[0], (QVariantList{1, "词"}));
    QVERIFY(!p.rows[1][0].isValid());
}

void SchemaTest::rulePrefixesStayApart()
{
    // The rule dialog's save: delete the type's rule, insert the new one.
    FbTransaction save(m_db);
    save.execute("delete from bhgz where STM = 'shdzb'");
    save.execute("insert into bhgz (qz,bhw,STM) values ('SH','4203','shdzb')");
    save.commit();
    m_db.execute("insert into bhgz (qz,bhw,STM) values ('No.','4223','other')");
    try {
        m_db.execute("insert into bhgz (qz,bhw,STM) values ('SH','4223','third')");
        QFAIL("a second rule with the same prefix must fail");
    } catch (const FbError &e) {
        QVERIFY2(e.message().contains("\"UNQ1_BHGZ\""), qPrintable(e.message()));
    }
    QCOMPARE(count("select count(*) from bhgz"), 2);
}

void SchemaTest::djbhHasADescendingIndex()
{
    const DataPacket p = m_db.select("select i.rdb$index_type from rdb$indices i"
                                     " join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name"
                                     " where i.rdb$relation_name = 'SHDZB' and s.rdb$field_name = 'DJBH'"
                                     " and i.rdb$segment_count = 1 and i.rdb$index_type = 1");
    QCOMPARE(p.rowCount(), 1);
}

void SchemaTest::upgradeAddsMissingListIndexes()
{
    const QString listed = "select count(*) from rdb$indices where rdb$relation_name = 'SHDZB'"
                           " and rdb$index_name starting with 'IDX_SHDZB_'";
    // The template has them all: nothing to do.
    QCOMPARE(count(listed), 4);
    QCOMPARE(upgradeAccountSet(m_db), 0);
    // An account set from before lacks some.
    m_db.execute("drop index idx_shdzb_jsr");
    m_db.execute("drop index idx_shdzb_djbh_desc");
    QCOMPARE(count(listed), 2);
    QCOMPARE(upgradeAccountSet(m_db), 2);
    QCOMPARE(count(listed), 4);
    QCOMPARE(upgradeAccountSet(m_db), 0);
}

void SchemaTest::everyConstraintIsNamed()
{
    // Error texts name the violated constraint; a generated INTEG_nn tells nobody anything.
    const QString generated = "select count(*) from rdb$relation_constraints where rdb$constraint_name"
                              " starting with 'INTEG_'";
    QCOMPARE(count(generated), 0);
    FbAttachment registry = FbAttachment::open(dataDir() + "/main.mdb");
    QCOMPARE(registry.select(generated).rows[0][0].toInt(), 0);
    QVERIFY(count("select count(*) from rdb$relation_constraints where rdb$relation_name = 'SHDZB'") >= 5);
}

void SchemaTest::lineViewJoinsHeaders()
{
    insertHeader("20240305101010123", "A1");
    insertHeader("20240305101010124", "A2"); // no lines: not in the view
    m_db.execute("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values"
                 " ('20240305101010123', 1, '螺丝', 'M6', '个', 0.5, 10, 5, '行备注一')");
    m_db.execute("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values"
                 " ('20240305101010123', 2, '螺母', 'M6', '个', 0.25, 4, 1, '行备注二')");

    const DataPacket p = m_db.select("select * from shdMxSt order by xh");
    QStringList names;
    for (const DataField &f : p.fields)
        names << f.name;
    QCOMPARE(names, (QStringList{"LSH", "DJBH", "DDH", "KHMC", "JSR", "YX", "YWRQ", "LRY", "YDY", "YRZ", "XH",
                                 "SPMC", "XHGG", "DW", "DJ", "SL", "JE", "BZ"}));
    QCOMPARE(p.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(p.value(row, "DJBH").toString(), QString("A1"));
        QCOMPARE(p.value(row, "KHMC").toString(), QString("客户甲"));
        QCOMPARE(p.value(row, "JSR").toString(), QString("张三"));
        QCOMPARE(p.value(row, "YWRQ"), QVariant(QDate(2024, 3, 5)));
        QCOMPARE(p.value(row, "YRZ"), QVariant(0));
    }
    QCOMPARE(p.value(0, "BZ").toString(), QString("行备注一")); // the line's remark, not the header's
    QCOMPARE(p.value(1, "JE").value<Decimal>().units(), 10000);
    const DataPacket sums = m_db.select("select khmc, sum(je) from shdMxSt where yx = 1 group by khmc");
    QCOMPARE(sums.rows[0][1].value<Decimal>().units(), 60000);
}

void SchemaTest::clearDataLeavesOneAdministrator()
{
    insertHeader("20240305101010123", "A1");
    m_db.execute("insert into shdcb (lsh, xh) values ('20240305101010123', 1)");
    for (const char *table : {"khmc", "spmc", "xhgg", "cydw"})
        m_db.execute(QString("insert into %1 (%1) values ('w')").arg(table));
    m_db.execute("insert into czy (ygxm, mm, qx) values ('管理员', 'abc', '1')");
    m_db.execute("insert into czy (ygxm, mm, qx) values ('李四', null, '0')");
    m_db.execute("insert into xtsz (djxsw) values (2)");
    m_db.execute("insert into dymb (mblx, mbm, mb) values ('ShdMb', '默认', :mbb)", QByteArray("fr3"));
    const int templates = count("select count(*) from dymb");
    // the default templates and ours
    QCOMPARE(templates, int(defaultTemplates(defaultTemplatesDir(PELLOMAR_DB_DIR)).size()) + 1);

    QString failed = "unset";
    QCOMPARE(runClearData(m_db, &failed), QString());
    QCOMPARE(failed, QString());

    for (const char *table : {"shdzb", "shdcb", "khmc", "spmc", "xhgg", "cydw"})
        QVERIFY2(count(QString("select count(*) from %1").arg(table)) == 0, table);
    const DataPacket ops = m_db.select("select ygxm, mm, qx from czy");
    QCOMPARE(ops.rowCount(), 1);
    QCOMPARE(ops.rows[0][0].toString(), QString("管理员"));
    QVERIFY(!ops.rows[0][1].isValid());
    QCOMPARE(ops.rows[0][2].toString(), QString(268, '1'));
    // Rules, settings and templates stay.
    QCOMPARE(count("select count(*) from bhgz"), 1);
    QCOMPARE(count("select count(*) from xtsz"), 1);
    QCOMPARE(count("select count(*) from dymb"), templates);
}

void SchemaTest::clearDataStopsAtFirstFailure()
{
    insertHeader("20240305101010123", "A1");
    m_db.execute("insert into cydw (cydw) values ('个')");
    m_db.execute("drop table khmc"); // the third statement fails
    QString failed;
    const QString error = runClearData(m_db, &failed);
    QVERIFY(error.contains("KHMC"));
    QCOMPARE(failed, QString("delete from khmc"));
    QCOMPARE(count("select count(*) from cydw"), 0);  // ran and committed before the failure
    QCOMPARE(count("select count(*) from shdzb"), 1); // never ran

    FbAttachment closed;
    QVERIFY(!runClearData(closed, &failed).isEmpty());
    QCOMPARE(failed, QString("delete from cydw"));
}

void SchemaTest::registryRefusesNamesDifferingInCase()
{
    FbAttachment registry = FbAttachment::open(dataDir() + "/main.mdb");
    const DataPacket password = registry.select("select mm from ztglmm");
    QCOMPARE(password.rowCount(), 1);
    // The default administration password ships as a digest, not in clear.
    QVERIFY(password.rows[0][0].toString().startsWith("$p$"));
    QVERIFY(!password.rows[0][0].toString().contains("583"));

    registry.execute("insert into ztlb(ztm, ztdir, bz, jlrq) values ('shopa','shopa','', current_timestamp)");
    QVERIFY_THROWS_EXCEPTION(
        FbError,
        registry.execute(
            "insert into ztlb(ztm, ztdir, bz, jlrq) values ('ShopA','shopb','', current_timestamp)"));
    QVERIFY_THROWS_EXCEPTION(FbError,
                             registry.execute("insert into ztlb(ztm, ztdir) values ('Shop B','shopa')"));
    registry.execute("insert into ztlb(ztm, ztdir) values ('店铺', 'shopc')");
    const DataPacket rows = registry.select("select ztm, jlrq from ztlb order by ztm asc");
    QCOMPARE(rows.rowCount(), 2);
    QVERIFY(rows.value(1, "JLRQ").toDateTime().isValid()); // filled by its default
    registry.execute("delete from ztlb");
}

void SchemaTest::templateCacheTakesTemplates()
{
    const QString path = m_dir.filePath("client/shopa/dymb.mdb");
    ensureTemplateCache(path, PELLOMAR_DB_DIR);
    QByteArray template_(70000, 'x');
    template_[5] = '\0';
    {
        FbAttachment cache = FbAttachment::open(path);
        cache.execute("delete from dymb");
        cache.execute("insert into dymb(mblx, mbm, mb) values (" + QuotedStr("ShdMb") + "," +
                          QuotedStr("标准") + ",:mbb)",
                      template_);
    }
    ensureTemplateCache(path, PELLOMAR_DB_DIR); // exists: kept as it is
    FbAttachment cache = FbAttachment::open(path);
    const DataPacket p = cache.select("select mblx, mbm, mb from dymb where mblx = 'ShdMb'");
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(p.rows[0][1].toString(), QString("标准"));
    QCOMPARE(p.rows[0][2].toByteArray(), template_);
}

void SchemaTest::failedCreationLeavesNoFile()
{
    const QString scripts = m_dir.filePath("bad-scripts");
    QVERIFY(QDir().mkpath(scripts));
    QFile bad(scripts + "/registry.sql");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("create table ztlb (ztm varchar(10));\ncreate table broken (;\n");
    bad.close();

    const QString data = m_dir.filePath("bad-data");
    try {
        ensureServerDatabases(data, scripts);
        QFAIL("a broken script must fail");
    } catch (const FbError &e) {
        QVERIFY(e.message().contains("create table broken"));
    }
    QVERIFY(QDir(data).entryList(QDir::Files).isEmpty());
    QVERIFY_THROWS_EXCEPTION(FbError,
                             ensureTemplateCache(m_dir.filePath("x/dymb.mdb"), scripts)); // no script
    QVERIFY(!QFile::exists(m_dir.filePath("x/dymb.mdb")));
    QVERIFY_THROWS_EXCEPTION(FbError, createDatabaseFromScript(dataDir() + "/data.mdb",
                                                               QString(PELLOMAR_DB_DIR) + "/registry.sql"));
}

void SchemaTest::dataSetHoldsAQueryResult()
{
    insertHeader("20240305101010123", "A1");
    insertHeader("20240305101010124", "A2");
    TMyDataSet ds(&m_db);
    ds.SetCommandText("select lsh, djbh, djje, ywrq, bz from shdzb order by djbh desc");
    QCOMPARE(ds.CommandText(), QString("select lsh, djbh, djje, ywrq, bz from shdzb order by djbh desc"));
    ds.Open();
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 2);
    ds.First();
    QCOMPARE(ds.FieldByName("djbh").toString(), QString("A2"));
    ds.Next();
    QCOMPARE(ds.FieldByName("DJBH").toString(), QString("A1"));
    ds.Next();
    QVERIFY(ds.Eof());
    QVERIFY(!ds.FieldByName("djbh").isValid());
    QVERIFY(ds.Locate("lsh;DJBH", QVariantList{"20240305101010124", "a2"}, TMyDataSet::loCaseInsensitive));
    QCOMPARE(ds.RecNo(), 0);
    QVERIFY(ds.Locate("djbh", "A", TMyDataSet::loPartialKey));
    QVERIFY(!ds.Locate("djbh", "A3"));
    QVERIFY(!ds.Locate("nosuchfield", "A1"));
    QCOMPARE(ds.FindField("nosuchfield"), -1);

    // The text and binary packets carry the whole result, also to another holder.
    TMyDataSet copy;
    QVERIFY(copy.SetXmlData(ds.XmlData()));
    QCOMPARE(copy.Cds(), ds.Cds());
    QCOMPARE(copy.FieldByName("DJJE").value<Decimal>().units(), 123456);
    TMyDataSet binary;
    QVERIFY(binary.SetData(ds.GetData()));
    QCOMPARE(binary.Cds(), ds.Cds());

    ds.Close();
    QVERIFY(!ds.Active());
    QCOMPARE(ds.RecordCount(), 0);
    ds.SetCommandText("select * from czy");
    ds.Open(); // an empty result still describes its columns
    TMyDataSet empty;
    QVERIFY(empty.SetXmlData(ds.GetXmlData()));
    QCOMPARE(empty.RecordCount(), 0);
    QCOMPARE(empty.Cds().fieldCount(), 3);
}

void SchemaTest::dataSetFailures()
{
    TMyDataSet ds(&m_db);
    ds.SetCommandText("select nothing from shdzb");
    try {
        ds.Open();
        QFAIL("a bad statement must fail");
    } catch (const FbError &e) {
        QVERIFY(e.message().contains("NOTHING"));
    }
    QVERIFY(!ds.Active());

    TMyDataSet unbound;
    unbound.SetCommandText("select * from czy");
    QVERIFY_THROWS_EXCEPTION(FbError, unbound.Open());
    QVERIFY(!unbound.SetXmlData("<not a packet"));
    QVERIFY(!unbound.Active());
    FbAttachment closed;
    TMyDataSet onClosed(&closed);
    QVERIFY_THROWS_EXCEPTION(FbError, onClosed.Open());
}

QTEST_GUILESS_MAIN(SchemaTest)
#include "SchemaTest.moc"
