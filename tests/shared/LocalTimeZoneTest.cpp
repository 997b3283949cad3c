// Pinning the local time zone keeps local times as they were and leaves a TZ that
// was set alone.
#include "shared/LocalTimeZone.h"

#include <QDateTime>
#include <QTest>

#include <ctime>

class LocalTimeZoneTest : public QObject {
    Q_OBJECT

private slots:
    void pinsTheZoneItHas();
    void keepsAZoneThatWasSet();
};

void LocalTimeZoneTest::pinsTheZoneItHas()
{
    qunsetenv("TZ");
    ::tzset();
    const QDateTime moment(QDate(2011, 6, 15), QTime(9, 30));
    const qint64 before = moment.toMSecsSinceEpoch();
    PinLocalTimeZone();
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(QDateTime(QDate(2011, 6, 15), QTime(9, 30)).toMSecsSinceEpoch(), before);
}

void LocalTimeZoneTest::keepsAZoneThatWasSet()
{
    qputenv("TZ", QByteArrayLiteral("Asia/Shanghai"));
    ::tzset();
    PinLocalTimeZone();
    QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Shanghai"));
    // 09:30 in Shanghai is 01:30 UTC.
    QCOMPARE(QDateTime(QDate(2011, 6, 15), QTime(9, 30)).toUTC().time(), QTime(1, 30));
}

QTEST_GUILESS_MAIN(LocalTimeZoneTest)
#include "LocalTimeZoneTest.moc"
