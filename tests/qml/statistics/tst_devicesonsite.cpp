// The device charts tab in a window of the client on the demonstration site, whose statistics
// store holds yesterday's and today's minute rows of every device the tab can chart (lamps
// kept per zone and per device, sensors, meters), written before its server started: zones
// chosen through the picker, their charts, a search over names, the comparison switched on
// and off from the time row.
#include "awayfrommidnight.h"
#include "guisite.h"
#include "sitesteps.h"
#include "statisticsfiller.h"

#include "models/statistics/devicestatisticsprovidermodel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

class tst_DevicesOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zoneChartsShowTheStore_data();
    void zoneChartsShowTheStore();
    void search();
    void comparison();
    void timeWithoutServerIsAGap();
    void zonesOfOneNameNamePart();

private:
    QQuickItem *tab() const { return m_site->item(u"devicesTab"_s); }
    QQuickItem *list() const { return m_site->item(u"chartsList"_s); }
    int listed() const { return QQmlProperty::read(list(), u"count"_s).toInt(); }
    // The row roles a chart shows.
    static QObject *rowOf(QQuickItem *chart)
    {
        const QVariant model = chart->property("model");
        return model.canConvert<QJSValue>() && model.value<QJSValue>().isQObject()
                ? model.value<QJSValue>().toQObject()
                : model.value<QObject *>();
    }
    static int seriesCount(QQuickItem *chart)
    {
        return QQmlListReference(chart, "valueSources").count();
    }
    // The chart delegates in list order.
    QList<QQuickItem *> charts() const;
    void search(const QString &text);
    // Opens the zone picker, narrows it by typing a part of the name and clicks the entry.
    void chooseZone(const QString &name);
    // The zone of the lamps kept per zone with its charts, as the charts case leaves the tab;
    // chosen so where a case runs alone.
    void showZoneKept()
    {
        if (tab()->property("zoneUid").toString() != m_zoneKept.toString())
            TARVIK_STEP(chooseZone(m_zoneNames.value(m_zoneKept)));
        QTRY_VERIFY_WITH_TIMEOUT(listed() >= 2, GuiSite::WaitMs);
    }

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // The zone of a lamp type kept per zone, and that of a lamp type kept per device.
    QUuid m_zoneKept;
    QUuid m_perDevice;
    QHash<QUuid, QString> m_zoneNames;
    QDateTime m_filledFrom;
    qint64 m_filledMinutes = 0;
    // Minutes of today (counted from its start) in which no server ran: the store holds no
    // row of any owner for them.
    static constexpr qint64 gapFirst = 60;
    static constexpr qint64 gapEnd = 68;
    static bool inGap(qint64 minuteOfToday) { return minuteOfToday >= gapFirst && minuteOfToday < gapEnd; }
    // The runs of minutes that hold a value, in a chart row's points (a minute without one is
    // NaN): the lines its main series is drawn in.
    static int runsOf(const QVariantList &points)
    {
        int runs = 0;
        bool inRun = false;
        for (const QVariant &point : points) {
            const bool held = !std::isnan(point.toDouble());
            runs += held && !inRun ? 1 : 0;
            inRun = held;
        }
        return runs;
    }
};

QList<QQuickItem *> tst_DevicesOnSite::charts() const
{
    QList<QQuickItem *> result;
    auto *content = list()->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content->childItems()) {
        if (child->objectName() == u"devicesChart"_s && child->isVisible())
            result.append(child);
    }
    std::sort(result.begin(), result.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return result;
}

void tst_DevicesOnSite::search(const QString &text)
{
    QQuickItem *field = m_site->item(u"filterField"_s);
    QVERIFY(field);
    QVERIFY(typeInto(*m_site, field, text));
    QTRY_COMPARE(field->property("text").toString(), text);
}

void tst_DevicesOnSite::chooseZone(const QString &name)
{
    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QVERIFY(picker);
    auto *popup = picker->property("popup").value<QObject *>();
    auto *entries = picker->property("list").value<QQuickItem *>();
    QVERIFY(popup && entries);
    m_site->click(picker);
    // Clicks land where the entries stand once the opening animation is over.
    QTRY_VERIFY(popup->property("opened").toBool());
    auto *footer = picker->property("popupFooterItem").value<QQuickItem *>();
    QVERIFY(footer);
    auto *searchField = footer->property("searchField").value<QQuickItem *>();
    QVERIFY(searchField);
    m_site->click(searchField);
    QTRY_VERIFY(searchField->hasActiveFocus());
    m_site->typeText(name.left(5));
    QTRY_COMPARE(QQmlProperty::read(entries, u"count"_s).toInt(), 1);
    // The list may still show a row of the unfiltered entries for a moment: the entry is
    // taken once the list shows the zone.
    QQuickItem *entry = nullptr;
    QTRY_VERIFY(QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry),
                                          Q_ARG(int, 0))
                && entry && entry->height() > 0 && entry->property("text").toString() == name);
    m_site->click(entry);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(picker->property("selectedText").toString(), name);
}

