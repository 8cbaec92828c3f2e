// The device charts tab and its export in the main window of the client on the demonstration
// site, after the lamp of "Сборочный участок" was at 100 % for a minute, from 10 s into the
// minute before last, as its server wrote it into the statistics store (written before the
// server started): minute rows as minute means stamped with the minute's end, 20-minute
// aggregate rows stamped with their window's end, the running one's end still to come. The
// charts show the two minutes' means, and a period still running is said so on the chart and
// in the file.
#include "awayfrommidnight.h"
#include "guisite.h"
#include "quickitems.h"
#include "sitesteps.h"
#include "xlsxreadback.h"

#include "storage/statisticsdatabase.h"

#include <QDir>
#include <QJSValue>
#include <QJsonArray>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

class tst_RunningPeriodOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chartsShowTheMinuteMeans();
    void exportSaysWhichPeriodIsNotOver();

private:
    // The statistics page with its device charts tab shown.
    bool showDevicesTab();
    // The zone's power chart, once its row is loaded; null, with a failure, when it is not.
    QQuickItem *powerChart();
    // The row roles a chart shows.
    static QObject *rowOf(QQuickItem *chart)
    {
        const QVariant model = chart->property("model");
        return model.canConvert<QJSValue>() && model.value<QJSValue>().isQObject()
                ? model.value<QJSValue>().toQObject()
                : model.value<QObject *>();
    }
    QQuickItem *shown(const QString &objectName, const QString &text = {}) const
    {
        return text.isEmpty() ? shownItem(m_site->window()->contentItem(), objectName)
                              : shownItem(m_site->window()->contentItem(), objectName, "text", text);
    }
    QStringList downloads() const;

    std::unique_ptr<GuiSite> m_site;
    QUuid m_zone;
    QList<QUuid> m_lamps;
    QDateTime m_dayStart;
    // The end of the minute in which the lamp was on for 50 s; the next minute held its last 10.
    QDateTime m_stepEnd;
    // What the store held when the server started: every aggregate row up to the running
    // window's, and that of the window after it, so that one lies ahead of the clock whatever
    // minute the test reaches the export in.
    QDateTime m_seededAt;
};

