// The overview tab in a window of the client on the demonstration site, whose statistics
// store holds a day of the site's lamps (minute and hourly rows) written before its server
// started: the info column's counts and history dates, the sensors, meters, light levels and
// schedules of the site, the average power window, the grid's one or two columns, and a zone
// switched to manual or set to another level through the API.
#include "awayfrommidnight.h"
#include "guisite.h"
#include "sitesteps.h"
#include "statisticsfiller.h"

#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/standardblueprints.h"

#include "models/statistics/devicestatisticsprovidermodel.h"

#include <QScopeGuard>

#include <QJsonDocument>
#include <QQmlProperty>

#include <cmath>

using namespace Qt::StringLiterals;

class tst_OverviewOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void infoColumn();
    void siteColumns();
    void averagePowerWindow();
    void layoutByWidth_data();
    void layoutByWidth();
    void manualZoneShowsAtOnce();
    void levelSetThroughApiMovesItsSlice();
    void guardCountsOnlyItsZones();

private:
    QQuickItem *tab() const { return m_site->item(u"overviewTab"_s); }
    QString infoValue(const QString &row) const
    {
        QQuickItem *item = m_site->item(row);
        QQuickItem *value = item ? findNamed(item, u"infoValue"_s) : nullptr;
        return value ? value->property("text").toString() : u"<none>"_s;
    }
    static QQuickItem *findNamed(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findNamed(child, name))
                return found;
        }
        return nullptr;
    }
    static QList<QQuickItem *> allNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        if (root->objectName() == name && root->isVisible())
            found.append(root);
        for (QQuickItem *child : root->childItems())
            found += allNamed(child, name);
        return found;
    }

    // Runs the sequence once on the zone through the API, as the zone screens do.
    bool runOnce(const std::vector<Model::ActionBlueprintInstance> &sequence) const
    {
        QVariantList list;
        for (const Model::ActionBlueprintInstance &instance : sequence)
            list.append(QJsonDocument::fromVariant(JsonAPI::ActionBlueprintInstance::toVariant(instance))
                                .toVariant());
        const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"oneshot_blueprint"_s, list);
        if (!reply || reply->contains(u"errors"_s)) {
            qWarning() << "oneshot refused:" << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "");
            return false;
        }
        return true;
    }
    // A zone with a lamp on the site, if asked one whose line does not show manual mode yet.
    QUuid lampZone(bool automaticOnly) const
    {
        const EndDevicesListModel &devices = m_site->shell().models()->devices;
        for (const DevicesListModelBase::Item &item : devices.devices()) {
            if (devices.deviceTypes().value(item.descriptor.url).commonType != u"polling_lamp"_s
                || item.descriptor.zoneUid.isNull())
                continue;
            QQuickItem *line = zoneLine(item.descriptor.zoneUid);
            if (line && (!automaticOnly || !line->property("manual").toBool()))
                return item.descriptor.zoneUid;
        }
        return {};
    }
    // The zone's line in the schedules column.
    QQuickItem *zoneLine(const QUuid &zone) const
    {
        const auto &zones = m_site->communicator().cache().zones();
        const auto found = std::find_if(zones.begin(), zones.end(),
                                        [&zone](const auto &z) { return z.uid == zone; });
        if (found == zones.end())
            return nullptr;
        for (QQuickItem *line : allNamed(tab(), u"zoneDelegate"_s)) {
            auto *model = line->property("model").value<QObject *>();
            if (model && model->property("name").toString() == found->name)
                return line;
        }
        return nullptr;
    }
    // Level -> lamps, lamp groups and contactors at it, counted from the devices model's states.
    QMap<int, int> levelsInModel() const
    {
        const EndDevicesListModel &devices = m_site->shell().models()->devices;
        const int stateRole = devices.roleNames().key("state");
        const int typeRole = devices.roleNames().key("commonType");
        QMap<int, int> levels;
        for (int row = 0; row < devices.rowCount(); ++row) {
            const QModelIndex index = devices.index(row, 0);
            const QString type = index.data(typeRole).toString();
            if (type != u"polling_lamp"_s && type != u"lamp_group"_s && type != u"polling_contactor"_s)
                continue;
            const QVariantMap state = index.data(stateRole).toMap();
            if (state.contains(u"power"_s))
                ++levels[int(std::floor(state.value(u"power"_s).toDouble()))];
        }
        return levels;
    }
    QMap<int, int> levelsInPie() const
    {
        auto *pie = m_site->item(u"lightsDistributionColumn"_s)
                            ->property("pieModel").value<QAbstractItemModel *>();
        QMap<int, int> levels;
        const QHash<int, QByteArray> roles = pie->roleNames();
        for (int row = 0; row < pie->rowCount(); ++row) {
            const QModelIndex index = pie->index(row, 0);
            levels[index.data(roles.key("percent")).toInt()] = index.data(roles.key("count")).toInt();
        }
        return levels;
    }

    std::unique_ptr<GuiSite> m_site;
    QDateTime m_filledFrom;
};