void tst_DevicesOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());

    // The zones of the site's two kinds of lamps.
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0 && !devices.deviceTypes().isEmpty(),
                             GuiSite::WaitMs);
    const QHash<QUrl, Model::DeviceTypeInfo> &types = devices.deviceTypes();
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        const QUuid zone = item.descriptor.zoneUid;
        if (!item.descriptor.url.toString().contains(u"Lamp"_s) || zone.isNull())
            continue;
        const bool kept = types.value(item.descriptor.url).statistics.group
                == Model::DeviceTypeInfo::Statistics::Group::Zone;
        (kept ? m_zoneKept : m_perDevice) = zone;
    }
    QVERIFY2(!m_zoneKept.isNull() && !m_perDevice.isNull() && m_zoneKept != m_perDevice,
             "the demonstration site needs lamps kept per zone and per device in two zones");

    // Every owner the tab asks for in any zone, as the rows of each zone name it: what the
    // site's lamps, sensors and meters record, under the uid and kind the server keeps.
    DeviceStatisticsProviderModel *rows = &m_site->shell().models()->deviceStatistics;
    const int roleUid = rows->roleNames().key("deviceUid");
    const int roleType = rows->roleNames().key("deviceType");
    const int roleName = rows->roleNames().key("deviceName");
    std::vector<StatisticsFiller::Owner> owners;
    QSet<QString> seen;
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        m_zoneNames.insert(zone.uid, zone.name);
        rows->setZoneUid(zone.uid.toString());
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row);
            const QString uid = index.data(roleUid).toString();
            const QString type = index.data(roleType).toString();
            if (seen.contains(uid + type))
                continue;
            seen.insert(uid + type);
            owners.push_back(StatisticsFiller::ofType(QUuid::fromString(uid), types.value(QUrl(type)),
                                                      index.data(roleName).toString()));
        }
    }
    rows->setZoneUid(QString());
    QVERIFY(seen.size() >= 3);

    // From yesterday's start up to this minute: what the server records after its restart
    // comes later and never lands on a filled minute.
    m_filledFrom = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
    m_filledMinutes = m_filledFrom.secsTo(QDateTime::currentDateTime()) / 60;
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        return StatisticsFiller::fill(folder, owners, m_filledFrom, m_filledMinutes,
                                      StatisticsDatabase::Minute,
                                      [](qint64 minute) { return !inGap(minute - 24 * 60); });
    }));

    m_tester = std::make_unique<QAbstractItemModelTester>(
            rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/DevicesSite.qml"_s)));
    QVERIFY(tab());
    // The tab opens at the first zone in sort order; the cases choose zones from there on.
    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QVERIFY(picker);
    QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible(), GuiSite::WaitMs);
    auto *zones = picker->property("model").value<QAbstractItemModel *>();
    QVERIFY(zones);
    QTRY_VERIFY_WITH_TIMEOUT(zones->rowCount() > 0, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tab()->property("zoneUid").toString(),
                              zones->data(zones->index(0, 0), zones->roleNames().key("uid")).toString(),
                              GuiSite::WaitMs);
}

void tst_DevicesOnSite::zoneChartsShowTheStore_data()
{
    QTest::addColumn<bool>("zoneKept");
    QTest::addRow("lamp kept per device") << false;
    QTest::addRow("lamps kept per zone") << true;
}

