#include "shared/ColInfo.h"
#include "shared/DefaultColInfos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

TColInfo_vt col(const QString &name, TLieXianShiFangShi xsfs = lxsXianShi,
                TLieTianXieFangShi txfs = ltxTianXie)
{
    TColInfo_vt c;
    c.DbZdm = name;
    c.CxXsm = name.toLower();
    c.XSFS = xsfs;
    c.TXfs = txfs;
    return c;
}

// Four columns covering every mode kind, with a sort state and lock count that
// a file without a ColSortConfig section visibly resets.
TCols_vt fixture()
{
    TCols_vt m;
    m.ColInfos = {col("A"), col("B", lxsBiXian, ltxBiBuTian), col("C", lxsYinCang, ltxBuTian),
                  col("D", lxsBiYin, ltxBiTian)};
    m.SortFields = {"B"};
    m.SortValues = {"asc"};
    m.SortField = "B";
    m.SortValue = "asc";
    m.SortType = MuiltFieldSort;
    m.setSuoDinLieSu(1);
    return m;
}

// Compact picture of everything a file can change.
QString describe(const TCols_vt &m)
{
    QStringList cols;
    for (const TColInfo_vt &c : m.ColInfos)
        cols << QStringLiteral("%1:%2:%3:%4:%5").arg(c.DbZdm).arg(c.Lk).arg(c.Dqfs).arg(c.XSFS).arg(c.TXfs);
    return QStringLiteral("%1 | lock=%2 sort=%3 %4 type=%5 fields=%6 values=%7")
        .arg(cols.join(' '))
        .arg(m.SuoDinLieSu())
        .arg(m.SortField, m.SortValue)
        .arg(int(m.SortType))
        .arg(m.SortFields.join(','), m.SortValues.join(','));
}

void compareModels(const TCols_vt &actual, const TCols_vt &expected)
{
    QCOMPARE(actual.ColInfos, expected.ColInfos);
    QCOMPARE(actual.SuoDinLieSu(), expected.SuoDinLieSu());
    QCOMPARE(actual.SortFields, expected.SortFields);
    QCOMPARE(actual.SortValues, expected.SortValues);
    QCOMPARE(actual.SortField, expected.SortField);
    QCOMPARE(actual.SortValue, expected.SortValue);
    QCOMPARE(actual.SortType, expected.SortType);
}

} // namespace

class ColInfoTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath("cols.ini");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        f.write(bytes);
        return path;
    }

    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void emptyModel()
    {
        const TCols_vt m;
        QCOMPARE(m.ColCount(), 0);
        QCOMPARE(m.GetColsCount(), 0);
        QCOMPARE(m.SuoDinLieSu(), 0);
        QCOMPARE(m.SortType, SingleFieldSort);
        QCOMPARE(m.GetSql(), QStringLiteral("select"));
        QCOMPARE(m.IndexOfDbZdm("A"), -1);
    }

    void lookupIgnoresAsciiCaseOnly()
    {
        TCols_vt m;
        m.ColInfos = {col("LSH"), col("djbh"), col("DJBH")};
        m.ColInfos[1].CxXsm = QStringLiteral("单据编号");
        m.ColInfos[2].CxXsm = QStringLiteral("Ä");
        QCOMPARE(m.IndexOfDbZdm("DjBh"), 1); // first match
        QCOMPARE(m.IndexOfDbZdm("lsh"), 0);
        QCOMPARE(m.IndexOfDbZdm("LSH "), -1);
        QCOMPARE(m.IndexOfCxXsm(QStringLiteral("单据编号")), 1);
        QCOMPARE(m.IndexOfCxXsm(QStringLiteral("ä")), -1); // only ASCII letters fold
        QCOMPARE(m.IndexOfCxXsm(QStringLiteral("LSH")), 0);
    }

    void getSqlListsEveryColumn()
    {
        TCols_vt m = fixture();
        QCOMPARE(m.GetSql(), QStringLiteral("select A,B,C,D"));
        m.ColInfos = {col("ywrq")};
        QCOMPARE(m.GetSql(), QStringLiteral("select ywrq"));
    }

    void setSort_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("expected"); // single: field value; multi: values
        // start: single DJBH/Asc, multi [KHMC, DJBH] / [DESC, asc]
        QTest::newRow("single same field Asc toggles") << 0 << "djbh" << true << "DJBH desc";
        QTest::newRow("single new field starts asc") << 0 << "KHMC" << true << "KHMC asc";
        QTest::newRow("multi toggles its own entry") << 1 << "khmc" << true << "asc,asc";
        QTest::newRow("multi second entry") << 1 << "DJBH" << true << "DESC,desc";
        QTest::newRow("multi unknown field") << 1 << "YWRQ" << false << "DESC,asc";
    }

    void setSort()
    {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(bool, changed);
        QFETCH(QString, expected);
        TCols_vt m;
        DanJuZbzdSet(m);
        m.SortType = TSortType(type);
        m.SortField = "DJBH";
        m.SortValue = "Asc";
        m.SortFields = {"KHMC", "DJBH"};
        m.SortValues = {"DESC", "asc"};
        QCOMPARE(m.SetSort(field), changed);
        if (type == SingleFieldSort) {
            QCOMPARE(m.SortField + ' ' + m.SortValue, expected);
            QCOMPARE(m.SortValues.join(','), QStringLiteral("DESC,asc"));
        } else {
            QCOMPARE(m.SortValues.join(','), expected);
            QCOMPARE(m.SortField + ' ' + m.SortValue, QStringLiteral("DJBH Asc"));
            QCOMPARE(m.SortFields.join(','), QStringLiteral("KHMC,DJBH"));
        }
    }

    void setSortTogglesBackAndForth()
    {
        TCols_vt m = fixture();
        m.SortType = SingleFieldSort;
        QVERIFY(m.SetSort("A"));
        QCOMPARE(m.SortValue, QStringLiteral("asc"));
        QVERIFY(m.SetSort("a"));
        QCOMPARE(m.SortValue, QStringLiteral("desc"));
        QVERIFY(m.SetSort("A"));
        QCOMPARE(m.SortValue, QStringLiteral("asc"));
    }

    void multiSortWithMissingValueGetsOne()
    {
        TCols_vt m = fixture();
        m.SortFields = {"A", "B"};
        m.SortValues = {};
        QVERIFY(m.SetSort("B"));
        QCOMPARE(m.SortValues, (QStringList{"", "asc"}));
    }

    void setSortFromStrLst_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("order");
        QTest::newRow("full list") << QStringList{"D", "C", "B", "A"} << "DCBA";
        QTest::newRow("partial keeps the rest in order") << QStringList{"c"} << "CABD";
        QTest::newRow("twice taken once") << QStringList{"B", "b", "B"} << "BACD";
        QTest::newRow("unknown and blank ignored") << QStringList{"X", "", "  ", "D"} << "DABC";
        QTest::newRow("empty list") << QStringList{} << "ABCD";
    }

    void setSortFromStrLst()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, order);
        TCols_vt m = fixture();
        const TCols_vt before = m;
        m.SetSortFromStrLst(names);
        QString actual;
        for (const TColInfo_vt &c : m.ColInfos) {
            actual += c.DbZdm;
            QCOMPARE(c, before.ColInfos[before.IndexOfDbZdm(c.DbZdm)]); // whole records move
        }
        QCOMPARE(actual, order);
    }

    void saveWritesExactText()
    {
        TCols_vt m;
        m.ColInfos = {col("LSH", lxsBiYin, ltxBiBuTian), col("DJ", lxsYinCang, ltxBuTian)};
        m.ColInfos[1].Lk = 120;
        m.ColInfos[1].Dqfs = dqfsRight;
        m.setSuoDinLieSu(1);
        m.SortField = "DJ";
        m.SortValue = "Asc";
        m.SortType = MuiltFieldSort;
        m.SortFields = {"DJ", "LSH"};
        m.SortValues = {"desc", "asc", "surplus"};
        const QString path = m_dir.filePath("sub/exact.ini");
        m.SaveToFile(path);
        QCOMPARE(readBytes(path), QByteArray("[LSH]\r\n"
                                             "fLk=80\r\n"
                                             "fDqfs=2\r\n"
                                             "fXianShiFangShi=3\r\n"
                                             "fTianXieFangShi=3\r\n"
                                             "[DJ]\r\n"
                                             "fLk=120\r\n"
                                             "fDqfs=1\r\n"
                                             "fXianShiFangShi=1\r\n"
                                             "fTianXieFangShi=1\r\n"
                                             "[ColSortConfig]\r\n"
                                             "sort=LSH,DJ,\r\n"
                                             "LockedColCount=1\r\n"
                                             "LastSortField=DJ\r\n"
                                             "LastSortValue=Asc\r\n"
                                             "LastSortType=1\r\n"
                                             "SortFields=DJ,LSH,\r\n"
                                             "SortValues=desc,asc,\r\n"));
        QCOMPARE(m.SortValues, (QStringList{"desc", "asc"}));

        m.SortValues = {};
        m.SaveToFile(path);
        QVERIFY(readBytes(path).endsWith("SortFields=DJ,LSH,\r\nSortValues=,,\r\n"));
        QCOMPARE(m.SortValues, (QStringList{"", ""}));
    }

    void saveFailureThrows()
    {
        TCols_vt m = fixture();
        const QString blocker = writeFile("x");
        for (const QString &path : {m_dir.path(), blocker + "/sub/cols.ini"}) {
            bool thrown = false;
            try {
                m.SaveToFile(path);
            } catch (const std::runtime_error &e) {
                thrown = true;
                QVERIFY(qstrlen(e.what()) > 0);
            }
            QVERIFY2(thrown, qPrintable(path));
        }
    }

    void roundTrip()
    {
        TCols_vt m;
        DanJuZbzdSet(m);
        m.SetSortFromStrLst({"KHMC", "YWRQ", "DJBH"});
        m.ColInfos[0].Lk = 200;
        m.ColInfos[1].Dqfs = dqfsLeft;
        m.ColInfos[2].Lk = 45;
        m.ColInfos[m.IndexOfDbZdm("DDH")].XSFS = lxsYinCang;
        m.ColInfos[m.IndexOfDbZdm("BZ")].TXfs = ltxBuTian;
        m.ColInfos[m.IndexOfDbZdm("BZ")].Dqfs = dqfsRight;
        m.setSuoDinLieSu(3);
        m.SortType = MuiltFieldSort;
        m.SortFields = {"KHMC", "DJBH", "YWRQ"};
        m.SortValues = {"asc", "DESC", "desc"};
        m.SortField = "YWRQ";
        m.SortValue = "Asc";

        const QString path = m_dir.filePath("round.ini");
        m.SaveToFile(path);
        TCols_vt loaded;
        DanJuZbzdSet(loaded);
        loaded.SetFromFile(path);
        compareModels(loaded, m);

        const QByteArray first = readBytes(path);
        loaded.SaveToFile(path);
        QCOMPARE(readBytes(path), first);
    }

    void missingFileChangesNothing()
    {
        TCols_vt m = fixture();
        m.SetFromFile(m_dir.filePath("none/cols.ini"));
        compareModels(m, fixture());
        m.SetFromFile(m_dir.path()); // a folder is not a file either
        compareModels(m, fixture());
    }

    void setFromFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // Columns as name:Lk:Dqfs:XSFS:TXfs. A=0/0, B=2/3, C=1/1, D=3/2 by default.
        const QString cols = QStringLiteral("A:80:2:0:0 B:80:2:2:3 C:80:2:1:1 D:80:2:3:2");
        const QString reset = QStringLiteral("lock=0 sort=A desc type=0 fields=B values=asc");

        QTest::newRow("no config section resets sort and lock")
            << QByteArray("[A]\r\n") << cols + " | " + reset;
        QTest::newRow("width and alignment") << QByteArray("[C]\r\nfLk=450\r\nfDqfs=0\r\n")
                                             << "A:80:2:0:0 B:80:2:2:3 C:450:0:1:1 D:80:2:3:2 | " + reset;
        QTest::newRow("ordinary modes 0 and 1 taken")
            << QByteArray("[A]\r\nfXianShiFangShi=1\r\nfTianXieFangShi=1\r\n[C]\r\nfXianShiFangShi=0\r\n"
                          "fTianXieFangShi=0\r\n")
            << "A:80:2:1:1 B:80:2:2:3 C:80:2:0:0 D:80:2:3:2 | " + reset;
        QTest::newRow("ordinary display 2 hides, fill 3 fills in")
            << QByteArray("[A]\r\nfXianShiFangShi=2\r\nfTianXieFangShi=3\r\n[C]\r\nfXianShiFangShi=3\r\n"
                          "fTianXieFangShi=2\r\n")
            << "A:80:2:1:0 B:80:2:2:3 C:80:2:1:0 D:80:2:3:2 | " + reset;
        QTest::newRow("default modes 2 and 3 ignored")
            << QByteArray("[B]\r\nfXianShiFangShi=0\r\nfTianXieFangShi=0\r\n[D]\r\nfXianShiFangShi=1\r\n"
                          "fTianXieFangShi=1\r\n")
            << cols + " | " + reset;
        QTest::newRow("out-of-range numbers keep the current value")
            << QByteArray("[A]\r\nfDqfs=7\r\nfXianShiFangShi=-1\r\nfTianXieFangShi=-3\r\n"
                          "[ColSortConfig]\r\nLastSortType=5\r\nLockedColCount=-2\r\n")
            << cols + " | " + reset;
        QTest::newRow("malformed integers read as default")
            << QByteArray("[A]\r\nfLk=12px\r\nfDqfs=x\r\nfXianShiFangShi=\r\n[ColSortConfig]\r\n"
                          "LockedColCount=two\r\nLastSortType=1.0\r\n")
            << cols + " | " + reset;
        QTest::newRow("section and key names in other case")
            << QByteArray("[c]\r\nFLK=99\r\n[colsortconfig]\r\nSORT=D,\r\nlockedcolcount=2\r\n"
                          "LASTSORTFIELD=c\r\nlastsorttype=1\r\n")
            << "D:80:2:3:2 A:80:2:0:0 B:80:2:2:3 C:99:2:1:1 | lock=2 sort=c desc type=1 fields=B values=asc";
        QTest::newRow("sort names a column twice and an unknown one")
            << QByteArray("[ColSortConfig]\r\nsort=C,X,C,\r\n")
            << "C:80:2:1:1 A:80:2:0:0 B:80:2:2:3 D:80:2:3:2 | lock=0 sort=C desc type=0 fields=B values=asc";
        QTest::newRow("locked count above column count")
            << QByteArray("[ColSortConfig]\r\nLockedColCount=5\r\n") << cols + " | " + reset;
        QTest::newRow("locked count equal to column count")
            << QByteArray("[ColSortConfig]\r\nLockedColCount=4\r\n")
            << cols + " | lock=4 sort=A desc type=0 fields=B values=asc";
        QTest::newRow("unknown last sort field becomes first column")
            << QByteArray("[ColSortConfig]\r\nsort=D,\r\nLastSortField=ZZ\r\nLastSortValue=ASC\r\n")
            << "D:80:2:3:2 A:80:2:0:0 B:80:2:2:3 C:80:2:1:1 | lock=0 sort=D ASC type=0 fields=B values=asc";
        QTest::newRow("last sort value Asc keeps its spelling")
            << QByteArray("[ColSortConfig]\r\nLastSortValue=  Asc  \r\n")
            << cols + " | lock=0 sort=A Asc type=0 fields=B values=asc";
        QTest::newRow("other sort words become desc")
            << QByteArray("[ColSortConfig]\r\nLastSortValue=ascending\r\n") << cols + " | " + reset;
        QTest::newRow("sort fields naming only unknown fields")
            << QByteArray("[ColSortConfig]\r\nSortFields=X,Y,\r\nSortValues=Asc,up,\r\n")
            << cols + " | lock=0 sort=A desc type=0 fields=A values=Asc";
        QTest::newRow("duplicate sort fields dropped case-sensitively, values stay in place")
            << QByteArray("[ColSortConfig]\r\nSortFields=B,A,B,a,\r\nSortValues=asc,DESC,asc,x,\r\n")
            << cols + " | lock=0 sort=A desc type=0 fields=B,A,a values=asc,DESC,asc";
        QTest::newRow("empty piece between commas is no field")
            << QByteArray("[ColSortConfig]\r\nSortFields=C,,D,\r\nSortValues=asc,\r\n")
            << cols + " | lock=0 sort=A desc type=0 fields=C,D values=asc,desc";
        QTest::newRow("empty sort fields fall back to the first column")
            << QByteArray("[ColSortConfig]\r\nSortFields=\r\nSortValues=\r\n")
            << cols + " | lock=0 sort=A desc type=0 fields=A values=desc";
        QTest::newRow("stored text equal to the current array keeps it")
            << QByteArray("[ColSortConfig]\r\nSortFields= B \r\nSortValues=asc\r\n") << cols + " | " + reset;
    }

    void setFromFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        TCols_vt m = fixture();
        m.SetFromFile(writeFile(file));
        QCOMPARE(describe(m), expected);
    }

    void lockedCountAgainstThirteenColumns_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("20") << QByteArray("20") << 0;
        QTest::newRow("13") << QByteArray("13") << 13;
        QTest::newRow("14") << QByteArray("14") << 0;
        QTest::newRow("3") << QByteArray("3") << 3;
    }

    void lockedCountAgainstThirteenColumns()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        TCols_vt m;
        DanJuZbzdSet(m);
        QCOMPARE(m.ColCount(), 13);
        m.SetFromFile(writeFile("[ColSortConfig]\r\nLockedColCount=" + stored + "\r\n"));
        QCOMPARE(m.SuoDinLieSu(), expected);
    }

    void modelWithoutColumnsSurvivesAFile()
    {
        TCols_vt m;
        m.SetFromFile(writeFile("[ColSortConfig]\r\nsort=A,\r\nSortFields=A,\r\nLockedColCount=1\r\n"));
        QCOMPARE(describe(m), QStringLiteral(" | lock=0 sort= desc type=0 fields= values="));
        m.SaveToFile(m_dir.filePath("empty.ini"));
        QCOMPARE(readBytes(m_dir.filePath("empty.ini")),
                 QByteArray("[ColSortConfig]\r\nsort=\r\nLockedColCount=0\r\nLastSortField=\r\n"
                            "LastSortValue=desc\r\nLastSortType=0\r\nSortFields=\r\nSortValues=\r\n"));
    }
};

QTEST_GUILESS_MAIN(ColInfoTest)
#include "ColInfoTest.moc"
