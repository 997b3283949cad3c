#include "shared/Log.h"
#include "platform/ui/ScriptedPrompter.h"
#include "shared/Messages.h"

#include <QFile>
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

const QRegularExpression
    headerLine(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} 错误号：(\\d+)$"));

} // namespace

class LogTest : public QObject {
    Q_OBJECT
private slots:
    void keepsFirstHundredOldLines();
    void createsFileAndFolders();
    void staysAtMostHundredAndTwoLines();
    void multiLineDetailUsesCrLf();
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

void LogTest::multiLineDetailUsesCrLf()
{
    const QString path = m_dir.filePath(QStringLiteral("multi.txt"));
    QVERIFY(WriteLog(QStringLiteral("第一行\n第二行\r\n第三行"), path, 1));
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(readLines(path).mid(1), (QStringList{QStringLiteral("    错误内容：第一行"),
                                                  QStringLiteral("第二行"), QStringLiteral("第三行")}));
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