void tst_DevicesOnSite::zoneChartsShowTheStore()
{
    QFETCH(bool, zoneKept);
    const QUuid zone = zoneKept ? m_zoneKept : m_perDevice;

    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QVERIFY(picker);
    QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible(), GuiSite::WaitMs);
    TARVIK_STEP(chooseZone(m_zoneNames.value(zone)));
    QTRY_COMPARE(tab()->property("zoneUid").toString(), zone.toString());

    // The zone's lamp: its power chart, then its savings, filled from the store.
    QList<QQuickItem *> shown;
    int power = -1;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        shown = charts();
        power = -1;
        // A delegate made for the new zone stands at the top until the list lays it out.
        for (int i = 1; i < shown.size(); ++i) {
            if (shown[i]->y() != shown[i - 1]->y() + shown[i - 1]->height() + 16)
                return false;
        }
        for (int i = 0; i < shown.size(); ++i) {
            QObject *model = rowOf(shown[i]);
            if (model && model->property("deviceType").toString().contains(u"Lamp"_s)
                && model->property("fieldName").toString() == u"Мощность, %"_s
                && model->property("loaded").toBool())
                return (power = i) >= 0;
        }
        return false;
    }()), GuiSite::WaitMs);
    QVERIFY(power + 1 < shown.size());
    QObject *powerRow = rowOf(shown[power]);
    QObject *savingsRow = rowOf(shown[power + 1]);
    QCOMPARE(powerRow->property("deviceUid").toString() == zone.toString(), zoneKept);
    QCOMPARE(powerRow->property("deviceName").toString().startsWith(u"Статистика зоны,"_s),
             zoneKept);
    QCOMPARE(savingsRow->property("fieldName").toString(), u"Степень экономии, %"_s);
    QCOMPARE(savingsRow->property("deviceUid"), powerRow->property("deviceUid"));
    QTRY_VERIFY_WITH_TIMEOUT(savingsRow->property("loaded").toBool(), GuiSite::WaitMs);

    // Today's minutes as the filler wrote them, each in its step of the day.
    QObject *timeRow = m_site->item(u"timeRow"_s);
    const QDateTime dayStart = timeRow->property("from").toDateTime();
    QCOMPARE(dayStart, m_filledFrom.addDays(1));
    const QVariantList points = powerRow->property("points").toList();
    const QVariantList savings = savingsRow->property("points").toList();
    const qint64 today = 24 * 60;
    QVERIFY2(points.size() >= m_filledMinutes - today - 1, qPrintable(QString::number(points.size())));
    QCOMPARE(savings.size(), points.size());
    int expectedMax = 0;
    for (qint64 minute = today; minute < m_filledMinutes - 1; ++minute) {
        const int value = StatisticsFiller::lampPowerAt(minute);
        expectedMax = std::max(expectedMax, value);
        if (minute % 37 != 0 || inGap(minute - today))
            continue;
        QCOMPARE(points.value(minute - today).toDouble(), double(value));
        QCOMPARE(savings.value(minute - today).toDouble(), std::clamp(100.0 - value, 0.0, 100.0) * (value > 0));
    }
    const double maxValue = powerRow->property("maxValue").toDouble();
    QVERIFY2(maxValue >= expectedMax && maxValue <= 110, qPrintable(QString::number(maxValue)));

    // The chart draws them: no busy indicator, no placeholder, one series.
    QQuickItem *chart = shown[power];
    QVERIFY(!chart->property("busyIndicator").value<QQuickItem *>()->isVisible());
    QVERIFY(!chart->property("placeholder").value<QQuickItem *>()->isVisible());
    QCOMPARE(seriesCount(chart), 1);
    if (zoneKept)
        QVERIFY(!m_site->screenshot(u"Devices"_s).isEmpty());
}

void tst_DevicesOnSite::search()
{
    TARVIK_STEP(showZoneKept());
    auto *placeholder = m_site->item(u"chartsPlaceholder"_s);
    QVERIFY(placeholder);
    const int all = listed();
    QVERIFY(all >= 2);

    // A field name in any case: only the savings rows stay.
    TARVIK_STEP(search(u"ЭКОНОМИИ"_s));
    // The charts the search leaves out go once the list has taken the filter in.
    QTRY_VERIFY(listed() >= 1 && listed() < all && [&] {
        const QList<QQuickItem *> shown = charts();
        return std::all_of(shown.begin(), shown.end(), [&](QQuickItem *chart) {
            return rowOf(chart)->property("fieldName").toString() == u"Степень экономии, %"_s;
        });
    }());
    // Literal: a pattern character matches only itself.
    TARVIK_STEP(search(u"Степень.экономии"_s));
    QTRY_COMPARE(listed(), 0);
    // The placeholder follows the count on its own binding: waited for, not read once.
    QTRY_VERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->property("text").toString(),
             u"В зоне нет устройств, удовлетворяющих критерий поиска"_s);

    // One chart fills the list less 12 px, but never under 400.
    TARVIK_STEP(search(u"Статистика зоны"_s));
    QTRY_VERIFY(listed() >= 1);
    TARVIK_STEP(search(u"экономии"_s));
    QTRY_VERIFY(listed() >= 1);
    if (listed() == 1) {
        const qreal height = list()->height();
        QTRY_COMPARE(charts().value(0)->height(), std::max(height - 12, 400.0));
    }

    TARVIK_STEP(search(QString()));
    QTRY_COMPARE(listed(), all);
    QTRY_VERIFY(!placeholder->isVisible());
}

