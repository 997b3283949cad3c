#include "shared/Folders.h"
#include "shared/Md5.h"
#include "shared/Net.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class FilesNetTest : public QObject {
    Q_OBJECT
private slots:
    void md5Str_data();
    void md5Str();
    void md5File();
    void hostToIp();
    void delFolderRemovesTheTree();
    void delFolderFailures();
    void delFolderRemovesALinkNotItsTarget();
    void getSubFolders();

private:
    QTemporaryDir m_dir;
};

void FilesNetTest::md5Str_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("GBK bytes") << "管理员"
                               << "8178134ede762c42e41a7b1695082e28";
    QTest::newRow("empty password") << ""
                                    << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("ascii") << "abc"
                           << "900150983cd24fb0d6963f7d28e17f72";
}

void FilesNetTest::md5Str()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(Md5Str(text), digest);
}

void FilesNetTest::md5File()
{
    const QString abc = m_dir.filePath(QStringLiteral("abc.bin"));
    touch(abc, "abc");
    QCOMPARE(Md5File(abc), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));

    const QString empty = m_dir.filePath(QStringLiteral("empty.bin"));
    touch(empty);
    QCOMPARE(Md5File(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(Md5File(m_dir.filePath(QStringLiteral("missing.bin"))),
             QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(Md5File(m_dir.path()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

void FilesNetTest::hostToIp()
{
    QCOMPARE(HostToIp(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    QCOMPARE(HostToIp(QStringLiteral("192.168.1.20")), QStringLiteral("192.168.1.20"));
    QCOMPARE(HostToIp(QString(256, QLatin1Char('a'))), QString());
    // 86 characters of three bytes each: 258 bytes, although only 86 characters.
    QCOMPARE(HostToIp(QString(86, QChar(u'主'))), QString());
    QCOMPARE(HostToIp(QString()), QString());
    QCOMPARE(HostToIp(QStringLiteral("no..such..host")), QString());
}

void FilesNetTest::delFolderRemovesTheTree()
{
    const QString root = m_dir.filePath(QStringLiteral("ZtDir"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub/deeper")));
    touch(root + QStringLiteral("/data.mdb"), "x");
    touch(root + QStringLiteral("/sub/deeper/temp.fr3"), "y");

    DelFolder(root);
    QVERIFY(!QFileInfo::exists(root));
    // Already gone: nothing left to fail.
    DelFolder(root);
}

void FilesNetTest::delFolderFailures()
{
    const QString file = m_dir.filePath(QStringLiteral("plain.txt"));
    touch(file, "keep");
    for (const QString &path : {QString(), QStringLiteral("  "), file}) {
        try {
            DelFolder(path);
            QFAIL(qPrintable(QStringLiteral("no error for \"%1\"").arg(path)));
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("文件夹删除失败！"));
        }
    }
    QVERIFY(QFileInfo::exists(file));
}

void FilesNetTest::delFolderRemovesALinkNotItsTarget()
{
    const QString target = m_dir.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    touch(target + QStringLiteral("/precious.txt"), "z");
    const QString link = m_dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(target, link));

    DelFolder(link);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/precious.txt")));
}

void FilesNetTest::getSubFolders()
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/b")));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/a/inner")));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/账套1")));
    touch(data + QStringLiteral("/main.mdb"));

    QStringList list{QStringLiteral("kept")};
    GetSubFolders(data + QLatin1Char('/'), list);
    QCOMPARE(list, (QStringList{QStringLiteral("kept"), data + QStringLiteral("/a"),
                                data + QStringLiteral("/b"), data + QStringLiteral("/账套1")}));

    QStringList none;
    GetSubFolders(m_dir.filePath(QStringLiteral("missing")), none);
    QVERIFY(none.isEmpty());
}

QTEST_GUILESS_MAIN(FilesNetTest)
#include "FilesNetTest.moc"
