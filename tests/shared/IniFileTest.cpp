#include "shared/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class IniFileTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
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

    // A file as a person or another program may have left it: mixed case, LF
    // only, blanks, a comment, a key before any section, a repeated section.
    QString sample()
    {
        return writeFile(QStringLiteral("sample.ini"), "orphan=0\n"
                                                       "; comment\n"
                                                       "[Main]\n"
                                                       "  Name  =  Alpha Beta  \n"
                                                       "Count=12\n"
                                                       "count=99\n"
                                                       "Empty=\n"
                                                       "\n"
                                                       "[other]\n"
                                                       "Name=Other\n"
                                                       "[MAIN]\n"
                                                       "Late=1\n");
    }

private slots:
    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "Main"
                               << "Name"
                               << "Alpha Beta";
        QTest::newRow("other case") << "mAIN"
                                    << "NAME"
                                    << "Alpha Beta";
        QTest::newRow("first key wins") << "main"
                                        << "COUNT"
                                        << "12";
        QTest::newRow("empty value is not missing") << "Main"
                                                    << "Empty"
                                                    << "";
        QTest::newRow("second section") << "OTHER"
                                        << "name"
                                        << "Other";
        QTest::newRow("only first section is searched") << "Main"
                                                        << "Late"
                                                        << "<def>";
        QTest::newRow("missing key") << "Main"
                                     << "Nope"
                                     << "<def>";
        QTest::newRow("missing section") << "Nope"
                                         << "Name"
                                         << "<def>";
        QTest::newRow("key outside any section") << ""
                                                 << "orphan"
                                                 << "<def>";
    }

    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile ini(sample());
        QCOMPARE(ini.readString(section, key, QStringLiteral("<def>")), expected);
    }

    void sectionsAndKeys()
    {
        const IniFile ini(sample());
        QCOMPARE(ini.sections(), (QStringList{"Main", "other"}));
        QVERIFY(ini.hasKey("MAIN", "empty"));
        QVERIFY(!ini.hasKey("Main", "Late"));
        QVERIFY(ini.exists());
        const IniFile missing(m_dir.filePath("nothing.ini"));
        QVERIFY(!missing.exists());
        QCOMPARE(missing.readString("a", "b", "d"), QStringLiteral("d"));
        QCOMPARE(missing.readInt("a", "b", 7), 7);
        QVERIFY(missing.sections().isEmpty());
    }

    void readNumbers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<bool>("asBool");
        // default: 42 and true
        QTest::newRow("plain") << QByteArray("17") << 17 << true;
        QTest::newRow("zero") << QByteArray("0") << 0 << false;
        QTest::newRow("negative") << QByteArray("-5") << -5 << true;
        QTest::newRow("plus sign") << QByteArray("+7") << 7 << true;
        QTest::newRow("padded") << QByteArray("   8   ") << 8 << true;
        QTest::newRow("trailing text") << QByteArray("12px") << 42 << true;
        QTest::newRow("text") << QByteArray("abc") << 42 << true;
        QTest::newRow("empty") << QByteArray("") << 42 << true;
        QTest::newRow("sign only") << QByteArray("-") << 42 << true;
        QTest::newRow("hex") << QByteArray("0x10") << 42 << true;
        QTest::newRow("overflow") << QByteArray("99999999999") << 42 << true;
        QTest::newRow("word true") << QByteArray("TRUE") << 42 << true;
        QTest::newRow("word false") << QByteArray("false") << 42 << false;
    }

    void readNumbers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        const IniFile ini(writeFile("numbers.ini", "[s]\r\nk=" + stored + "\r\n"));
        QCOMPARE(ini.readInt("S", "K", 42), asInt);
        QCOMPARE(ini.readBool("S", "K", true), asBool);
    }

    void unknownBoolWordGivesDefault()
    {
        const IniFile ini(writeFile("bool.ini", "[s]\r\nk=yes\r\n"));
        QCOMPARE(ini.readBool("s", "k", false), false);
        QCOMPARE(ini.readBool("s", "k", true), true);
    }

    void writeKeepsOtherLines()
    {
        const QString path = sample();
        IniFile ini(path);
        QVERIFY(ini.writeString("MAIN", "count", "13"));     // replaced in place, file spelling kept
        QVERIFY(ini.writeInt("main", "Added", 5));           // end of section, before the blank line
        QVERIFY(ini.writeBool("Other", "Flag", true));       // end of a section followed by another
        QVERIFY(ini.writeString("New", "Key", "  value  ")); // new section at the end
        QCOMPARE(readBytes(path), QByteArray("orphan=0\r\n"
                                             "; comment\r\n"
                                             "[Main]\r\n"
                                             "  Name  =  Alpha Beta  \r\n"
                                             "Count=13\r\n"
                                             "count=99\r\n"
                                             "Empty=\r\n"
                                             "Added=5\r\n"
                                             "\r\n"
                                             "[other]\r\n"
                                             "Name=Other\r\n"
                                             "Flag=1\r\n"
                                             "[MAIN]\r\n"
                                             "Late=1\r\n"
                                             "\r\n"
                                             "[New]\r\n"
                                             "Key=value\r\n"));
        QCOMPARE(ini.readInt("main", "count", 0), 13);
        QCOMPARE(ini.readBool("other", "flag", false), true);
    }

    void writeCreatesFolderAndFile()
    {
        const QString path = m_dir.filePath("a/b/Set.Ini");
        IniFile ini(path);
        QVERIFY(ini.writeString("FuWuSeZhi", "Ip", "127.0.0.1"));
        QVERIFY(ini.writeInt("FuWuSeZhi", "Port", 1687));
        QCOMPARE(readBytes(path), QByteArray("[FuWuSeZhi]\r\nIp=127.0.0.1\r\nPort=1687\r\n"));
    }

    void chineseValuesAreUtf8()
    {
        const QString path = m_dir.filePath("cn.ini");
        IniFile ini(path);
        const QString company = QStringLiteral("上海贸易有限公司");
        QVERIFY(ini.writeString(QStringLiteral("公司"), QStringLiteral("名称"), company));
        QCOMPARE(readBytes(path), QStringLiteral("[公司]\r\n名称=%1\r\n").arg(company).toUtf8());
        QCOMPARE(ini.readString(QStringLiteral("公司"), QStringLiteral("名称"), QString()), company);
    }

    void byteOrderMarkIsReadAndKept()
    {
        const QString path = writeFile("bom.ini", "\xEF\xBB\xBF[s]\r\nk=v\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString("s", "k", ""), QStringLiteral("v"));
        QVERIFY(ini.writeString("s", "k", "w"));
        QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF[s]\r\nk=w\r\n"));
    }

    void refusedWritesLeaveFileAlone_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << "s"
                                             << "k"
                                             << "a\r\n[evil]";
        QTest::newRow("equals in key") << "s"
                                       << "k=x"
                                       << "v";
        QTest::newRow("empty key") << "s"
                                   << " "
                                   << "v";
        QTest::newRow("bracket in section") << "s]x"
                                            << "k"
                                            << "v";
        QTest::newRow("empty section") << ""
                                       << "k"
                                       << "v";
    }

    void refusedWritesLeaveFileAlone()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = writeFile("refuse.ini", "[s]\r\nk=1\r\n");
        IniFile ini(path);
        QVERIFY(!ini.writeString(section, key, value));
        QCOMPARE(readBytes(path), QByteArray("[s]\r\nk=1\r\n"));
    }

    void writeFailureIsReported()
    {
        // The target is a folder, and a file stands where a folder is needed.
        IniFile onFolder(m_dir.path());
        QVERIFY(!onFolder.writeString("s", "k", "v"));
        const QString file = writeFile("plain.txt", "x");
        IniFile underFile(file + "/sub/Set.Ini");
        QVERIFY(!underFile.writeString("s", "k", "v"));
        QCOMPARE(underFile.readString("s", "k", "d"), QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFileTest.moc"
