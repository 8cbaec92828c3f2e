// The time and date controller against a stub timedatectl first on PATH: the two output
// forms it reads, the zone list, the command lines it runs, their order, and a timedatectl
// that hangs or is missing.
#include "system/processes.h"
#include "system/timedatecontroller.h"

#include "recordingcommandrunner.h"
#include "stubcommands.h"
#include "systemtestroot.h"
#include "tarviktest.h"

#include <QElapsedTimer>
#include <QTimeZone>

using namespace std::chrono_literals;

class TestTimedateController : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void machineReadableForm_data();
    void machineReadableForm();
    void humanReadableForm_data();
    void humanReadableForm();
    void statusFallsBackToOlderForm();
    void zoneListDropsTrailingBreak_data();
    void zoneListDropsTrailingBreak();
    void timeInfoOfTheHost();
    void setterCommandLines();
    void timeDateOrder_data();
    void timeDateOrder();
    void failuresReported();
    void failuresInWords_data();
    void failuresInWords();
    void hangingToolTimesOut();
    void missingTool();

private:
    // The commands logged are the expected ones, or a beginning of them: a stub stopped at
    // its bound may not have logged itself yet on a loaded machine.
    static bool ranAtMost(const QStringList &log, const QStringList &expected)
    {
        return log.size() <= expected.size() && expected.mid(0, log.size()) == log;
    }

    SystemTestRoot m_root;
    StubCommands m_stubs{m_root.path("/stub-bin")};
    // As long as the screen fixtures wait: a stub that a loaded machine runs late is slow,
    // not hung, and the cases that read its answer must not see a time-out.
    Processes m_processes{{}, {60000ms, 60000ms}};
    TimedateController m_timedate{m_processes};
    // The hanging cases: a bound the stub's minute certainly outlasts.
    Processes m_shortBound{{}, {2000ms, 2000ms}};
    TimedateController m_hangingTimedate{m_shortBound};
};

void TestTimedateController::init()
{
    m_stubs.reset();
}

void TestTimedateController::machineReadableForm_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("ntp");
    QTest::addColumn<QString>("time");

    QTest::addRow("all three") << "Timezone=Europe/Moscow\nLocalRTC=no\nNTP=yes\n"
                                  "TimeUSec=Mon 2023-01-02 10:11:12 MSK\n"
                               << "Europe/Moscow" << true << "Mon 2023-01-02 10:11:12 MSK";
    QTest::addRow("value case counts") << "NTP=Yes\n" << "" << false << "";
    QTest::addRow("key case does not") << "ntp=yes\nTIMEZONE=UTC\n" << "UTC" << true << "";
    QTest::addRow("other key") << "NTPSynchronized=yes\n" << "" << false << "";
    QTest::addRow("two equals signs") << "Timezone=a=b\nNTP=yes=no\n" << "" << false << "";
    QTest::addRow("no equals sign") << "Timezone Europe/Riga\n" << "" << false << "";
    QTest::addRow("later line wins") << "NTP=yes\nNTP=no\nTimezone=A/B\nTimezone=C/D"
                                     << "C/D" << false << "";
    QTest::addRow("spaces trimmed") << "  Timezone =  Asia/Tokyo  \n" << "Asia/Tokyo" << false << "";
}

void TestTimedateController::machineReadableForm()
{
    QFETCH(QString, output);
    QFETCH(QString, zone);
    QFETCH(bool, ntp);
    QFETCH(QString, time);

    m_stubs.setOutput("timedatectl.show", output.toUtf8());
    QCOMPARE(m_timedate.readStatus(), (TimedateStatus{zone, time, ntp}));
    QCOMPARE(m_stubs.log(), QStringList{"timedatectl show --all"});
}