void tst_OverviewOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0 && !devices.deviceTypes().isEmpty(),
                             GuiSite::WaitMs);

    // The lamps kept per zone, yesterday from its start up to this minute.
    std::vector<StatisticsFiller::Owner> owners;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        const Model::DeviceTypeInfo type = devices.deviceTypes().value(item.descriptor.url);
        if (type.statistics.group == Model::DeviceTypeInfo::Statistics::Group::Zone
            && !item.descriptor.zoneUid.isNull())
            owners.push_back(StatisticsFiller::ofType(item.descriptor.zoneUid, type, u"Zone"_s));
    }
    QVERIFY(!owners.empty());
    m_filledFrom = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
    const qint64 minutes = m_filledFrom.secsTo(QDateTime::currentDateTime()) / 60;
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        return StatisticsFiller::fill(folder, owners, m_filledFrom, minutes)
                && StatisticsFiller::fill(folder, owners, m_filledFrom, minutes / 60,
                                          StatisticsDatabase::Hourly);
    }));
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/OverviewSite.qml"_s)));
    QVERIFY(tab());
}

void tst_OverviewOnSite::infoColumn()
{
    const BackendDataCache &cache = m_site->communicator().cache();
    QTRY_COMPARE(infoValue(u"zonesCount"_s), QString::number(cache.zones().size()));
    QTRY_COMPARE(infoValue(u"partsCount"_s), QString::number(cache.shopParts().size()));
    const int devices = m_site->shell().models()->devices.rowCount();
    QTRY_COMPARE(infoValue(u"devicesCount"_s), QString::number(devices));
    // The history's first and last day once the server answered.
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"statisticsStart"_s),
                              m_filledFrom.date().toString(u"yyyy-MM-dd"_s), GuiSite::WaitMs);
    QCOMPARE(infoValue(u"statisticsEnd"_s), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    QVERIFY(infoValue(u"databaseSize"_s).endsWith(u" МБ"_s));

    // A device added at the server counts at once, without a refresh.
    const QVariantMap attributes{
            {u"url"_s, u"Lamp.qml"_s},
            {u"version"_s, 1},
            {u"persistent_data"_s, QVariantMap()},
            {u"zone_uid"_s, cache.zones().front().uid.toString(QUuid::WithoutBraces)}};
    const QVariantMap lamp{{u"type"_s, u"device"_s}, {u"id"_s, u"new"_s},
                           {u"attributes"_s, attributes}};
    const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"devices"_s, lamp);
    QVERIFY(reply);
    QVERIFY2(!reply->contains(u"errors"_s), QJsonDocument::fromVariant(*reply).toJson().constData());
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"devicesCount"_s), QString::number(devices + 1),
                              GuiSite::WaitMs);
}

