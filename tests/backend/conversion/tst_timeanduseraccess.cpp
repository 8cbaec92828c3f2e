/*
 * Checks two small model records: what a default TimeInfo contains, built directly or through the
 * metatype system, and which zones a UserInfo may access depending on its whitelist.
 */
#include "model/timeinfo.h"
#include "model/userinfo.h"

#include "tarviktest.h"

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

const QUuid zoneA{u"{aaaaaaaa-2222-4333-8444-555555555555}"_s};
const QUuid zoneB{u"{bbbbbbbb-2222-4333-8444-555555555555}"_s};

} // namespace

class tst_TimeAndUserAccess : public QObject
{
    Q_OBJECT

private slots:
    void defaultTimeInfo();
    void canAccessZone_data();
    void canAccessZone();
};

void tst_TimeAndUserAccess::defaultTimeInfo()
{
    // The clock is read before and after both records are built, so their times can be checked as
    // lying in between without knowing the exact moment.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const TimeInfo info;
    // Constructing a QVariant from a metatype alone makes it default-construct the value.
    const QVariant viaMetaType(QMetaType::fromType<TimeInfo>());
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QVERIFY(info.time.isValid());
    QCOMPARE(info.time.timeSpec(), Qt::UTC);
    QVERIFY(before <= info.time && info.time <= after);
    QCOMPARE(info.timezone, u"UTC"_s);
    QVERIFY(!info.ntp);
    QVERIFY(info.timezonesList.empty());

    // The metatype system builds the same default record, not one with a null time.
    const TimeInfo created = viaMetaType.value<TimeInfo>();
    QVERIFY(before <= created.time && created.time <= after);
    QCOMPARE(created.timezone, u"UTC"_s);
    QVERIFY(!created.ntp);
    QVERIFY(created.timezonesList.empty());
}

void tst_TimeAndUserAccess::canAccessZone_data()
{
    QTest::addColumn<std::optional<QSet<QUuid>>>("whitelist");
    QTest::addColumn<QUuid>("zone");
    QTest::addColumn<bool>("allowed");

    // An unset whitelist and an empty one are opposites: the first allows any zone, even a null
    // uid, the second allows none. Code that treats both as "no entries" would open all zones to a
    // user who may see none.
    const std::optional<QSet<QUuid>> none;
    const std::optional<QSet<QUuid>> empty = QSet<QUuid>();
    const std::optional<QSet<QUuid>> onlyA = QSet<QUuid>{zoneA};

    QTest::addRow("no whitelist, any zone") << none << zoneB << true;
    QTest::addRow("no whitelist, null zone") << none << QUuid() << true;
    QTest::addRow("empty whitelist") << empty << zoneA << false;
    QTest::addRow("empty whitelist, null zone") << empty << QUuid() << false;
    QTest::addRow("listed zone") << onlyA << zoneA << true;
    QTest::addRow("other zone") << onlyA << zoneB << false;
    // A null uid gets no special treatment and is refused like other unlisted zones.
    QTest::addRow("null zone against a list") << onlyA << QUuid() << false;
}

void tst_TimeAndUserAccess::canAccessZone()
{
    QFETCH(std::optional<QSet<QUuid>>, whitelist);
    QFETCH(QUuid, zone);
    QFETCH(bool, allowed);

    UserInfo user;
    user.login = u"operator"_s;
    user.zonesWhitelist = whitelist;
    QCOMPARE(user.canAccessZone(zone), allowed);
}

TARVIK_TEST_MAIN(tst_TimeAndUserAccess)
#include "tst_timeanduseraccess.moc"