QStringList tst_RunningPeriodOnSite::downloads() const
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QStringList paths;
    for (const QString &name : folder.entryList({u"*.csv"_s}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

bool tst_RunningPeriodOnSite::showDevicesTab()
{
    if (!showLink(*m_site, u"statistics"_s))
        return false;
    QObject *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    const bool done = page
            && m_site->clickWhenStill([this] { return shown(u"statisticsTab_2"_s); },
                                      [page] {
                                          return page->property("currentTabIndex").toInt() == 2
                                                 && page->property("currentScreen").value<QObject *>();
                                      });
    if (!done)
        QTest::qFail("the device charts tab did not show", __FILE__, __LINE__);
    return done && m_site->waitUntilSettled();
}

QQuickItem *tst_RunningPeriodOnSite::powerChart()
{
    QQuickItem *chart = nullptr;
    // The chart list's delegates, the one of the zone's power among them.
    QQuickItem *list = m_site->item(u"chartsList"_s);
    const bool loaded = list && QTest::qWaitFor(
            [&] {
                auto *content = list->property("contentItem").value<QQuickItem *>();
                for (QQuickItem *item : content ? content->childItems() : QList<QQuickItem *>()) {
                    QObject *row = item->objectName() == u"devicesChart"_s ? rowOf(item) : nullptr;
                    if (item->isVisible() && row
                        && row->property("deviceUid").toString() == m_zone.toString()
                        && row->property("fieldName").toString() == u"Мощность, %"_s
                        && row->property("loaded").toBool()) {
                        chart = item;
                        return true;
                    }
                }
                return false;
            },
            GuiSite::WaitMs);
    if (!loaded)
        QTest::qFail("the zone's power chart did not load", __FILE__, __LINE__);
    return chart;
}

void tst_RunningPeriodOnSite::initTestCase()
{
    // Before the server starts: the minutes it writes come after this one.
    const QDateTime started = QDateTime::currentDateTime();
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    const BackendDataCache &cache = m_site->communicator().cache();
    QTRY_VERIFY_WITH_TIMEOUT(!cache.deviceTypes().empty(), GuiSite::WaitMs);
    for (const Model::Zone &zone : cache.zones()) {
        if (zone.name == u"Сборочный участок"_s)
            m_zone = zone.uid;
    }
    QVERIFY(!m_zone.isNull());
    for (const Model::DeviceDescriptor &device : cache.deviceDescriptors()) {
        if (device.zoneUid == m_zone && device.url == QUrl(u"Lamp.qml"_s))
            m_lamps.append(device.uid);
    }
    QVERIFY2(!m_lamps.isEmpty(), "the zone has no lamp");
    Model::DeviceTypeInfo lamp;
    for (const Model::DeviceTypeInfo &type : cache.deviceTypes()) {
        if (type.url == QUrl(u"Lamp.qml"_s))
            lamp = type;
    }
    QCOMPARE(lamp.statistics.group, Model::DeviceTypeInfo::Statistics::Group::Zone);
    StatisticsDatabase::BlobSchema schema;
    for (const auto &field : lamp.statistics.fields)
        schema.append({field.name, StatisticsDatabase::Data::typeFromName(field.type)});
    QVERIFY2(schema.size() == 1 && schema.front().first == u"power"_s, "the lamp keeps its power alone");
    const QString type = lamp.statistics.interface.toString();

    m_dayStart = QDateTime(QDate::currentDate(), QTime(0, 0));
    m_seededAt = QDateTime::currentDateTime();
    // The minute rows of the hour and a half before the server started, each stamped with
    // its minute's end: what the server writes comes later and never lands on one of them.
    const qint64 minute = 60000;
    const qint64 lastMinute = started.toMSecsSinceEpoch() / minute * minute;
    m_stepEnd = QDateTime::fromMSecsSinceEpoch(lastMinute - minute);
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        StatisticsDatabase store(folder + u"/db"_s);
        if (!store.logEntity(m_zone, type, schema, u"Сборочный участок"_s))
            return false;
        for (const QUuid &device : std::as_const(m_lamps)) {
            if (!store.logEntity(m_zone, device, type, schema, u"Светильник"_s))
                return false;
        }
        std::vector<StatisticsDatabase::LogItem> minutes;
        for (qint64 end = lastMinute - 90 * minute; end <= lastMinute; end += minute) {
            const QDateTime time = QDateTime::fromMSecsSinceEpoch(end);
            const int power = time == m_stepEnd ? 85 : time == m_stepEnd.addSecs(60) ? 15 : 0;
            minutes.push_back({m_zone, type, schema, time, {{u"power"_s, power}}});
        }
        // The aggregate rows of the whole 20-minute windows since midnight, the running
        // window's (its end is the next boundary) and the next one's.
        std::vector<StatisticsDatabase::LogItem> windows;
        const qint64 window = 20 * minute;
        const qint64 now = m_seededAt.toMSecsSinceEpoch();
        const qint64 running = now - now % window + window;
        for (qint64 end = m_dayStart.toMSecsSinceEpoch() + window; end <= running + window;
             end += window) {
            windows.push_back({m_zone, type, schema, QDateTime::fromMSecsSinceEpoch(end),
                               {{u"power"_s, end >= running ? 8 : 0}}});
        }
        return store.log(minutes, StatisticsDatabase::Minute)
               && store.log(windows, StatisticsDatabase::Hourly);
    }));
    QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).removeRecursively();
    TARVIK_STEP(QVERIFY(showDevicesTab()));
    TARVIK_STEP(QVERIFY(pickInMenu(*m_site, m_site->item(u"zonePicker"_s), u"Сборочный участок"_s)));
}

