#include "shared/Ini.h"
#include "shared/IniFile.h"
#include "shared/Net.h"
#include "shared/Text.h"

#include <QTemporaryDir>
#include <QTest>

class TextUtilsTest : public QObject {
    Q_OBJECT
private slots:
    void splitStr_data();
    void splitStr();
    void splitStrReplacesOldContent();
    void repeatAndChoose();
    void trimText_data();
    void trimText();
    void isIpStr_data();
    void isIpStr();
    void iniWrappersKeepArgumentOrder();
    void iniReadStrArr_data();
    void iniReadStrArr();

private:
    QTemporaryDir m_dir;
};

void TextUtilsTest::splitStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("empty text") << ""
                                << "," << QStringList();
    QTest::newRow("no separator") << "abc"
                                  << "," << QStringList{"abc"};
    QTest::newRow("plain") << "a,b,c"
                           << "," << QStringList{"a", "b", "c"};
    QTest::newRow("trailing separator") << "a,b,"
                                        << "," << QStringList{"a", "b"};
    QTest::newRow("empty piece") << "a,,b"
                                 << "," << QStringList{"a", "", "b"};
    QTest::newRow("leading separator") << ",a"
                                       << "," << QStringList{"", "a"};
    QTest::newRow("only a separator") << ","
                                      << "," << QStringList{""};
    QTest::newRow("empty piece before the end") << "a,,"
                                                << "," << QStringList{"a", ""};
    QTest::newRow("multi-char separator") << "a||b||c"
                                          << "||" << QStringList{"a", "b", "c"};
    QTest::newRow("half a multi-char separator") << "a|b||c|"
                                                 << "||" << QStringList{"a|b", "c|"};
    QTest::newRow("multi-char trailing") << "1<>2<>"
                                         << "<>" << QStringList{"1", "2"};
    QTest::newRow("case-sensitive") << "aXbxc"
                                    << "x" << QStringList{"aXb", "c"};
    QTest::newRow("empty separator") << "abc"
                                     << "" << QStringList{"abc"};
    QTest::newRow("chinese") << "张三，李四"
                             << "，" << QStringList{"张三", "李四"};
}

void TextUtilsTest::splitStr()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, parts);
    TStrArr_vt out;
    SplitStr(text, separator, out);
    QCOMPARE(out, parts);
    QCOMPARE(SplitStr(text, separator), parts);
}

void TextUtilsTest::splitStrReplacesOldContent()
{
    TStrArr_vt out{"old", "content"};
    SplitStr(QString(), QStringLiteral(","), out);
    QVERIFY(out.isEmpty());
    out = {"old"};
    SplitStr(QStringLiteral("x,y"), QStringLiteral(","), out);
    QCOMPARE(out, (QStringList{"x", "y"}));
}

void TextUtilsTest::repeatAndChoose()
{
    QCOMPARE(RepeatStr(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    QCOMPARE(RepeatStr(QStringLiteral("ab"), 0), QString());
    QCOMPARE(RepeatStr(QStringLiteral("ab"), -2), QString());
    QCOMPARE(RepeatStr(QStringLiteral("1"), 268).size(), 268);

    QCOMPARE(IfThenStr(true, QStringLiteral("是"), QStringLiteral("否")), QStringLiteral("是"));
    QCOMPARE(IfThenStr(false, QStringLiteral("是"), QStringLiteral("否")), QStringLiteral("否"));
    QCOMPARE(IfThenStr(false, 1, 2), 2);
    // Error numbers do not fit into 32 bits.
    QCOMPARE(IfThenStr(true, qint64(201101251618), qint64(0)), qint64(201101251618));
}

void TextUtilsTest::trimText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("spaces") << "  abc  "
                            << "abc";
    QTest::newRow("control characters") << QStringLiteral("\t\r\n\x01 a b \x1f\n") << "a b";
    QTest::newRow("inner kept") << "a \t b"
                                << "a \t b";
    QTest::newRow("ideographic space kept") << "\u3000名\u3000"
                                            << "\u3000名\u3000";
    QTest::newRow("only blanks") << " \t "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TextUtilsTest::trimText()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimText(text), trimmed);
}