void tst_DevicesOnSite::comparison()
{
    TARVIK_STEP(showZoneKept());
    QQuickItem *add = m_site->item(u"addComparisonButton"_s);
    QVERIFY(add);
    QVERIFY(m_site->click(add));
    QObject *timeRow = m_site->item(u"timeRow"_s);
    const QDateTime from = timeRow->property("comparisonFrom").toDateTime();
    const QString legend = u"Данные от "_s + from.toString(u"yyyy-MM-dd HH:mm"_s);
    QTRY_VERIFY(!charts().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (QQuickItem *chart : charts()) {
            auto *entry = chart->findChild<QQuickItem *>(u"comparisonLegend"_s);
            if (!entry || !entry->isVisible() || entry->property("text").toString() != legend)
                return false;
        }
        return true;
    }()), GuiSite::WaitMs);
    // The lamps' comparison (yesterday, also in the store) drawn as a second series over
    // the whole day, the main series over its own part of the day's steps: in a run each side
    // of the minutes without a server, and one more where a minute passed while the server
    // was starting (between the seeded history and the server's own), each a line of its own.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        int lampCharts = 0;
        for (QQuickItem *chart : charts()) {
            QObject *model = rowOf(chart);
            if (model->property("deviceUid").toString() != m_zoneKept.toString())
                continue;
            ++lampCharts;
            if (!model->property("loaded").toBool()
                || model->property("comparisonPoints").toList().size() != 24 * 60
                || seriesCount(chart) != 2)
                return false;
            auto *line = chart->property("chart").value<QObject *>();
            auto *view = line->property("view").value<QObject *>();
            const int runs = runsOf(model->property("points").toList());
            if (runs < 2 || line->property("sampleCount").toInt() != 24 * 60
                || view->property("count").toInt() != runs + 1)
                return false;
            // The chart redraws on a later turn of the event loop: not while one is due.
            const int drawn = line->property("drawCount").toInt();
            QCoreApplication::processEvents();
            if (line->property("drawCount").toInt() != drawn)
                return false;
        }
        return lampCharts == 2;
    }()), GuiSite::WaitMs);
    QVERIFY(!m_site->screenshot(u"DevicesComparison"_s).isEmpty());

    QQuickItem *remove = m_site->item(u"removeComparisonButton"_s);
    QVERIFY(remove);
    m_site->click(remove);
    QTRY_VERIFY(([&] {
        for (QQuickItem *chart : charts()) {
            if (chart->findChild<QQuickItem *>(u"comparisonLegend"_s)->isVisible()
                || seriesCount(chart) > 1)
                return false;
        }
        return true;
    }()));
}