// The minute's step as the server keeps it: two minute means, 85 % and 15 %, each at its
// minute's end, in the day's chart as in the hour's. A chart of a period that has not ended
// (today, the hour now) says so; the hour before, over, says nothing of the kind.
void tst_RunningPeriodOnSite::chartsShowTheMinuteMeans()
{
    QObject *timeRow = m_site->item(u"statisticsTimeRow"_s);
    QVERIFY(timeRow);
    const auto checkChart = [&](const QString &name) {
        QQuickItem *chart = powerChart();
        QVERIFY(chart);
        const QDateTime from = timeRow->property("from").toDateTime();
        const QDateTime to = timeRow->property("to").toDateTime();
        const QVariantList points = rowOf(chart)->property("points").toList();
        QVERIFY(!points.isEmpty());
        // Minute buckets from the period's start; the step where it lies in the period.
        const qint64 step = from.secsTo(m_stepEnd) / 60;
        if (step >= 0 && step + 1 < points.size()) {
            if (step > 0)
                QCOMPARE(points.at(step - 1).toDouble(), 0.0);
            QCOMPARE(points.at(step).toDouble(), 85.0);
            QCOMPARE(points.at(step + 1).toDouble(), 15.0);
        }
        QQuickItem *note = findIn(chart, u"periodOpenNote"_s);
        QVERIFY(note);
        const QDateTime readAt = rowOf(chart)->property("readAt").toDateTime();
        QVERIFY(readAt.isValid());
        if (readAt < to) {
            QTRY_VERIFY2(note->isVisible(), qPrintable(name + u" does not say that it is not over"_s));
            QCOMPARE(note->property("text").toString(),
                     u"Период ещё не закончился: данные на %1"_s.arg(readAt.toString(u"HH:mm"_s)));
        } else {
            QVERIFY2(!note->isVisible(), qPrintable(name + u": "_s + note->property("text").toString()));
        }
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"devices-chart-"_s + name).isEmpty());
    };

    QCOMPARE(timeRow->property("type").toString(), u"day"_s);
    TARVIK_STEP(checkChart(u"day"_s));
    QVERIFY(rowOf(powerChart())->property("periodOpen").toBool());

    // The hour of the step, from the time row's hour choice (the hour now) and its arrow.
    QVERIFY(m_site->clickWhenStill([this] { return shown(u"hourRadioButton"_s); },
                                   [timeRow] { return timeRow->property("type").toString() == u"hour"_s; }));
    const QDateTime stepHour(m_stepEnd.date(), QTime(m_stepEnd.time().hour(), 0));
    if (timeRow->property("from").toDateTime() != stepHour)
        QVERIFY(m_site->clickWhenStill([this] { return shown(u"previousButton"_s); },
                                       [&] { return timeRow->property("from").toDateTime() == stepHour; }));
    TARVIK_STEP(checkChart(u"hour-of-the-step"_s));
    // Of the minutes seeded, none shows more than the step. The minutes after them are the
    // server's own: one that ended while it ran (on a loaded machine the start takes long
    // enough) holds the site's lamps as they are, lit.
    const QVariantList points = rowOf(powerChart())->property("points").toList();
    const qint64 step = stepHour.secsTo(m_stepEnd) / 60;
    QVERIFY2(step < points.size(), qPrintable(QString::number(points.size())));
    // The last seeded minute is the step's next, unless that one begins the next hour.
    const QVariantList seeded = points.mid(0, int(std::min<qint64>(step + 2, points.size())));
    QCOMPARE(*std::max_element(seeded.cbegin(), seeded.cend(),
                               [](const QVariant &a, const QVariant &b) { return a.toDouble() < b.toDouble(); }),
             QVariant(85.0));
    // The hour before it, over.
    QVERIFY(m_site->clickWhenStill([this] { return shown(u"previousButton"_s); },
                                   [&] { return timeRow->property("from").toDateTime() == stepHour.addSecs(-3600); }));
    TARVIK_STEP(checkChart(u"hour-before"_s));
    QVERIFY(!rowOf(powerChart())->property("periodOpen").toBool());
}