void tst_OverviewOnSite::siteColumns()
{
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    const QHash<QUrl, Model::DeviceTypeInfo> &types = devices.deviceTypes();
    int sensors = 0;
    int meters = 0;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        const QString common = types.value(item.descriptor.url).commonType;
        sensors += common == u"polling_light_sensor"_s;
        meters += common == u"polling_rs_electric_meter"_s;
    }
    QVERIFY(sensors > 0 && meters > 0);
    QQuickItem *root = tab();
    QTRY_COMPARE(allNamed(root, u"sensorLine"_s).size(), sensors);
    QVERIFY(!m_site->item(u"sensorsPlaceholder"_s)->isVisible());
    QTRY_COMPARE(allNamed(root, u"meterRoot"_s).size(), meters);
    QVERIFY(!m_site->item(u"metersPlaceholder"_s)->isVisible());

    // Zones without a schedule say so in red; the others name theirs.
    const auto zoneLines = allNamed(root, u"zoneDelegate"_s);
    QCOMPARE(zoneLines.size(), int(m_site->communicator().cache().zones().size()));
    int withSchedule = 0;
    int without = 0;
    for (QQuickItem *line : zoneLines) {
        QQuickItem *first = findNamed(line, u"firstLine"_s);
        if (first->property("text").toString() == u"Нет расписания"_s) {
            ++without;
            QCOMPARE(first->property("color").value<QColor>(), QColor(u"#f44336"_s));
        } else if (first->property("text").toString().contains(u"Рабочий день"_s)) {
            ++withSchedule;
        }
    }
    QVERIFY(withSchedule > 0 && without > 0);

    // Every lamp with a power counted once, the legend from the highest level down.
    QObject *lights = m_site->item(u"lightsDistributionColumn"_s);
    auto *pie = lights->property("pieModel").value<QAbstractItemModel *>();
    QVERIFY(pie);
    QTRY_VERIFY(pie->rowCount() > 0);
    const auto legend = allNamed(root, u"legendText"_s);
    QCOMPARE(legend.size(), pie->rowCount());
    int previous = 1000;
    for (QQuickItem *row : allNamed(root, u"legendRow"_s)) {
        const QString text = findNamed(row, u"legendText"_s)->property("text").toString();
        const int level = text.section(u'%', 0, 0).toInt();
        QVERIFY2(level < previous, qPrintable(text));
        previous = level;
    }
}

void tst_OverviewOnSite::averagePowerWindow()
{
    QObject *column = m_site->item(u"avgDayPowerColumn"_s);
    QVERIFY(column);
    auto *provider = column->property("provider").value<QObject *>();
    QDateTime hour = QDateTime::currentDateTime();
    hour.setTime(QTime(hour.time().hour(), 0));
    QDateTime to = provider->property("to").toDateTime();
    // The window moves on refresh(): to the start of the current hour, a calendar day long.
    QVERIFY(QMetaObject::invokeMethod(tab(), "refresh"));
    to = provider->property("to").toDateTime();
    QCOMPARE(to, hour);
    QCOMPARE(provider->property("from").toDateTime(), QDateTime(hour.date().addDays(-1), hour.time()));
    // The seeded hours arrive as a line.
    auto *series = column->property("seriesModel").value<QAbstractItemModel *>();
    QTRY_VERIFY_WITH_TIMEOUT(series && series->rowCount() > 0, GuiSite::WaitMs);
    QQuickItem *chart = m_site->item(u"avgDayPowerChart"_s);
    QCOMPARE(chart->property("yRange").value<QObject *>()->property("to").toDouble(), 100.0);
    QCOMPARE(chart->property("yRange").value<QObject *>()->property("from").toDouble(), 0.0);
    QVERIFY(!m_site->item(u"avgDayPowerPlaceholder"_s)->isVisible());
}

void tst_OverviewOnSite::layoutByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("screenshot");
    QTest::addRow("959") << 959 << 1 << QString();
    QTest::addRow("960") << 960 << 2 << QString();
    QTest::addRow("900") << 900 << 1 << u"OverviewNarrow"_s;
    QTest::addRow("1280") << 1280 << 2 << u"Overview"_s;
}