// Minutes of today in which no server ran are no samples: the zone's power chart, opened
// through the picker, keeps their places (the points after them stand where they belong) but
// holds no value there, and its line breaks over them instead of dropping to 0.
void tst_DevicesOnSite::timeWithoutServerIsAGap()
{
    TARVIK_STEP(showZoneKept());
    QQuickItem *chart = nullptr;
    QObject *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (QQuickItem *candidate : charts()) {
            QObject *model = rowOf(candidate);
            if (model && model->property("deviceUid").toString() == m_zoneKept.toString()
                && model->property("fieldName").toString() == u"Мощность, %"_s
                && model->property("loaded").toBool()
                && model->property("points").toList().size() > gapEnd) {
                chart = candidate;
                row = model;
                return true;
            }
        }
        return false;
    }()), GuiSite::WaitMs);
    const qint64 today = 24 * 60;
    const QVariantList points = row->property("points").toList();
    for (qint64 minute = gapFirst - 2; minute < gapEnd + 2; ++minute) {
        const double value = points.value(minute).toDouble();
        if (inGap(minute)) {
            QVERIFY2(std::isnan(value), qPrintable(u"minute %1 of today holds %2"_s.arg(minute).arg(value)));
        } else {
            QCOMPARE(value, double(StatisticsFiller::lampPowerAt(today + minute)));
        }
    }

    // The drawn line: Qt Charts' series of the chart, read once it has drawn what it holds.
    auto *line = chart->property("chart").value<QObject *>();
    auto *view = line->property("view").value<QObject *>();
    QVERIFY(line && view);
    QJsonArray runs;
    // Read once the chart has settled; the wait checks its expression more than once, and a
    // later check must not read a redraw that began after it.
    bool settled = false;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        if (settled)
            return true;
        const int drawn = line->property("drawCount").toInt();
        QCoreApplication::processEvents();
        if (drawn == 0 || line->property("drawCount").toInt() != drawn)
            return false;
        QQmlExpression read(qmlContext(view), view, uR"(
            (function() {
                const result = [];
                for (let i = 0; i < count; ++i) {
                    const s = series(i);
                    const run = [];
                    for (let k = 0; k < s.count; ++k)
                        run.push({x: s.at(k).x, y: s.at(k).y});
                    result.push(run);
                }
                return JSON.stringify(result);
            })())"_s);
        runs = QJsonDocument::fromJson(read.evaluate().toString().toUtf8()).array();
        int drawnPoints = 0;
        for (const QJsonValue &run : std::as_const(runs))
            drawnPoints += int(run.toArray().size());
        return settled = drawnPoints > gapEnd;
    }()), GuiSite::WaitMs);
    // No drawn point in the gap, and none at 0 for it: one run ends at the last minute
    // before it, the other starts at the first after it.
    bool endsBefore = false;
    bool startsAfter = false;
    for (const QJsonValue &run : std::as_const(runs)) {
        const QJsonArray drawn = run.toArray();
        QVERIFY(!drawn.isEmpty());
        for (const QJsonValue &point : drawn) {
            const double x = point[u"x"_s].toDouble();
            QVERIFY2(x < gapFirst || x >= gapEnd,
                     qPrintable(u"a point drawn at minute %1 of the gap, at %2"_s.arg(x).arg(
                             point[u"y"_s].toDouble())));
        }
        endsBefore = endsBefore || drawn.last()[u"x"_s].toDouble() == gapFirst - 1;
        startsAfter = startsAfter || drawn.first()[u"x"_s].toDouble() == gapEnd;
    }
    QVERIFY2(endsBefore && startsAfter,
             QJsonDocument(runs).toJson(QJsonDocument::Compact).left(400).constData());
    // (A minute the server was starting in may be a gap of its own at the end.)
    QVERIFY(runs.size() >= 2);
    // The area under the line is left open over the gap too: it closes down to the bottom at
    // the last minute before the gap, opens again at the first after it, and has no point of
    // its own in between.
    auto *fills = line->property("fills").value<QQuickItem *>();
    QVERIFY(fills);
    // The area is laid out at the polish before a frame: read after one, as the line may have
    // taken more samples since the area was last laid out. Until then it may stand for fewer.
    QString inTheGap;
    int closed = 0;
    const auto areaOpenOverTheGap = [&] {
        if (!m_site->waitForFrame())
            return false;
        QVariantList edge;
        if (!QMetaObject::invokeMethod(fills, "upperEdge", Q_RETURN_ARG(QVariantList, edge),
                                       Q_ARG(int, 0)))
            return false;
        const double sampleWidth = fills->width() / (line->property("sampleCount").toInt() - 1);
        inTheGap.clear();
        closed = 0;
        for (const QVariant &point : std::as_const(edge)) {
            const QPointF at = point.toPointF();
            const double sample = at.x() / sampleWidth;
            if (sample > gapFirst - 1 + 1e-6 && sample < gapEnd - 1e-6)
                inTheGap = u"the area has a point at minute %1 of the gap"_s.arg(sample);
            if ((std::abs(sample - (gapFirst - 1)) < 1e-6 || std::abs(sample - gapEnd) < 1e-6)
                && at.y() == fills->height())
                ++closed;
        }
        return inTheGap.isEmpty() && closed == 2;
    };
    const bool open = QTest::qWaitFor(areaOpenOverTheGap, GuiSite::WaitMs);
    QVERIFY2(open, qPrintable(inTheGap.isEmpty()
                                      ? u"the area closes at %1 of the gap's two ends"_s.arg(closed)
                                      : inTheGap));
    // Qt Charts paints its series into an image of its own on a later frame.
    QVERIFY(m_site->waitForFrame());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"DevicesGap"_s).isEmpty());
}

// Before main, so that Qt and the server read the moved clock from their start.
[[maybe_unused]] static const bool movedAwayFromMidnight = TarvikTest::moveLocalTimeAwayFromMidnight();

