/*
 * Checks the records kept about the past and about users: statistics, log entries, user accounts
 * and time settings. It covers independent copies, equality field by field, and a round trip
 * through QVariant that must give back an equal record. The slots share a fixed moment and a
 * function that builds a fresh statistics sample, so no slot can change the data of another.
 */
#include "model/logentry.h"
#include "model/statistics.h"
#include "model/statisticsrequest.h"
#include "model/timeinfo.h"
#include "model/userinfo.h"

#include "tarviktest.h"

using namespace Qt::StringLiterals;
using Model::LogEntry;
using Model::Statistics;
using Model::UserInfo;

class tst_HistoryRecords : public QObject
{
    Q_OBJECT

private slots:
    void statisticsCopiesAreIndependent();
    void logEntryEquality_data();
    void logEntryEquality();
    void userEquality_data();
    void userEquality();
    void timeInfoConstructor();
    void recordsTravelInVariants();
};

namespace {

// A fixed UTC moment keeps the results independent of the clock and time zone of the machine.
const QDateTime t0(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

Statistics sampleStatistics()
{
    Statistics statistics;
    statistics.from = t0;
    statistics.to = t0.addDays(1);
    // The values of a sample follow the order of the schema: in the first one 1.5 stands under
    // value and 1 under quality. The second sample lies a minute later.
    statistics.items.push_back(
            {QUuid::fromString(u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s),
             u"power"_s,
             {u"value"_s, u"quality"_s},
             {Statistics::Sample(t0, {1.5, 1}), Statistics::Sample(t0.addSecs(60), {2.5, 1})}});
    return statistics;
}

} // namespace

void tst_HistoryRecords::statisticsCopiesAreIndependent()
{
    const Statistics source = sampleStatistics();
    Statistics copy = source;
    QCOMPARE(copy, source);

    // The arguments are sample 1, value 0, then the new value. If the copy shared its samples with
    // the source, source would now read 99 there instead of 2.5.
    copy.items[0].values.setValue(1, 0, 99.0);
    copy.items[0].schema.append(u"extra"_s);
    QCOMPARE(source.items[0].values[1].value(0), QVariant(2.5));
    QCOMPARE(source.items[0].schema.size(), 2);
    QVERIFY(!(copy == source));
}

void tst_HistoryRecords::logEntryEquality_data()
{
    QTest::addColumn<LogEntry>("a");
    QTest::addColumn<LogEntry>("b");
    QTest::addColumn<bool>("equal");

    // The row named "same" builds its second entry anew, so equality has to come from the
    // contents. The other rows change one field each, the time by a single millisecond.
    const LogEntry entry(t0, LogEntry::Schedule, u"admin"_s, u"Включен свет"_s);
    QTest::addRow("same") << entry
                          << LogEntry(t0, LogEntry::Schedule, u"admin"_s, u"Включен свет"_s)
                          << true;
    QTest::addRow("action") << entry << LogEntry(t0, LogEntry::Schedule, u"admin"_s, u"Выключен"_s)
                            << false;
    QTest::addRow("time") << entry
                          << LogEntry(t0.addMSecs(1), LogEntry::Schedule, u"admin"_s,
                                      u"Включен свет"_s)
                          << false;
    QTest::addRow("cause") << entry << LogEntry(t0, LogEntry::System, u"admin"_s, u"Включен свет"_s)
                           << false;
    QTest::addRow("user") << entry << LogEntry(t0, LogEntry::Schedule, u"op"_s, u"Включен свет"_s)
                          << false;
}

void tst_HistoryRecords::logEntryEquality()
{
    QFETCH(LogEntry, a);
    QFETCH(LogEntry, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    // Vectors compare element by element, so lists of entries follow the equality of LogEntry.
    QCOMPARE(std::vector<LogEntry>{a} == std::vector<LogEntry>{b}, equal);
    // Pins the number of Schedule, which a reordering of the causes would change without a compile
    // error.
    QCOMPARE(int(LogEntry(t0, LogEntry::Schedule, {}, {}).cause), 2);
}

void tst_HistoryRecords::userEquality_data()
{
    QTest::addColumn<UserInfo>("a");
    QTest::addColumn<UserInfo>("b");
    QTest::addColumn<bool>("equal");

    const UserInfo plain{u"op"_s, std::nullopt, u"user"_s, std::nullopt, std::nullopt};
    UserInfo emptyPassword = plain;
    // Assigning a QString, even a null one, gives the optional a value. That differs from
    // std::nullopt, which means no password at all.
    emptyPassword.password = QString();
    UserInfo emptyWhitelist = plain;
    // The same distinction holds for sets: an empty whitelist is a whitelist with no zones, and no
    // whitelist is the absence of one. Equality must keep the two apart.
    emptyWhitelist.zonesWhitelist = QSet<QUuid>();
    UserInfo whitelist = plain;
    whitelist.zonesWhitelist = QSet<QUuid>{QUuid::createUuid()};
    UserInfo emptyAccess = plain;
    emptyAccess.accessList = QSet<QString>();

    QTest::addRow("same") << plain << plain << true;
    QTest::addRow("no password and empty password") << plain << emptyPassword << false;
    QTest::addRow("no whitelist and empty whitelist") << plain << emptyWhitelist << false;
    QTest::addRow("empty and filled whitelist") << emptyWhitelist << whitelist << false;
    QTest::addRow("no access list and empty one") << plain << emptyAccess << false;
}

void tst_HistoryRecords::userEquality()
{
    QFETCH(UserInfo, a);
    QFETCH(UserInfo, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
}

void tst_HistoryRecords::timeInfoConstructor()
{
    const Model::TimeInfo info(t0, u"Europe/Moscow"_s, true, {u"UTC"_s, u"Europe/Moscow"_s});
    QCOMPARE(info.time, t0);
    QCOMPARE(info.timezone, u"Europe/Moscow"_s);
    QVERIFY(info.ntp);
    // The outer parentheses are needed because the preprocessor would otherwise split the braced
    // list at its comma into extra macro arguments.
    QCOMPARE(info.timezonesList, (std::vector<QString>{u"UTC"_s, u"Europe/Moscow"_s}));
    QVERIFY(!Model::TimeInfo().ntp);
}

void tst_HistoryRecords::recordsTravelInVariants()
{
    const Statistics statistics = sampleStatistics();
    QCOMPARE(QVariant::fromValue(statistics).value<Statistics>(), statistics);

    JsonAPI::Statistics::Request request;
    request.entities.insert(QUuid::createUuid(), {u"power"_s});
    // The dates are left unset, so the round trip below also has to bring invalid dates back as
    // equal.
    QVERIFY(!request.from.isValid());
    const auto readBack = QVariant::fromValue(request).value<JsonAPI::Statistics::Request>();
    QCOMPARE(readBack, request);

    const std::vector<LogEntry> entries{LogEntry(t0, LogEntry::User, u"admin"_s, u"Вход"_s)};
    QCOMPARE(QVariant::fromValue(entries).value<std::vector<LogEntry>>(), entries);
    // The name carries the Model namespace although the code uses the short form, and a lookup by
    // name needs this full text.
    QCOMPARE(QMetaType::fromType<std::vector<LogEntry>>().name(), "std::vector<Model::LogEntry>");
}

TARVIK_TEST_MAIN(tst_HistoryRecords)
#include "tst_historyrecords.moc"
