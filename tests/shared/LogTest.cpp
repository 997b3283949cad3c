#include "shared/Log.h"
#include "platform/ui/ScriptedPrompter.h"
#include "shared/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList readLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readAll(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QString &line : lines)
        file.write(line.toUtf8() + "\r\n");
}

bool ownerOnly(const QString &path)
{
    const QFile::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFile::Permissions p = QFileInfo(path).permissions();
    return !(p & others) && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner);
}

const QRegularExpression
    headerLine(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} 错误号：(\\d+)$"));

} // namespace

class LogTest : public QObject {
    Q_OBJECT
private slots:
    void keepsFirstHundredOldLines();
    void createsFileAndFolders();
    void staysAtMostHundredAndTwoLines();
    void multiLineDetailStaysOnItsLine();
    void hostileDetailsAreBoundedMaskedAndEscaped_data();
    void hostileDetailsAreBoundedMaskedAndEscaped();
    void hugeDetailIsCutAndMarked();
    void fileIsOwnerOnly();
    void concurrentWritersKeepEntriesWhole();
    void unwritableFileIsAResult();
    void errorBoxShowsNumberAndLogsDetail();
    void messagesGoThroughThePrompter();

private:
    QTemporaryDir m_dir;
};

void LogTest::keepsFirstHundredOldLines()
{
    const QString path = m_dir.filePath(QStringLiteral("250.txt"));
    QStringList old;
    for (int i = 1; i <= 250; ++i)
        old.append(QStringLiteral("旧行 %1").arg(i));
    writeLines(path, old);

    QVERIFY(WriteLog(QStringLiteral("保存失败的原因"), path, 201101251618));

    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 102);
    const QRegularExpressionMatch match = headerLine.match(lines.at(0));
    QVERIFY2(match.hasMatch(), qPrintable(lines.at(0)));
    QCOMPARE(match.captured(1), QStringLiteral("201101251618"));
    QCOMPARE(lines.at(1), QStringLiteral("    错误内容：保存失败的原因"));
    QCOMPARE(lines.mid(2), old.mid(0, 100));
}

void LogTest::createsFileAndFolders()
{
    const QString path = m_dir.filePath(QStringLiteral("a/b/set/Log.txt"));
    QVERIFY(WriteLog(QStringLiteral("x"), path, -1));
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QStringLiteral(" 错误号：-1")));
    QCOMPARE(lines.at(1), QStringLiteral("    错误内容：x"));
}

void LogTest::staysAtMostHundredAndTwoLines()
{
    const QString path = m_dir.filePath(QStringLiteral("many.txt"));
    for (int i = 0; i < 60; ++i)
        QVERIFY(WriteLog(QStringLiteral("n%1").arg(i), path, i));
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 102);
    // Newest first, entries kept whole and in order.
    for (int entry = 0; entry < 51; ++entry) {
        const int n = 59 - entry;
        QVERIFY(lines.at(2 * entry).endsWith(QStringLiteral(" 错误号：%1").arg(n)));
        QCOMPARE(lines.at(2 * entry + 1), QStringLiteral("    错误内容：n%1").arg(n));
    }
}

void LogTest::multiLineDetailStaysOnItsLine()
{
    // Line breaks of a detail (database errors have several lines) are escaped, so
    // every entry is exactly two lines and nothing in a detail can start a line.
    const QString path = m_dir.filePath(QStringLiteral("multi.txt"));
    QVERIFY(WriteLog(QStringLiteral("第一行\n第二行\r\n第三行"), path, 1));
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(readLines(path).mid(1),
             QStringList{QStringLiteral("    错误内容：第一行\\n第二行\\r\\n第三行")});
}

void LogTest::hostileDetailsAreBoundedMaskedAndEscaped_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("absent");

    QTest::newRow("forged entry") << QStringLiteral("x\n2026-01-01 00:00:00 错误号：1\n    错误内容：假")
                                  << QStringLiteral("x\\n2026-01-01 00:00:00 错误号：1\\n    错误内容：假")
                                  << QString();
    QTest::newRow("controls") << QStringLiteral("a\tb\x01"
                                                "c\x7f\u2028d\\e")
                              << QStringLiteral("a\\tb\\x01c\\x7f\\u{2028}d\\\\e") << QString();
    QTest::newRow("mm assignment")
        << QStringLiteral("update czy set MM = 'e10adc3949ba59abbe56e057f20f883e', qx = '1' where ygxm = 'a'")
        << QStringLiteral("update czy set MM = '***', qx = '1' where ygxm = 'a'")
        << QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
    QTest::newRow("mm quoted quote") << QStringLiteral("select 1 from czy where mm='ab''cd' and 1=1")
                                     << QStringLiteral("select 1 from czy where mm='***' and 1=1")
                                     << QStringLiteral("ab''cd");
    QTest::newRow("digest in insert")
        << QStringLiteral(
               "insert into czy(ygxm, mm, qx) values ('b', 'E10ADC3949BA59ABBE56E057F20F883E', '0')")
        << QStringLiteral("insert into czy(ygxm, mm, qx) values ('b', '***', '0')")
        << QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E");
    QTest::newRow("harmless") << QStringLiteral("select mmx = 'keep' from t")
                              << QStringLiteral("select mmx = 'keep' from t") << QString();
}