void tst_OverviewOnSite::layoutByWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QString, screenshot);
    m_site->window()->resize(width, GuiSite::WindowSize.height());
    QQuickItem *grid = m_site->item(u"overviewGrid"_s);
    QTRY_COMPARE(grid->property("columns").toInt(), columns);
    QTRY_COMPARE(grid->width(), qreal(width - 32));
    const qreal cell = columns == 1 ? grid->width() : (grid->width() - 24) / 2;
    QQuickItem *info = m_site->item(u"infoColumn"_s);
    QQuickItem *sensors = m_site->item(u"sensorsColumn"_s);
    QQuickItem *meters = m_site->item(u"metersColumn"_s);
    QQuickItem *lights = m_site->item(u"lightsDistributionColumn"_s);
    QTRY_COMPARE(info->width(), cell);
    if (columns == 2) {
        // Side by side, as tall as the taller of the row.
        QTRY_COMPARE(sensors->y(), info->y());
        QVERIFY(sensors->x() > info->x());
        QCOMPARE(sensors->height(), std::max(sensors->implicitHeight(), info->height()));
        QCOMPARE(meters->height(), std::max(meters->implicitHeight(), lights->height()));
    } else {
        QTRY_VERIFY(sensors->y() > info->y());
        QCOMPARE(sensors->x(), info->x());
        QCOMPARE(sensors->height(), sensors->implicitHeight());
    }
    if (!screenshot.isEmpty()) {
        // Labels and the ring settle after the resize.
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(screenshot).isEmpty());
    }
}

void tst_OverviewOnSite::manualZoneShowsAtOnce()
{
    const QUuid zone = lampZone(true);
    QVERIFY(!zone.isNull());
    QQuickItem *line = zoneLine(zone);
    QVERIFY(line);
    QVERIFY(!line->property("manual").toBool());
    QQuickItem *first = findNamed(line, u"firstLine"_s);
    QVERIFY(first->property("text").toString() != u"Ручной режим"_s);

    // Without a refresh of the tab: the mode reaches the line as the server reports it.
    QVERIFY(runOnce({Model::ActionBlueprintInstance(Model::standardBlueprintUid5(), {}, {zone})}));
    QTRY_COMPARE_WITH_TIMEOUT(first->property("text").toString(), u"Ручной режим"_s, GuiSite::WaitMs);
    QCOMPARE(first->property("color").value<QColor>(), QColor(u"#f44336"_s));
    QQuickItem *second = findNamed(line, u"secondLine"_s);
    QVERIFY(second->isVisible());
    QVERIFY(!second->property("text").toString().isEmpty());
}

void tst_OverviewOnSite::levelSetThroughApiMovesItsSlice()
{
    const QUuid zone = lampZone(false);
    QVERIFY(!zone.isNull());
    // A level no device of the site runs at yet, so its slice can only come from this zone.
    QTRY_COMPARE_WITH_TIMEOUT(levelsInPie(), levelsInModel(), GuiSite::WaitMs);
    const QMap<int, int> before = levelsInModel();
    int level = 37;
    while (before.contains(level))
        ++level;

    QVERIFY(runOnce({Model::ActionBlueprintInstance(Model::standardBlueprintUid5(), {}, {zone}),
                     Model::ActionBlueprintInstance(
                             Model::standardBlueprintUid2(),
                             {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(level),
                                                          std::nullopt)},
                             {zone})}));
    QTRY_VERIFY_WITH_TIMEOUT(levelsInModel().value(level) > 0, GuiSite::WaitMs);
    // The ring follows the states without a refresh: the new level's slice, the lamps taken
    // from their former levels.
    QTRY_COMPARE_WITH_TIMEOUT(levelsInPie(), levelsInModel(), GuiSite::WaitMs);
    const QMap<int, int> after = levelsInPie();
    QVERIFY(after.value(level) > 0);
    QString legend;
    for (QQuickItem *row : allNamed(tab(), u"legendRow"_s)) {
        const QString text = findNamed(row, u"legendText"_s)->property("text").toString();
        if (text.startsWith(QString::number(level) + u'%'))
            legend = text;
    }
    QCOMPARE(legend, u"%1%: %2"_s.arg(level).arg(after.value(level)));
}