void TextUtilsTest::isIpStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("1.2.3.4") << "1.2.3.4" << true;
    QTest::newRow("192.168.0.1") << "192.168.0.1" << true;
    QTest::newRow("range not checked") << "999.1.1.1" << true;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("letters") << "a.b.c.d" << false;
    QTest::newRow("empty part") << "1..3.4" << false;
    QTest::newRow("trailing dot") << "1.2.3.4." << false;
    QTest::newRow("minus one") << "1.2.3.-1" << false;
    QTest::newRow("hex") << "0x1.2.3.4" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("host name") << "localhost" << false;
    QTest::newRow("overflow") << "99999999999.1.1.1" << false;
}

void TextUtilsTest::isIpStr()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsIpStr(text), valid);
}

void TextUtilsTest::iniWrappersKeepArgumentOrder()
{
    const QString file = m_dir.filePath(QStringLiteral("order/Set.Ini"));
    QVERIFY(IniWriteStr(QStringLiteral("Ip"), QStringLiteral("FuWuSeZhi"), QStringLiteral("10.0.0.1"), file));
    QVERIFY(IniWriteInt(QStringLiteral("Port"), QStringLiteral("FuWuSeZhi"), 1687, file));
    QVERIFY(IniWriteBool(QStringLiteral("Auto"), QStringLiteral("FuWuSeZhi"), true, file));

    const IniFile ini(file);
    QCOMPARE(ini.readString(QStringLiteral("FuWuSeZhi"), QStringLiteral("Ip"), QString()),
             QStringLiteral("10.0.0.1"));
    QCOMPARE(ini.readInt(QStringLiteral("FuWuSeZhi"), QStringLiteral("Port"), 0), 1687);

    QCOMPARE(IniReadStr(QStringLiteral("Ip"), QStringLiteral("FuWuSeZhi"), file), QStringLiteral("10.0.0.1"));
    QCOMPARE(IniReadInt(QStringLiteral("Port"), QStringLiteral("FuWuSeZhi"), file, 0), 1687);
    QCOMPARE(IniReadBool(QStringLiteral("Auto"), QStringLiteral("FuWuSeZhi"), file, false), true);
    QCOMPARE(IniReadStr(QStringLiteral("Missing"), QStringLiteral("FuWuSeZhi"), file, QStringLiteral("d")),
             QStringLiteral("d"));
    QCOMPARE(IniReadInt(QStringLiteral("Missing"), QStringLiteral("FuWuSeZhi"), file, 7), 7);
    QCOMPARE(IniReadBool(QStringLiteral("Auto"), QStringLiteral("NoSection"), file, false), false);
}

void TextUtilsTest::iniReadStrArr_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("def");
    QTest::addColumn<QStringList>("result");

    const QStringList def{"个", "件", "箱"};
    QTest::newRow("missing key") << false << "" << def << def;
    QTest::newRow("same as default") << true << "个,件,箱" << def << def;
    QTest::newRow("trimmed same as default") << true << "  个,件,箱 " << def << def;
    QTest::newRow("own list") << true << "米,吨" << def << QStringList{"米", "吨"};
    QTest::newRow("empty piece and trailing comma") << true << "x,,y," << def << QStringList{"x", "", "y"};
    QTest::newRow("empty value") << true << "" << def << QStringList();
    QTest::newRow("no default") << true << "p" << QStringList() << QStringList{"p"};
    QTest::newRow("nothing at all") << false << "" << QStringList() << QStringList();
}

void TextUtilsTest::iniReadStrArr()
{
    QFETCH(bool, stored);
    QFETCH(QString, value);
    QFETCH(QStringList, def);
    QFETCH(QStringList, result);

    const QString file = m_dir.filePath(QStringLiteral("arr-%1.ini").arg(QTest::currentDataTag()));
    QVERIFY(IniWriteStr(QStringLiteral("Other"), QStringLiteral("Words"), QStringLiteral("1"), file));
    if (stored)
        QVERIFY(IniWriteStr(QStringLiteral("DanWei"), QStringLiteral("Words"), value, file));

    TStrArr_vt out{"stale"};
    IniReadStrArr(QStringLiteral("DanWei"), QStringLiteral("Words"), file, out, def);
    QCOMPARE(out, result);
}

QTEST_APPLESS_MAIN(TextUtilsTest)
#include "TextUtilsTest.moc"