void LogTest::hostileDetailsAreBoundedMaskedAndEscaped()
{
    QFETCH(QString, detail);
    QFETCH(QString, logged);
    QFETCH(QString, absent);
    const QString path = m_dir.filePath(QStringLiteral("hostile.txt"));
    QFile::remove(path);
    QVERIFY(WriteLog(detail, path, 7));
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(headerLine.match(lines.at(0)).hasMatch());
    QCOMPARE(lines.at(1), QStringLiteral("    错误内容：") + logged);
    if (!absent.isEmpty())
        QVERIFY(!readAll(path).contains(absent.toUtf8()));
}

void LogTest::hugeDetailIsCutAndMarked()
{
    // A 16 MiB folder name logged several times keeps the log small and fast.
    const QString path = m_dir.filePath(QStringLiteral("huge.txt"));
    const QString huge = QString(16 * 1024 * 1024, QLatin1Char('a'));
    for (int i = 0; i < 5; ++i)
        QVERIFY(WriteLog(QStringLiteral("账套文件夹名无效：") + huge, path, 9));
    QVERIFY(QFileInfo(path).size() < 64 * 1024);
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 10);
    QVERIFY(lines.at(1).size() < 4096 + 100);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("（已截断，原文共 %1 字符）").arg(huge.size() + 9)));
}

void LogTest::fileIsOwnerOnly()
{
    const QString path = m_dir.filePath(QStringLiteral("mode/Log.txt"));
    QVERIFY(WriteLog(QStringLiteral("x"), path, 1));
    QVERIFY(ownerOnly(path));
    // An existing file made by others is narrowed on the next entry.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(WriteLog(QStringLiteral("y"), path, 1));
    QVERIFY(ownerOnly(path));
}

void LogTest::concurrentWritersKeepEntriesWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("threads.txt"));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back(QThread::create([path, t] {
            for (int i = 0; i < 15; ++i)
                WriteLog(QStringLiteral("t%1-%2").arg(t).arg(i), path, t);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));

    // 90 entries written: a lost update would leave fewer lines or broken pairs.
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 102);
    for (int i = 0; i < lines.size(); i += 2) {
        QVERIFY2(lines.at(i).contains(QStringLiteral(" 错误号：")), qPrintable(lines.at(i)));
        QVERIFY2(lines.at(i + 1).startsWith(QStringLiteral("    错误内容：t")), qPrintable(lines.at(i + 1)));
    }
}

void LogTest::unwritableFileIsAResult()
{
    QVERIFY(!WriteLog(QStringLiteral("x"), QString(), 1));
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    writeLines(blocker, {QStringLiteral("a file, not a folder")});
    QVERIFY(!WriteLog(QStringLiteral("x"), blocker + QStringLiteral("/Log.txt"), 1));
}

void LogTest::errorBoxShowsNumberAndLogsDetail()
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    const QString path = m_dir.filePath(QStringLiteral("box/Log.txt"));

    MsgErrorLog(QStringLiteral("取得模板列表失败！"), QStringLiteral("table dymb unknown"), path,
                201104140956);

    QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Error),
             QStringList{QStringLiteral("取得模板列表失败！错误号为：201104140956")});
    QCOMPARE(prompter.calls().size(), 1);
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QStringLiteral(" 错误号：201104140956")));
    QCOMPARE(lines.at(1), QStringLiteral("    错误内容：table dymb unknown"));
}

void LogTest::messagesGoThroughThePrompter()
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    prompter.answerNo();
    prompter.answerYes();
    prompter.answerInput(QStringLiteral("新名"));

    MsgHint(QStringLiteral("保存成功！"));
    QCOMPARE(MsgYesNo(QStringLiteral("确定删除吗？")), false);
    QCOMPARE(MsgYesNo(QStringLiteral("确定退出吗？")), true);
    QString text = QStringLiteral("旧名");
    QVERIFY(InputText(QStringLiteral("请输入新的模板名："), text, QChar(), 10));
    QCOMPARE(text, QStringLiteral("新名"));

    const QList<ScriptedPrompter::Call> calls = prompter.calls();
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls.at(0).kind, ScriptedPrompter::Kind::Hint);
    QCOMPARE(calls.at(0).text, QStringLiteral("保存成功！"));
    QCOMPARE(calls.at(3).kind, ScriptedPrompter::Kind::InputText);
    QCOMPARE(calls.at(3).initialText, QStringLiteral("旧名"));
    QCOMPARE(calls.at(3).maxLength, 10);
    QVERIFY2(prompter.unexpected().isEmpty(), qPrintable(prompter.describe()));
}

QTEST_GUILESS_MAIN(LogTest)
#include "LogTest.moc"