// Before main, so that Qt and the server read the moved clock from their start.
[[maybe_unused]] static const bool movedAwayFromMidnight = TarvikTest::moveLocalTimeAwayFromMidnight();

// An operator limited to one zone with lamps and its plan part: the info column counts that
// part, that zone and its devices, the pie its lamps, the sensor and meter columns only
// those in the zone; lifted, the whole site counts again.
void tst_OverviewOnSite::guardCountsOnlyItsZones()
{
    const QUuid zone = lampZone(false);
    QVERIFY(!zone.isNull());
    const BackendDataCache &cache = m_site->communicator().cache();
    const auto found = std::find_if(cache.zones().cbegin(), cache.zones().cend(),
                                    [&zone](const Model::Zone &z) { return z.uid == zone; });
    QVERIFY(found != cache.zones().cend());
    const QUuid part = found->partUid;
    // The site has more than the guard sees, or the counts would tell nothing.
    QVERIFY(cache.zones().size() > 1 && cache.shopParts().size() > 1);

    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    const QHash<QUrl, Model::DeviceTypeInfo> &types = devices.deviceTypes();
    int inZone = 0;
    int lampsInZone = 0;
    int sensorsInZone = 0;
    int metersInZone = 0;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        if (item.descriptor.zoneUid != zone)
            continue;
        ++inZone;
        const QString common = types.value(item.descriptor.url).commonType;
        lampsInZone += (common == u"polling_lamp"_s || common == u"lamp_group"_s
                        || common == u"polling_contactor"_s)
                       && item.deviceState.state.contains(u"power"_s);
        sensorsInZone += common == u"polling_light_sensor"_s;
        metersInZone += common == u"polling_rs_electric_meter"_s;
    }
    QVERIFY(inZone < devices.rowCount());

    auto lift = qScopeGuard([this] {
        QVERIFY(m_site->loginAsAdmin());
        QVERIFY(m_site->waitUntilSettled());
    });
    QVERIFY(m_site->loginAsGuard({part, zone}));
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"partsCount"_s), u"1"_s, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"zonesCount"_s), u"1"_s, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"devicesCount"_s), QString::number(inZone),
                              GuiSite::WaitMs);
    QQuickItem *root = tab();
    QTRY_COMPARE_WITH_TIMEOUT(allNamed(root, u"sensorLine"_s).size(), sensorsInZone,
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(allNamed(root, u"meterRoot"_s).size(), metersInZone,
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(allNamed(root, u"zoneDelegate"_s).size(), 1, GuiSite::WaitMs);
    // The pie counts the lamps of the zone, each once.
    const auto piePower = [this] {
        int counted = 0;
        for (const int lamps : levelsInPie())
            counted += lamps;
        return counted;
    };
    QVERIFY(lampsInZone > 0);
    QTRY_COMPARE_WITH_TIMEOUT(piePower(), lampsInZone, GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!m_site->screenshot(u"statistics-overview-guard"_s).isEmpty());

    lift.dismiss();
    QVERIFY(m_site->loginAsAdmin());
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"zonesCount"_s), QString::number(cache.zones().size()),
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"partsCount"_s),
                              QString::number(cache.shopParts().size()), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(infoValue(u"devicesCount"_s), QString::number(devices.rowCount()),
                              GuiSite::WaitMs);
}

TARVIK_GUI_TEST_MAIN(tst_OverviewOnSite)

#include "tst_overviewonsite.moc"