void TestTimedateController::humanReadableForm_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("ntp");

    QTest::addRow("two components of three")
            << "Time zone: America/Argentina/Buenos_Aires (-03, -0300)\n"
            << "America/Argentina" << false;
    QTest::addRow("UTC") << "Time zone: UTC (UTC, +0000)\n" << "UTC" << false;
    QTest::addRow("Etc/UTC") << "Time zone: Etc/UTC (UTC, +0000)\n" << "Etc/UTC" << false;
    QTest::addRow("no zone in value") << "Time zone: n/a\n" << "n/a" << false;
    QTest::addRow("nothing matches") << "Time zone: local\n" << "" << false;
    QTest::addRow("service active") << "NTP service: active\n" << "" << true;
    QTest::addRow("network time on") << "Network time on: yes\n" << "" << true;
    QTest::addRow("service inactive") << "NTP service: inactive\n" << "" << false;
    QTest::addRow("later line wins") << "Network time on: yes\nNTP service: inactive\n" << ""
                                     << false;
    QTest::addRow("timesyncd") << "systemd-timesyncd.service active: yes\n" << "" << true;
}

void TestTimedateController::humanReadableForm()
{
    QFETCH(QString, output);
    QFETCH(QString, zone);
    QFETCH(bool, ntp);

    const TimedateStatus status = TimedateController::parseStatus(output);
    QCOMPARE(status.timezone, zone);
    QCOMPARE(status.ntp, ntp);
    // A local time holds colons of its own: more than two parts, ignored.
    QCOMPARE(TimedateController::parseStatus("Local time: Mon 2023-01-02 10:11:12 MSK\n").time,
             QString());
}

void TestTimedateController::statusFallsBackToOlderForm()
{
    m_stubs.setExitCode("timedatectl.show", 1);
    m_stubs.setOutput("timedatectl.status", "Time zone: Europe/Riga (EET, +0200)\nNTP service: active\n");
    QCOMPARE(m_timedate.readStatus(), (TimedateStatus{"Europe/Riga", "", true}));
    QCOMPARE(m_stubs.log(), (QStringList{"timedatectl show --all", "timedatectl status"}));

    // Both failing: the defaults.
    m_stubs.clearLog();
    m_stubs.setExitCode("timedatectl.status", 1);
    QCOMPARE(m_timedate.readStatus(), TimedateStatus());
    QCOMPARE(m_stubs.log().size(), 2);
}

void TestTimedateController::zoneListDropsTrailingBreak_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QVariantList>("zones");

    QTest::addRow("trailing break") << QByteArray("Africa/Abidjan\nEurope/Moscow\nUTC\n")
                                    << QVariantList{"Africa/Abidjan", "Europe/Moscow", "UTC"};
    QTest::addRow("no trailing break") << QByteArray("Europe/Moscow\nUTC")
                                       << QVariantList{"Europe/Moscow", "UTC"};
    QTest::addRow("nothing") << QByteArray() << QVariantList();
    QTest::addRow("empty line inside kept") << QByteArray("A/B\n\nC/D\n")
                                            << QVariantList{"A/B", "", "C/D"};
}

void TestTimedateController::zoneListDropsTrailingBreak()
{
    QFETCH(QByteArray, output);
    QFETCH(QVariantList, zones);

    m_stubs.setOutput("timedatectl.list-timezones", output);
    QCOMPARE(m_timedate.listTimezones(), zones);
    QCOMPARE(m_stubs.log(), QStringList{"timedatectl list-timezones"});
}