// A second zone of a kept zone's name on another plan part: the picker names each with its
// part, and a click on the new one's entry shows that zone's rows.
void tst_DevicesOnSite::zonesOfOneNameNamePart()
{
    const std::vector<Model::Zone> &zones = m_site->communicator().cache().zones();
    const std::vector<Model::ShopPart> &parts = m_site->communicator().cache().shopParts();
    const auto kept = std::find_if(zones.cbegin(), zones.cend(),
                                   [this](const Model::Zone &z) { return z.uid == m_zoneKept; });
    QVERIFY(kept != zones.cend());
    const Model::Zone original = *kept;
    const auto other = std::find_if(parts.cbegin(), parts.cend(), [&original](const Model::ShopPart &p) {
        return p.uid != original.partUid;
    });
    QVERIFY(other != parts.cend());
    const Model::ShopPart otherPart = *other;
    const auto partName = [&parts](const QUuid &uid) {
        for (const Model::ShopPart &part : parts) {
            if (part.uid == uid)
                return part.name;
        }
        return QString();
    };
    const QString originalPart = partName(original.partUid);

    Model::Zone copy;
    copy.name = original.name;
    copy.partUid = otherPart.uid;
    copy.x = 3000;
    copy.y = 3000;
    copy.width = 96;
    copy.height = 96;
    std::vector<QUuid> uids;
    m_site->communicator().addZones({copy}, [&uids](const std::vector<QUuid> &added) { uids = added; });
    QTRY_VERIFY_WITH_TIMEOUT(!uids.empty(), GuiSite::WaitMs);
    const QUuid added = uids.front();
    copy.uid = added;
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_site->communicator().cache().zones().cbegin(),
                                         m_site->communicator().cache().zones().cend(),
                                         [&added](const Model::Zone &z) { return z.uid == added; }),
                             GuiSite::WaitMs);
    auto removeAdded = qScopeGuard([this, copy] { m_site->communicator().removeZones({copy}); });

    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QVERIFY(picker);
    auto *popup = picker->property("popup").value<QObject *>();
    auto *entries = picker->property("list").value<QQuickItem *>();
    QVERIFY(popup && entries);
    m_site->click(picker);
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
    auto *footer = picker->property("popupFooterItem").value<QQuickItem *>();
    QVERIFY(footer);
    auto *searchField = footer->property("searchField").value<QQuickItem *>();
    QVERIFY(searchField);
    m_site->click(searchField);
    QTRY_VERIFY_WITH_TIMEOUT(searchField->hasActiveFocus(), GuiSite::WaitMs);
    m_site->typeText(original.name);
    QTRY_COMPARE_WITH_TIMEOUT(QQmlProperty::read(entries, u"count"_s).toInt(), 2, GuiSite::WaitMs);
    const QString addedTitle = u"%1 (%2)"_s.arg(original.name, otherPart.name);
    const QString keptTitle = u"%1 (%2)"_s.arg(original.name, originalPart);
    const auto entryTexts = [entries] {
        QStringList texts;
        for (int row = 0; row < 2; ++row) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry),
                                      Q_ARG(int, row));
            texts.append(entry ? entry->property("text").toString() : QString());
        }
        texts.sort();
        return texts;
    };
    QStringList expected{addedTitle, keptTitle};
    expected.sort();
    QTRY_COMPARE_WITH_TIMEOUT(entryTexts(), expected, GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!m_site->screenshot(u"statistics-devices-zones-of-one-name"_s).isEmpty());
    QQuickItem *entry = nullptr;
    for (int row = 0; row < 2 && !entry; ++row) {
        QQuickItem *candidate = nullptr;
        QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, candidate),
                                  Q_ARG(int, row));
        if (candidate && candidate->property("text").toString() == addedTitle)
            entry = candidate;
    }
    QVERIFY(entry);
    m_site->click(entry);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tab()->property("zoneUid").toString(), added.toString(), GuiSite::WaitMs);

    // The kept zone again, as the other cases expect it; then the copy goes.
    removeAdded.dismiss();
    m_site->communicator().removeZones({copy});
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(m_site->communicator().cache().zones().cbegin(),
                                          m_site->communicator().cache().zones().cend(),
                                          [&added](const Model::Zone &z) { return z.uid == added; }),
                             GuiSite::WaitMs);
    TARVIK_STEP(chooseZone(original.name));
}

TARVIK_GUI_TEST_MAIN(tst_DevicesOnSite)

#include "tst_devicesonsite.moc"