// The export of the day as the device charts tab makes it: the aggregate rows (the tab asks
// for hourly statistics), the one of the window with the step holding its mean; the running
// window's row is dated when its value came, not at its end still to come, and says in its
// last column that the period is not over; the window seeded after it, not begun, is no row;
// the others say nothing.
void tst_RunningPeriodOnSite::exportSaysWhichPeriodIsNotOver()
{
    QObject *timeRow = m_site->item(u"statisticsTimeRow"_s);
    QVERIFY(timeRow);
    if (timeRow->property("type").toString() != u"day"_s)
        QVERIFY(m_site->clickWhenStill([this] { return shown(u"dayRadioButton"_s); },
                                       [timeRow] { return timeRow->property("type").toString() == u"day"_s; }));
    QObject *dialog = m_site->object(u"exportDialog"_s);
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [this] { return actionButton(*m_site, u"exportAction"_s); }, dialog));
    auto *form = dialog->property("item").value<QQuickItem *>();
    QVERIFY(form);
    QVERIFY(pickInMenu(*m_site, form->property("formatField").value<QQuickItem *>(),
                       u"CSV-таблица (*.csv)"_s));
    QQuickItem *zoneRow = nullptr;
    QTRY_VERIFY((zoneRow = shown(u"exportZoneRow"_s, u"Сборочный участок"_s)) != nullptr);
    QQuickItem *box = findIn(zoneRow, u"zoneCheckBox"_s);
    QVERIFY(box);
    revealInDialog(zoneRow);
    QVERIFY(m_site->click(box));
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY(exportButton->isEnabled());
    QVERIFY(m_site->click(exportButton));
    QTRY_VERIFY_WITH_TIMEOUT(downloads().size() == 1, GuiSite::WaitMs);
    const QString path = downloads().front();
    // Written after the statistics came: every row dated later than the file was not over.
    const QDateTime written = QDateTime::fromString(path.right(18).left(14), u"yyyyMMddhhmmss"_s);
    QVERIFY2(written.isValid(), qPrintable(path));

    const QJsonArray table = XlsxReadBack::readCsv(path);
    QVERIFY(table.size() > 2);
    // The note's column is there unless the running window began within the minute of the
    // last row over, where it is no row of its own yet.
    const bool noted = table.at(0).toArray().last().toString() == u"Примечание"_s;
    int notes = 0;
    const QString notePrefix = u"Период ещё не закончился: значение на "_s;
    for (int row = 1; row < table.size(); ++row) {
        const QJsonArray cells = table.at(row).toArray();
        const QDateTime time = QDateTime::fromString(cells.at(0).toString(), u"dd.MM.yyyy HH:mm"_s);
        QVERIFY2(time.isValid(), qPrintable(cells.at(0).toString()));
        // No row is dated at a time still to come when the file was written.
        QVERIFY2(time <= written, qPrintable(cells.at(0).toString()));
        // Without the note's column the last cell is a value: a "0" there is no note.
        const QString note = noted ? cells.last().toString() : QString();
        if (note.startsWith(notePrefix)) {
            // The running window's row: dated when its value came, as its note says, and
            // the last of the file.
            QCOMPARE(note.mid(notePrefix.size()), time.toString(u"HH:mm"_s));
            QCOMPARE(row, table.size() - 1);
            ++notes;
        } else {
            // Aggregates only: no minute row of the step.
            QVERIFY2(time.time().minute() % 20 == 0, qPrintable(cells.at(0).toString()));
            if (time <= m_seededAt)
                QVERIFY2(note.isEmpty(), qPrintable(cells.at(0).toString() + u": "_s + note));
        }
    }
    QStringList rows;
    for (const QJsonValue &row : std::as_const(table))
        rows.append(row.toArray().at(0).toString() + u" "_s + row.toArray().last().toString());
    const QString listing = written.toString(Qt::ISODate) + u" | "_s + rows.join(u" | "_s);
    QVERIFY2(notes == (noted ? 1 : 0), qPrintable(listing));
    if (!noted) {
        const QDateTime last = QDateTime::fromString(table.last().toArray().at(0).toString(),
                                                     u"dd.MM.yyyy HH:mm"_s);
        QVERIFY2(last.secsTo(written) < 120, qPrintable(listing));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->object(u"exportWaitDialog"_s)->property("visible").toBool(),
                             GuiSite::WaitMs);
}

[[maybe_unused]] static const bool movedAwayFromMidnight = TarvikTest::moveLocalTimeAwayFromMidnight();

TARVIK_GUI_TEST_MAIN(tst_RunningPeriodOnSite)

#include "tst_runningperiodonsite.moc"