void TestTimedateController::timeInfoOfTheHost()
{
    m_stubs.setOutput("timedatectl.show", "Timezone=Europe/Moscow\nNTP=yes\nTimeUSec=Mon 2023-01-02 10:11:12 MSK\n");
    m_stubs.setOutput("timedatectl.list-timezones", "Europe/Moscow\nEurope/Tallinn\n");
    const QDateTime now(QDate(2024, 5, 1), QTime(10, 20, 30, 456), Qt::UTC);

    QString failure = "unset";
    const QVariantMap map = m_timedate.timeInfoMap(now, &failure).toMap();
    QCOMPARE(failure, QString());
    const QDateTime local = now.toLocalTime();
    QCOMPARE(map.value("time"), local.time().toString(Qt::ISODate));
    QCOMPARE(map.value("date"), local.date().toString(Qt::ISODate));
    QCOMPARE(map.value("datetime").toString().size(), 19);
    QCOMPARE(map.value("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    QCOMPARE(map.value("timezoneString"), "Europe/Moscow");
    QCOMPARE(map.value("timezonesList").toList(), (QVariantList{"Europe/Moscow", "Europe/Tallinn"}));
    QCOMPARE(map.value("timezoneOffset").toDouble(),
             QTimeZone::systemTimeZone().offsetFromUtc(now) / 3600.0);
    QCOMPARE(map.value("ntp"), true);

    const Model::TimeInfo info = m_timedate.timeInfo(now);
    QCOMPARE(info.time, now.addMSecs(-456));
    QCOMPARE(info.time.timeSpec(), Qt::LocalTime);
    QCOMPARE(info.timezone, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    QCOMPARE(info.ntp, true);
    QCOMPARE(info.timezonesList, (std::vector<QString>{"Europe/Moscow", "Europe/Tallinn"}));
}

void TestTimedateController::setterCommandLines()
{
    QVERIFY(m_timedate.setNtp(false));
    QVERIFY(m_timedate.setNtp(true));
    QVERIFY(m_timedate.setTime(QDateTime(QDate(2024, 2, 29), QTime(23, 5, 9), Qt::UTC)));
    QVERIFY(m_timedate.setTimezone("Europe/Moscow"));
    QVERIFY(m_timedate.resetTimezone());
    QVERIFY(m_timedate.setTimezoneOffset(3));
    // Neither an option nor a path becomes a zone argument.
    QVERIFY(!m_timedate.setTimezone("--help"));
    QVERIFY(!m_timedate.setTimezone("../../etc/passwd"));
    QVERIFY(!m_timedate.setTime(QDateTime()));
    QCOMPARE(m_stubs.log(), (QStringList{"timedatectl set-ntp false", "timedatectl set-ntp true",
                                         "timedatectl set-time 2024-02-29 23:05:09",
                                         "timedatectl set-timezone Europe/Moscow",
                                         "timedatectl set-timezone UTC",
                                         "timedatectl set-timezone UTC+03"}));
}

void TestTimedateController::timeDateOrder_data()
{
    QTest::addColumn<bool>("ntp");
    QTest::addColumn<QStringList>("log");

    QTest::addRow("manual clock") << false
                                  << QStringList{"timedatectl set-ntp false",
                                                 "timedatectl set-time 2024-06-01 08:00:00",
                                                 "timedatectl set-timezone Europe/Moscow"};
    QTest::addRow("synchronised") << true
                                  << QStringList{"timedatectl set-time 2024-06-01 08:00:00",
                                                 "timedatectl set-timezone Europe/Moscow",
                                                 "timedatectl set-ntp true"};
}

void TestTimedateController::timeDateOrder()
{
    QFETCH(bool, ntp);
    QFETCH(QStringList, log);

    const Model::TimeInfo info(QDateTime(QDate(2024, 6, 1), QTime(8, 0)), "Europe/Moscow", ntp);
    QCOMPARE(m_timedate.setTimeDate(info), QStringList());
    QCOMPARE(m_stubs.log(), log);
}

void TestTimedateController::failuresReported()
{
    const Model::TimeInfo manual(QDateTime(QDate(2024, 6, 1), QTime(8, 0)), "Europe/Moscow", false);
    m_stubs.setExitCode("timedatectl.set-time", 1);
    // The steps after a failed one are still tried, and said done.
    QStringList done;
    QCOMPARE(m_timedate.setTimeDate(manual, &done), QStringList{"set-time"});
    QCOMPARE(done, (QStringList{"set-ntp", "set-timezone"}));
    // Refused while NTP runs: only a first guess then, neither failed nor done.
    Model::TimeInfo synchronised = manual;
    synchronised.ntp = true;
    done.clear();
    QCOMPARE(m_timedate.setTimeDate(synchronised, &done), QStringList());
    QCOMPARE(done, (QStringList{"set-timezone", "set-ntp"}));
    m_stubs.setExitCode("timedatectl", 1);
    done.clear();
    QCOMPARE(m_timedate.setTimeDate(synchronised, &done), (QStringList{"set-timezone", "set-ntp"}));
    QCOMPARE(done, QStringList());
}

void TestTimedateController::failuresInWords_data()
{
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<bool>("ntp");
    QTest::addColumn<QStringList>("texts");

    QTest::addRow("none") << QStringList() << false << QStringList();
    QTest::addRow("time") << QStringList{"set-time"} << false << QStringList{"время не установлено"};
    QTest::addRow("zone") << QStringList{"set-timezone"} << true
                          << QStringList{"часовой пояс не установлен"};
    QTest::addRow("NTP off") << QStringList{"set-ntp"} << false
                             << QStringList{"синхронизация времени по NTP не выключена"};
    QTest::addRow("NTP on") << QStringList{"set-ntp"} << true
                            << QStringList{"синхронизация времени по NTP не включена"};
    QTest::addRow("two, in order") << QStringList{"set-timezone", "set-ntp"} << true
                                   << QStringList{"часовой пояс не установлен",
                                                  "синхронизация времени по NTP не включена"};
    QTest::addRow("timed out") << QStringList{"set-ntp (time-out)"} << false
                               << QStringList{"синхронизация времени по NTP не выключена: программа "
                                              "timedatectl не ответила, дальше ничего не "
                                              "выполнялось"};
}

// What the operator reads of the failures, one text per failed step and none of the tool's
// own command names.
void TestTimedateController::failuresInWords()
{
    QFETCH(QStringList, failed);
    QFETCH(bool, ntp);
    QFETCH(QStringList, texts);

    const Model::TimeInfo info(QDateTime(QDate(2024, 6, 1), QTime(8, 0)), "Europe/Moscow", ntp);
    QCOMPARE(TimedateController::failureTexts(failed, info), texts);
}

void TestTimedateController::hangingToolTimesOut()
{
    m_stubs.setHanging("timedatectl", true);
    QElapsedTimer timer;
    timer.start();
    QString failure;
    const Model::TimeInfo info = m_hangingTimedate.timeInfo(QDateTime::currentDateTime(), &failure);
    QCOMPARE(failure, "time-out");
    QVERIFY(info.timezonesList.empty());
    // Neither the older form nor the zone list is tried once it hung.
    QVERIFY2(ranAtMost(m_stubs.log(), {"timedatectl show --all"}),
             qPrintable(m_stubs.log().join(u'|')));

    m_stubs.clearLog();
    const Model::TimeInfo manual(QDateTime(QDate(2024, 6, 1), QTime(8, 0)), "Europe/Moscow", false);
    QCOMPARE(m_hangingTimedate.setTimeDate(manual), QStringList{"set-ntp (time-out)"});
    QVERIFY2(ranAtMost(m_stubs.log(), {"timedatectl set-ntp false"}),
             qPrintable(m_stubs.log().join(u'|')));
    // Two calls, each stopped at its bound, not the stub's minute.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

void TestTimedateController::missingTool()
{
    // The desktop: no timedatectl at all.
    RecordingCommandRunner runner;
    runner.setResult({false, -1, {}, {}});
    Processes processes(Processes::borrowed(runner));
    const TimedateController timedate(processes);
    QString failure;
    const QVariantMap map = timedate.timeInfoMap(QDateTime::currentDateTime(), &failure).toMap();
    QCOMPARE(failure, QString());
    QCOMPARE(map.value("timezoneString"), QString());
    QCOMPARE(map.value("timezonesList").toList(), QVariantList());
    QCOMPARE(map.value("ntp"), false);
    QCOMPARE(map.value("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    QVERIFY(!timedate.setNtp(true));
    QCOMPARE(runner.commands().size(), 4);
}

TARVIK_TEST_MAIN(TestTimedateController)

#include "tst_timedatecontroller.moc"
