// The device statistics export and the power-on hours tab of the main window's statistics
// page on the demonstration site, whose statistics store holds a zone's lamps from yesterday
// on, written before its server started: the export dialog's device tree and a CSV export of
// two lamps read back from Downloads; the power-on list, a zone's correction and the report
// as "admin", and the tab again as "user", whose correction the server refuses; hours past what
// a device can have run, shown as stored and refused by the dialog and the server.
#include "awayfrommidnight.h"
#include "guisite.h"
#include "quickitems.h"
#include "sitesteps.h"
#include "statisticsfiller.h"
#include "xlsxreadback.h"

#include "models/statistics/devicestatisticsprovidermodel.h"
#include "storage/dbmanager.h"
#include "storage/poweronstatisticsstorage.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// The client logs in anew after its server restarted and goes back to its first page, at
// times twice: true once it has stayed connected on that page for two seconds.
static bool settledAfterRestart(GuiSite &site)
{
    QElapsedTimer steady;
    steady.start();
    return QTest::qWaitFor(
            [&] {
                if (site.communicator().status() != AbstractBackendCommunicator::Connected
                    || site.evaluate(u"nav.currentLink"_s).toString() == u"loading"_s)
                    steady.restart();
                return steady.elapsed() > 2000;
            },
            GuiSite::WaitMs);
}

// Hours in the power-on store of the instance's data folder, as an older server may have
// taken them; true once stored. Write while the instance is stopped.
static bool storePowerOnHours(const QString &dataFolder, const QUuid &device, double hours)
{
    DbManager database(QDir(dataFolder + u"/db"_s), u"poweron_statistics"_s, DbManager::Wal);
    PowerOnStatisticsStorage storage(&database);
    Model::DevicePowerOnInfo info(device);
    info.powerOnHours = hours;
    info.lastUpdate = QDateTime::currentDateTimeUtc();
    return storage.createOrUpgrade() && storage.save(info);
}

class tst_StatisticsFilesOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTabShowsInTheNarrowWindow();
    void exportTreeSelection();
    void exportRefusesFromAfterTo();
    void csvExportOfTwoLamps();
    void powerOnList();
    void zoneCorrection();
    void zoneCorrectionByEnter();
    void powerOnReport();
    void userCannotCorrect();
    void hoursNoDeviceCanHaveRunRefused();
    void partsOfAnHourShownAndWritten();
    void guardListsAndExportsOnlyItsZones();

private:
    // The statistics page with tab `index` shown and its screen made.
    QObject *showTab(int index);
    // Visible items of that object name under `root` (the window when null), top to bottom.
    QList<QQuickItem *> items(const QString &objectName, QQuickItem *root = nullptr) const;
    QQuickItem *withText(const QString &objectName, const QString &text,
                         QQuickItem *root = nullptr) const;
    QQuickItem *headerButton(QObject *page, const QString &toolTip) const;
    // The devices tab's export dialog, opened by its title bar button; null, with a failure,
    // when it did not open.
    QObject *openDevicesExport();
    // Scrolls the flickables around `item` until it lies within each of them, as the wheel
    // would, so that a click lands on it.
    void reveal(QQuickItem *item);
    // Picks entry `index` of a menu field by mouse.
    void pick(QQuickItem *field, int index);
    // The zone's lamps at 321 hours, as the correction cases leave them (and before them at
    // 10, 250 and 0, as the list case stores them); set so where a case runs alone.
    void hoursCorrected()
    {
        const QHash<QUuid, double> server = serverHours();
        if (std::any_of(m_lamps.cbegin(), m_lamps.cend(),
                        [&](const auto &lamp) { return int(server.value(lamp.first)) != 321; }))
            TARVIK_STEP(zoneCorrection());
    }
    // The snackbar's current text and button.
    QString snackText() const;
    QQuickItem *snackButton() const;
    // The hours the server keeps for each device.
    QHash<QUuid, double> serverHours();
    // The power-on tab's block of the lamps' zone, once it shows; null, with a failure, when
    // it does not.
    QQuickItem *powerOnZone();
    QStringList downloads(const QString &pattern) const;
    // The power-on tab's report saved by its title bar button: the new file's path; empty,
    // with a failure, when none came.
    QString savedPowerOnReport(QObject *page);
    // A lamp of that type added to the zone through the raw API client; its uid, or null.
    QUuid addLamp(const QString &type, const QUuid &zone);

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<QAbstractItemModelTester> m_typesTester;
    QUuid m_zone;
    // A lamp type whose statistics the server keeps per device, and the zone that holds two
    // lamps of it (uid and name, in the client's device order): what the export can read.
    QString m_exportType;
    QString m_exportTypeName;
    QUuid m_exportZone;
    QString m_exportZoneName;
    QList<std::pair<QUuid, QString>> m_exportLamps;
    QString m_zoneName;
    // The zone's lamps in the client's device order: uid and name.
    QList<std::pair<QUuid, QString>> m_lamps;
};

QList<QQuickItem *> tst_StatisticsFilesOnSite::items(const QString &objectName,
                                                     QQuickItem *root) const
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == objectName)
            found.append(item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    QQuickItem *start = root ? root : m_site->window()->contentItem();
    walk(start);
    std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

QQuickItem *tst_StatisticsFilesOnSite::withText(const QString &objectName, const QString &text,
                                                QQuickItem *root) const
{
    for (QQuickItem *item : items(objectName, root)) {
        if (item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

QQuickItem *tst_StatisticsFilesOnSite::headerButton(QObject *page, const QString &toolTip) const
{
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (item->isVisible() && item->inherits("QQuickAbstractButton")
            && item->property("toolTip").toString() == toolTip)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    auto *bar = page->property("appBar").value<QQuickItem *>();
    return bar ? find(bar) : nullptr;
}

void tst_StatisticsFilesOnSite::reveal(QQuickItem *item)
{
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable"))
            continue;
        auto *content = parent->property("contentItem").value<QQuickItem *>();
        const qreal top = item->mapToItem(content, QPointF()).y();
        const qreal visible = parent->height();
        const qreal contentY = parent->property("contentY").toReal();
        if (top >= contentY && top + item->height() <= contentY + visible)
            continue;
        const qreal most = qMax(0.0, parent->property("contentHeight").toReal() - visible);
        parent->setProperty("contentY", qBound(0.0, top - visible / 3, most));
    }
    QVERIFY(m_site->waitForFrame());
}

QObject *tst_StatisticsFilesOnSite::showTab(int index)
{
    if (!showLink(*m_site, u"statistics"_s))
        return nullptr;
    QObject *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    QQuickItem *tab = m_site->item(u"statisticsTab_%1"_s.arg(index));
    if (!page || !tab)
        return nullptr;
    if (page->property("currentTabIndex").toInt() != index)
        m_site->click(tab);
    if (!QTest::qWaitFor(
                [&] {
                    return page->property("currentScreen").value<QObject *>() != nullptr
                           && page->property("currentTabIndex").toInt() == index;
                },
                GuiSite::WaitMs))
        return nullptr;
    // The tab slides in; clicks land where it stands once it is still over two frames.
    QPointF last(-1e9, -1e9);
    const bool still = QTest::qWaitFor(
            [&] {
                // Found after the frame: the tabs' stack may drop a screen meanwhile.
                if (!m_site->waitForFrame())
                    return false;
                auto *screen = page->property("currentScreen").value<QQuickItem *>();
                if (!screen)
                    return false;
                const QPointF now = screen->mapToScene(QPointF());
                const bool same = now == last;
                last = now;
                return same;
            },
            GuiSite::WaitMs);
    if (!still) {
        QTest::qFail("the statistics tab did not come to rest", __FILE__, __LINE__);
        return nullptr;
    }
    return page;
}

void tst_StatisticsFilesOnSite::pick(QQuickItem *field, int index)
{
    QVERIFY(field);
    auto *popup = field->property("popup").value<QObject *>();
    auto *entries = field->property("list").value<QQuickItem *>();
    QVERIFY(popup && entries);
    m_site->click(field);
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem *entry = nullptr;
    QTRY_VERIFY(QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry),
                                          Q_ARG(int, index))
                && entry && entry->height() > 0);
    m_site->click(entry);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(field->property("selectedIndex").toInt(), index);
}

QString tst_StatisticsFilesOnSite::snackText() const
{
    return m_site->evaluate(u"snackbar.queueTop.text"_s).toString();
}

QQuickItem *tst_StatisticsFilesOnSite::snackButton() const
{
    auto *popup = m_site->object(u"snackbarPopup"_s);
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (item->isVisible() && item->inherits("QQuickAbstractButton"))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    return content ? find(content) : nullptr;
}

QHash<QUuid, double> tst_StatisticsFilesOnSite::serverHours()
{
    QHash<QUuid, double> hours;
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"power_on_statistics"_s);
    if (!reply)
        return hours;
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap entity = entry.toMap();
        hours.insert(QUuid::fromString(entity.value(u"id"_s).toString()),
                     entity.value(u"attributes"_s).toMap().value(u"power_on_hours"_s).toDouble());
    }
    return hours;
}

QQuickItem *tst_StatisticsFilesOnSite::powerOnZone()
{
    QQuickItem *zone = nullptr;
    const bool shown = QTest::qWaitFor(
            [&] {
                for (QQuickItem *block : items(u"powerOnZone"_s)) {
                    if (withText(u"zoneName"_s, m_zoneName, block))
                        zone = block;
                }
                return zone != nullptr;
            },
            GuiSite::WaitMs);
    if (!shown)
        QTest::qFail(qPrintable(u"the power-on tab shows no zone "_s + m_zoneName), __FILE__,
                     __LINE__);
    return zone;
}

QStringList tst_StatisticsFilesOnSite::downloads(const QString &pattern) const
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QStringList paths;
    for (const QString &name : folder.entryList({pattern}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

QString tst_StatisticsFilesOnSite::savedPowerOnReport(QObject *page)
{
    QQuickItem *save = headerButton(page, u"Экспорт"_s);
    if (!save) {
        QTest::qFail("the power-on tab has no export button", __FILE__, __LINE__);
        return {};
    }
    const QStringList before = downloads(u"*.xlsx"_s);
    m_site->click(save);
    QString path;
    const bool saved = QTest::qWaitFor(
            [&] {
                for (const QString &file : downloads(u"*.xlsx"_s)) {
                    if (!before.contains(file))
                        path = file;
                }
                return !path.isEmpty();
            },
            GuiSite::WaitMs);
    if (!saved)
        QTest::qFail("no report came to Downloads", __FILE__, __LINE__);
    return path;
}

QUuid tst_StatisticsFilesOnSite::addLamp(const QString &type, const QUuid &zone)
{
    const QVariantMap attributes{{u"url"_s, type},
                                 {u"version"_s, 1},
                                 {u"persistent_data"_s, QVariantMap()},
                                 {u"zone_uid"_s, zone.toString(QUuid::WithoutBraces)}};
    const QVariantMap lamp{
            {u"type"_s, u"device"_s}, {u"id"_s, u"new"_s}, {u"attributes"_s, attributes}};
    const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"devices"_s, lamp);
    return reply ? QUuid::fromString(ApiTest::reportedIds(*reply, u"added"_s).value(0)) : QUuid();
}

void tst_StatisticsFilesOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());

    // The zone with the most lamps, given lamps up to three through the API.
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0 && !devices.deviceTypes().isEmpty(),
                             GuiSite::WaitMs);
    const auto zoneLamps = [&devices](const QUuid &zone, const QString &type = u"Lamp.qml"_s) {
        QList<const DevicesListModelBase::Item *> lamps;
        for (const DevicesListModelBase::Item &item : devices.devices()) {
            if (item.descriptor.url == QUrl(type) && item.descriptor.zoneUid == zone)
                lamps.append(&item);
        }
        std::sort(lamps.begin(), lamps.end(), [](auto *a, auto *b) { return a->sort < b->sort; });
        return lamps;
    };
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        const QUuid zone = item.descriptor.zoneUid;
        if (item.descriptor.url == QUrl(u"Lamp.qml"_s) && !zone.isNull()
            && (m_zone.isNull() || zoneLamps(zone).size() > zoneLamps(m_zone).size()))
            m_zone = zone;
    }
    QVERIFY2(!m_zone.isNull(), "the demonstration site needs a lamp in a zone");
    for (qsizetype added = zoneLamps(m_zone).size(); added < 3; ++added)
        QVERIFY(!addLamp(u"Lamp.qml"_s, m_zone).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(zoneLamps(m_zone).size() >= 3, GuiSite::WaitMs);
    for (const DevicesListModelBase::Item *lamp : zoneLamps(m_zone))
        m_lamps.append({lamp->descriptor.uid, lamp->prettyString});

    // A lamp type kept per device and a zone of it, given a second lamp of it if need be.
    const QHash<QUrl, Model::DeviceTypeInfo> &types = devices.deviceTypes();
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        const Model::DeviceTypeInfo type = types.value(item.descriptor.url);
        if (item.descriptor.url.toString().contains(u"Lamp"_s) && !item.descriptor.zoneUid.isNull()
            && type.statistics.group != Model::DeviceTypeInfo::Statistics::Group::Zone
            && !type.statistics.fields.empty()) {
            m_exportType = item.descriptor.url.toString();
            m_exportTypeName = type.name;
            m_exportZone = item.descriptor.zoneUid;
            break;
        }
    }
    QVERIFY2(!m_exportZone.isNull(),
             "the demonstration site needs a lamp kept per device in a zone");
    if (zoneLamps(m_exportZone, m_exportType).size() < 2)
        QVERIFY(!addLamp(m_exportType, m_exportZone).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(zoneLamps(m_exportZone, m_exportType).size() >= 2, GuiSite::WaitMs);
    for (const DevicesListModelBase::Item *lamp : zoneLamps(m_exportZone, m_exportType))
        m_exportLamps.append({lamp->descriptor.uid, lamp->prettyString});
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.uid == m_zone)
            m_zoneName = zone.name;
        if (zone.uid == m_exportZone)
            m_exportZoneName = zone.name;
    }
    QVERIFY(!m_zoneName.isEmpty());

    // The zone's statistics as the server keeps them, from yesterday's start to this minute.
    DeviceStatisticsProviderModel *rows = &m_site->shell().models()->deviceStatistics;
    const int roleUid = rows->roleNames().key("deviceUid");
    const int roleType = rows->roleNames().key("deviceType");
    const int roleName = rows->roleNames().key("deviceName");
    std::vector<StatisticsFiller::Owner> owners;
    QSet<QString> seen;
    for (const QUuid &zone : {m_zone, m_exportZone}) {
        rows->setZoneUid(zone.toString());
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row);
            const QString uid = index.data(roleUid).toString();
            const QString type = index.data(roleType).toString();
            if (seen.contains(uid + type))
                continue;
            seen.insert(uid + type);
            owners.push_back(StatisticsFiller::ofType(QUuid::fromString(uid),
                                                      devices.deviceTypes().value(QUrl(type)),
                                                      index.data(roleName).toString()));
        }
    }
    rows->setZoneUid(QString());
    QVERIFY(!owners.empty());
    const QDateTime from(QDate::currentDate().addDays(-1), QTime(0, 0));
    const qint64 minutes = from.secsTo(QDateTime::currentDateTime()) / 60;
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        return StatisticsFiller::fill(folder, owners, from, minutes)
               && StatisticsFiller::fill(folder, owners, from, minutes / 60,
                                         StatisticsDatabase::Hourly);
    }));
    QVERIFY(settledAfterRestart(*m_site));
    QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).removeRecursively();
}

// Ticking a folded zone chooses all its lamps without showing them; unfolded, all are ticked;
// unticking one leaves the zone's box partly checked, and its box chooses all again.
// "Экспортировать" is on exactly while a device is chosen.
QObject *tst_StatisticsFilesOnSite::openDevicesExport()
{
    QObject *page = showTab(2);
    QQuickItem *save = page ? headerButton(page, u"Экспорт"_s) : nullptr;
    QObject *dialog = m_site->object(u"exportDialog"_s);
    if (!save || !dialog || !m_site->click(save)
        || !QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }, GuiSite::WaitMs)) {
        if (!QTest::currentTestFailed())
            QTest::qFail("the devices tab's export dialog did not open", __FILE__, __LINE__);
        return nullptr;
    }
    return dialog;
}

void tst_StatisticsFilesOnSite::exportTreeSelection()
{
    QObject *dialog = openDevicesExport();
    QVERIFY(dialog);
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(exportButton);
    QCOMPARE(exportButton->property("text").toString(), u"Экспортировать"_s);
    QVERIFY(!exportButton->isEnabled());

    auto *form = dialog->property("item").value<QQuickItem *>();
    QVERIFY(form);
    // Lamps by default, Excel by default.
    QTRY_COMPARE(form->property("typePicker").value<QObject *>()->property("selector").toString(),
                 u"Lamp.qml"_s);
    QCOMPARE(form->property("selectedFormat").toInt(), 1);
    m_typesTester = std::make_unique<QAbstractItemModelTester>(
            form->property("typePicker")
                    .value<QObject *>()
                    ->property("model")
                    .value<QAbstractItemModel *>(),
            QAbstractItemModelTester::FailureReportingMode::QtTest);

    QQuickItem *zoneRow = nullptr;
    QTRY_VERIFY((zoneRow = withText(u"exportZoneRow"_s, m_zoneName, form)));
    QQuickItem *zoneBlock = zoneRow->parentItem();
    auto *box = zoneRow->property("checkBox").value<QQuickItem *>();
    QVERIFY(box);
    TARVIK_STEP(reveal(zoneRow));
    QCOMPARE(box->property("checkState").toInt(), int(Qt::Unchecked));
    QVERIFY(items(u"exportDevice"_s, zoneBlock).isEmpty());

    m_site->click(box);
    QTRY_COMPARE(box->property("checkState").toInt(), int(Qt::Checked));
    QTRY_VERIFY(exportButton->isEnabled());
    QVERIFY(items(u"exportDevice"_s, zoneBlock).isEmpty());
    QCOMPARE(zoneBlock->property("selectedGroup").value<QObject *>()->property("count").toInt(),
             m_lamps.size());

    // Unfolded by a click on its name: every lamp ticked, in the zone's device order.
    m_site->click(zoneRow);
    QList<QQuickItem *> rows;
    QTRY_COMPARE((rows = items(u"exportDevice"_s, zoneBlock)).size(), m_lamps.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i]->property("text").toString(), m_lamps[i].second);
        QVERIFY(rows[i]->property("checked").toBool());
    }

    TARVIK_STEP(reveal(rows[1]));
    TARVIK_STEP(reveal(zoneRow));
    m_site->click(rows[0]);
    QTRY_VERIFY(!rows[0]->property("checked").toBool());
    QTRY_COMPARE(box->property("checkState").toInt(), int(Qt::PartiallyChecked));
    QVERIFY(exportButton->isEnabled());
    m_site->click(box);
    QTRY_COMPARE(box->property("checkState").toInt(), int(Qt::Checked));
    QTRY_VERIFY(rows[0]->property("checked").toBool());

    // A full zone's box clears it; the button goes off with the last choice.
    m_site->click(box);
    QTRY_COMPARE(box->property("checkState").toInt(), int(Qt::Unchecked));
    for (QQuickItem *row : rows)
        QVERIFY(!row->property("checked").toBool());
    QTRY_VERIFY(!exportButton->isEnabled());
    m_site->click(rows[1]);
    QTRY_VERIFY(exportButton->isEnabled());
    QCOMPARE(box->property("checkState").toInt(), int(Qt::PartiallyChecked));
    QCOMPARE(form->property("hasSelected").toBool(), true);
    QVERIFY(!m_site->screenshot(u"DevicesExport"_s).isEmpty());

    // Cancelled; opened again, nothing is chosen and the zone is folded.
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(openDevicesExport());
    QVERIFY(!exportButton->isEnabled());
    form = dialog->property("item").value<QQuickItem *>();
    QTRY_VERIFY((zoneRow = withText(u"exportZoneRow"_s, m_zoneName, form)));
    QCOMPARE(zoneRow->property("checkBox").value<QQuickItem *>()->property("checkState").toInt(),
             int(Qt::Unchecked));
    QVERIFY(items(u"exportDevice"_s, zoneRow->parentItem()).isEmpty());
    m_typesTester.reset();
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// A period whose first day comes after its last is refused at its fields, each saying what is
// wrong, and the export cannot be asked for until the period is whole again.
void tst_StatisticsFilesOnSite::exportRefusesFromAfterTo()
{
    QObject *dialog = openDevicesExport();
    QVERIFY(dialog);
    // Closed afterwards however the case ended: the site's clicks stop once it has failed.
    const auto closeDialog = qScopeGuard([dialog] {
        QMetaObject::invokeMethod(dialog, "close");
        QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs);
    });
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    auto *form = dialog->property("item").value<QQuickItem *>();
    QVERIFY(exportButton && form);
    QQuickItem *zoneRow = nullptr;
    QTRY_VERIFY((zoneRow = withText(u"exportZoneRow"_s, m_zoneName, form)));
    TARVIK_STEP(reveal(zoneRow));
    m_site->click(zoneRow->property("checkBox").value<QQuickItem *>());
    QTRY_VERIFY(exportButton->isEnabled());

    QQuickItem *from = findIn(form, u"exportFrom"_s);
    QQuickItem *to = findIn(form, u"exportTo"_s);
    QVERIFY(from && to);
    const QDate after = to->property("selectedDate").toDateTime().date().addDays(1);
    TARVIK_STEP(reveal(from));
    QVERIFY(typeInto(*m_site, from, after.toString(u"yyyy-MM-dd"_s)));
    m_site->pressKey(Qt::Key_Tab);
    QTRY_VERIFY(!exportButton->isEnabled());
    QVERIFY(from->property("hasError").toBool());
    QVERIFY(to->property("hasError").toBool());
    QCOMPARE(from->property("errorText").toString(), u"Начало периода позже его конца"_s);
    QCOMPARE(to->property("errorText").toString(), u"Конец периода раньше его начала"_s);
    QVERIFY(!m_site->screenshot(u"DevicesExportFromAfterTo"_s).isEmpty());

    TARVIK_STEP(reveal(to));
    QVERIFY(typeInto(*m_site, to, after.toString(u"yyyy-MM-dd"_s)));
    m_site->pressKey(Qt::Key_Tab);
    QTRY_VERIFY(exportButton->isEnabled());
    QVERIFY(!from->property("hasError").toBool());
    QVERIFY(!to->property("hasError").toBool());
}

// Two lamps chosen by mouse as CSV: the file in Downloads, its time column, value texts and
// quoting, the snackbar and its "Открыть".
void tst_StatisticsFilesOnSite::csvExportOfTwoLamps()
{
    QObject *dialog = openDevicesExport();
    QVERIFY(dialog);
    auto *form = dialog->property("item").value<QQuickItem *>();
    QVERIFY(form);
    TARVIK_STEP(pick(form->property("formatField").value<QQuickItem *>(), 0));
    QCOMPARE(form->property("selectedFormat").toInt(), 0);
    // The lamps kept per device, by their type's name.
    auto *typePicker = form->property("typePicker").value<QQuickItem *>();
    auto *types = typePicker->property("model").value<QAbstractItemModel *>();
    QVERIFY(types);
    int typeRow = -1;
    for (int row = 0; row < types->rowCount(); ++row) {
        if (types->index(row, 0).data(types->roleNames().key("url")).toString() == m_exportType)
            typeRow = row;
    }
    QVERIFY(typeRow >= 0);
    TARVIK_STEP(pick(typePicker, typeRow));
    QTRY_COMPARE(typePicker->property("selector").toString(), m_exportType);
    QCOMPARE(typePicker->property("selectedText").toString(), m_exportTypeName);

    QQuickItem *zoneRow = nullptr;
    QTRY_VERIFY((zoneRow = withText(u"exportZoneRow"_s, m_exportZoneName, form)));
    TARVIK_STEP(reveal(zoneRow));
    m_site->click(zoneRow);
    QList<QQuickItem *> rows;
    QTRY_COMPARE((rows = items(u"exportDevice"_s, zoneRow->parentItem())).size(),
                 m_exportLamps.size());
    TARVIK_STEP(reveal(rows[1]));
    // The second lamp first: the file follows the zone's order, not the clicks'.
    m_site->click(rows[1]);
    m_site->click(rows[0]);
    QTRY_VERIFY(rows[0]->property("checked").toBool() && rows[1]->property("checked").toBool());
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY(exportButton->isEnabled());
    m_site->click(exportButton);

    QTRY_VERIFY_WITH_TIMEOUT(downloads(u"*.csv"_s).size() == 1, GuiSite::WaitMs);
    const QString path = downloads(u"*.csv"_s).front();
    QVERIFY2(QRegularExpression(u"/Статистика_устройств_\\d{14}\\.csv$"_s).match(path).hasMatch(),
             qPrintable(path));
    QTRY_COMPARE(snackText(), u"Статистика экспортирована в '%1'"_s.arg(path));
    QTRY_VERIFY(!m_site->object(u"exportWaitDialog"_s)->property("visible").toBool());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\n"_s, Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 2);
    const QJsonArray table = XlsxReadBack::readCsv(path);
    const QJsonArray header = table.at(0).toArray();
    QCOMPARE(header.at(0).toString(), u"Время"_s);
    // The server's running aggregate, dated at its window's end still to come, says so in a
    // last column.
    const int lampColumns = header.last().toString() == u"Примечание"_s ? int(header.size()) - 1
                                                                        : int(header.size());
    QVERIFY(lampColumns >= 3);
    // The two lamps' columns, first lamp first, and no other lamp.
    int firstOfSecond = -1;
    for (int column = 1; column < lampColumns; ++column) {
        const QString title = header.at(column).toString();
        const bool first = title.startsWith(m_exportLamps[0].second + u";"_s);
        const bool second = title.startsWith(m_exportLamps[1].second + u";"_s);
        QVERIFY2(first || second, qPrintable(title));
        if (second && firstOfSecond < 0)
            firstOfSecond = column;
        if (first)
            QVERIFY2(firstOfSecond < 0, "the first lamp's columns come first");
    }
    QVERIFY(firstOfSecond > 1);

    const QRegularExpression time(u"^\\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}$"_s);
    const QRegularExpression decimal(u"^-?\\d+\\.\\d{3}$"_s);
    const QRegularExpression whole(u"^-?\\d+$"_s);
    const QRegularExpression quotedLine(u"^[^,\"]+(,\"(?:[^\"]|\"\")*\")+\\r?$"_s);
    QSet<QString> kinds;
    for (int row = 1; row < table.size(); ++row) {
        const QJsonArray cells = table.at(row).toArray();
        QVERIFY2(time.match(cells.at(0).toString()).hasMatch(), qPrintable(cells.at(0).toString()));
        QVERIFY2(quotedLine.match(lines.at(row)).hasMatch(), qPrintable(lines.at(row)));
        if (lampColumns < header.size()) {
            const QString note = cells.last().toString();
            QVERIFY2(note.isEmpty() || note.startsWith(u"Период ещё не закончился: значение на "_s),
                     qPrintable(note));
        }
        for (int column = 1; column < lampColumns; ++column) {
            const QString value = cells.at(column).toString();
            if (value == u"Вкл."_s || value == u"Выкл."_s)
                kinds.insert(u"bool"_s);
            else if (decimal.match(value).hasMatch())
                kinds.insert(u"double"_s);
            else if (whole.match(value).hasMatch())
                kinds.insert(u"int"_s);
            else
                QVERIFY2(value.isEmpty(), qPrintable(value));
        }
    }
    // Every kind of field the lamp type declares shows in its own form.
    const Model::DeviceTypeInfo lamp
            = m_site->shell().models()->devices.deviceTypes().value(QUrl(m_exportType));
    for (const auto &field : lamp.statistics.fields)
        QVERIFY2(kinds.contains(field.type), qPrintable(field.type));

    QQuickItem *open = snackButton();
    QVERIFY(open);
    QCOMPARE(open->property("text").toString(), u"Открыть"_s);
    const qsizetype openedBefore = m_site->openedFiles().size();
    m_site->click(open);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->openedFiles().size(), openedBefore + 1, GuiSite::WaitMs);
    // The address names the exported file itself.
    QCOMPARE(QUrl(m_site->openedFiles().last()).toLocalFile(), path);
}

// Lamps by zone with their hours, "--" for none.
void tst_StatisticsFilesOnSite::powerOnList()
{
    // 10, 250 and 0 hours for the zone's lamps (0 for any further one).
    std::vector<Model::DevicePowerOnInfo> records;
    for (int i = 0; i < m_lamps.size(); ++i) {
        Model::DevicePowerOnInfo record(m_lamps[i].first);
        record.powerOnHours = i == 0 ? 10 : i == 1 ? 250 : 0;
        record.lastUpdate = QDateTime::currentDateTime();
        records.push_back(record);
    }
    m_site->communicator().setPowerOnStatistics(records);
    QTRY_VERIFY_WITH_TIMEOUT(int(serverHours().value(m_lamps[1].first)) == 250, GuiSite::WaitMs);

    QObject *page = showTab(3);
    QVERIFY(page);
    QQuickItem *zone = powerOnZone();
    QVERIFY(zone);
    QList<QQuickItem *> rows;
    QTRY_COMPARE((rows = items(u"powerOnDevice"_s, zone)).size(), m_lamps.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i]->property("text").toString(), m_lamps[i].second);
        QTRY_COMPARE(rows[i]->property("valueText").toString(), i == 0   ? u"10 ч"_s
                                                                : i == 1 ? u"250 ч"_s
                                                                         : u"--"_s);
    }
    QVERIFY(!items(u"deviceEditButton"_s, zone).isEmpty());
    TARVIK_STEP(reveal(zone));
    QQuickItem *placeholder = m_site->item(u"powerOnPlaceholder"_s);
    QVERIFY(placeholder && !placeholder->isVisible());
    QVERIFY(!m_site->screenshot(u"PowerOnStatistics"_s).isEmpty());
}

// The zone's edit button opens the dialog at its largest hours; "Установить" sets every lamp
// of the zone at the server. A negative entry never becomes the hours: it stays marked in the
// field, and "Установить" waits for it.
void tst_StatisticsFilesOnSite::zoneCorrection()
{
    if (int(serverHours().value(m_lamps[1].first)) != 250)
        TARVIK_STEP(powerOnList());
    QVERIFY(showTab(3));
    QQuickItem *zone = nullptr;
    for (QQuickItem *block : items(u"powerOnZone"_s)) {
        if (withText(u"zoneName"_s, m_zoneName, block))
            zone = block;
    }
    QVERIFY(zone);
    const QList<QQuickItem *> edits = items(u"zoneEditButton"_s, zone);
    QCOMPARE(edits.size(), 1);
    TARVIK_STEP(reveal(zone));
    TARVIK_STEP(reveal(edits.front()));
    m_site->click(edits.front());
    QObject *dialog = m_site->object(u"powerOnEditDialog"_s);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), u"Часы наработки"_s);
    QCOMPARE(dialog->property("hours").toInt(), 250);
    QStringList uids;
    for (const auto &lamp : m_lamps)
        uids.append(lamp.first.toString());
    QCOMPARE(dialog->property("uids").toStringList(), uids);
    QQuickItem *hours = m_site->item(u"powerOnHoursField"_s);
    QVERIFY(hours && hours->isVisible());
    QCOMPARE(hours->property("text").toString(), u"250"_s);
    // The demonstration server is new enough to count from a date as well.
    QQuickItem *mode = m_site->item(u"powerOnModeField"_s);
    QVERIFY(mode);
    QCOMPARE(mode->isVisible(), dialog->property("dateEditAvailable").toBool());

    // Below 0 the hours stay what they were, and the field says why it takes nothing.
    auto *set = dialog->property("positiveButton").value<QQuickItem *>();
    m_site->click(hours);
    QTRY_VERIFY(hours->hasActiveFocus());
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(u"-5"_s);
    QTRY_COMPARE(hours->property("text").toString(), u"-5"_s);
    QVERIFY(hours->property("hasError").toBool());
    QCOMPARE(hours->property("value").toDouble(), 250.0);
    QVERIFY(!set->isEnabled());
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(u"321"_s);
    QTRY_COMPARE(hours->property("value").toDouble(), 321.0);
    QVERIFY(!m_site->screenshot(u"PowerOnStatisticsEdit"_s).isEmpty());

    QCOMPARE(set->property("text").toString(), u"Установить"_s);
    m_site->click(set);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QHash<QUuid, double> server = serverHours();
                                 return std::all_of(m_lamps.cbegin(), m_lamps.cend(),
                                                    [&](const auto &lamp) {
                                                        return int(server.value(lamp.first)) == 321;
                                                    });
                             }()),
                             GuiSite::WaitMs);
    const QList<QQuickItem *> rows = items(u"powerOnDevice"_s, zone);
    QCOMPARE(rows.size(), m_lamps.size());
    for (QQuickItem *row : rows)
        QTRY_COMPARE(row->property("valueText").toString(), u"321 ч"_s);
}

// The dialog opens with the keyboard in its hours, its one field; Enter sets them as
// "Установить" does, the keypad's Enter as well, and does nothing while the hours are in error.
void tst_StatisticsFilesOnSite::zoneCorrectionByEnter()
{
    QVERIFY(showTab(3));
    QObject *dialog = m_site->object(u"powerOnEditDialog"_s);
    QVERIFY(dialog);
    auto *set = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(set);
    const auto serverHoldsForAll = [&](int expected) {
        const QHash<QUuid, double> server = serverHours();
        return std::all_of(m_lamps.cbegin(), m_lamps.cend(), [&](const auto &lamp) {
            return int(server.value(lamp.first)) == expected;
        });
    };
    // The zone's edit button, and the hours field holding the keyboard once the dialog is open.
    const auto openForZone = [&]() -> QQuickItem * {
        QQuickItem *zone = powerOnZone();
        if (!zone)
            return nullptr;
        reveal(zone);
        const auto editButton = [&] { return items(u"zoneEditButton"_s, powerOnZone()).value(0); };
        QQuickItem *edit = editButton();
        if (!edit) {
            QTest::qFail("the zone has no edit button", __FILE__, __LINE__);
            return nullptr;
        }
        reveal(edit);
        if (QTest::currentTestFailed() || !openPopupBy(*m_site, editButton, dialog))
            return nullptr;
        QQuickItem *hours = m_site->item(u"powerOnHoursField"_s);
        if (!hours || !QTest::qWaitFor([hours] { return hours->hasActiveFocus(); }, GuiSite::WaitMs)) {
            QTest::qFail("the dialog opened without the keyboard in its hours", __FILE__, __LINE__);
            return nullptr;
        }
        return hours;
    };
    TARVIK_STEP(hoursCorrected());
    QTRY_VERIFY_WITH_TIMEOUT(serverHoldsForAll(321), GuiSite::WaitMs);

    QQuickItem *hours = openForZone();
    QVERIFY(hours);
    // No hours below 0: Enter leaves the dialog open and sets nothing.
    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->typeText(u"-5"_s));
    QTRY_VERIFY(hours->property("hasError").toBool());
    QVERIFY(!set->isEnabled());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QVERIFY(m_site->pressKey(Qt::Key_Enter, Qt::KeypadModifier));
    QVERIFY(dialog->property("opened").toBool());
    QVERIFY(hours->hasActiveFocus());
    QVERIFY(serverHoldsForAll(321));

    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->typeText(u"654"_s));
    QTRY_VERIFY(set->isEnabled());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"PowerOnStatisticsEditByEnter"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(serverHoldsForAll(654), GuiSite::WaitMs);

    // Back to what the later cases count on, by the keypad's Enter.
    hours = openForZone();
    QVERIFY(hours);
    QCOMPARE(hours->property("text").toString(), u"654"_s);
    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->typeText(u"321"_s));
    QTRY_VERIFY(set->isEnabled());
    QVERIFY(m_site->pressKey(Qt::Key_Enter, Qt::KeypadModifier));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(serverHoldsForAll(321), GuiSite::WaitMs);
    QQuickItem *zone = powerOnZone();
    QVERIFY(zone);
    for (QQuickItem *row : items(u"powerOnDevice"_s, zone))
        QTRY_COMPARE(row->property("valueText").toString(), u"321 ч"_s);
}

// The page's save action writes the workbook; its title and headers, and "Открыть".
void tst_StatisticsFilesOnSite::powerOnReport()
{
    TARVIK_STEP(hoursCorrected());
    QObject *page = showTab(3);
    QVERIFY(page);
    const QString path = savedPowerOnReport(page);
    QVERIFY(!path.isEmpty());
    QTRY_COMPARE(snackText(), u"Отчет по наработке устройств сохранен в '%1'"_s.arg(path));

    const QJsonObject book = XlsxReadBack::read(path);
    const QJsonObject cells = book.value("cells").toObject();
    const QString title = cells.value("A1").toObject().value("value").toString();
    QVERIFY2(QRegularExpression(u"^Наработка устройств на \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"_s)
                     .match(title)
                     .hasMatch(),
             qPrintable(title));
    QVERIFY(book.value("merged").toArray().contains(u"A1:D1"_s));
    const QStringList headers{u"Устройство"_s, u"Зона"_s, u"Объект"_s, u"Наработка, часы"_s};
    for (int column = 0; column < headers.size(); ++column)
        QCOMPARE(cells.value(QString(QChar(u'A' + column)) + u"2"_s)
                         .toObject()
                         .value("value")
                         .toString(),
                 headers[column]);
    // The corrected lamps are in it with their hours.
    int found = 0;
    for (auto cell = cells.constBegin(); cell != cells.constEnd(); ++cell) {
        if (!cell.key().startsWith(u'A')
            || cell.value().toObject().value("value").toString() != m_lamps[0].second)
            continue;
        ++found;
        const QString row = cell.key().mid(1);
        QCOMPARE(cells.value(u"D"_s + row).toObject().value("value").toInt(), 321);
        QCOMPARE(cells.value(u"B"_s + row).toObject().value("value").toString(), m_zoneName);
    }
    // One row per lamp: the site may name two lamps of the zone alike.
    const auto alike = std::count_if(m_lamps.cbegin(), m_lamps.cend(), [&](const auto &lamp) {
        return lamp.second == m_lamps[0].second;
    });
    QCOMPARE(found, int(alike));

    // Once the message stands shown: after one of an earlier case it enters a moment later.
    QQuickItem *open = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((open = snackButton()), GuiSite::WaitMs);
    const qsizetype openedBefore = m_site->openedFiles().size();
    m_site->click(open);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->openedFiles().size(), openedBefore + 1, GuiSite::WaitMs);
    QCOMPARE(QUrl(m_site->openedFiles().last()).toLocalFile(), path);
}

// As "user": the hours are listed, no edit button shows, and a correction sent anyway is
// refused by the server, whose message the tab shows.
void tst_StatisticsFilesOnSite::userCannotCorrect()
{
    TARVIK_STEP(hoursCorrected());
    // Back as "admin" however the case ends, and settled there (the login anew makes the
    // client's pages afresh), as the next case expects to find the site.
    auto backAsAdmin = qScopeGuard([this] {
        if (m_site->loginAsAdmin())
            (void)settledAfterRestart(*m_site);
    });
    QVERIFY(m_site->loginAsUser());
    QVERIFY(settledAfterRestart(*m_site));
    QObject *page = showTab(3);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(items(u"powerOnDevice"_s).size() >= m_lamps.size(), GuiSite::WaitMs);
    QVERIFY(items(u"zoneEditButton"_s).isEmpty());
    QVERIFY(items(u"deviceEditButton"_s).isEmpty());

    m_site->evaluate(u"powerOnStatisticsListModel.setPowerOnHours([\"%1\"], 5)"_s.arg(
            m_lamps[0].first.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(snackText().startsWith(u"Часы наработки не установлены: "_s),
                             GuiSite::WaitMs);
    QVERIFY(snackText().size() > QStringLiteral("Часы наработки не установлены: ").size());
    // The client's error dialog names the refused request too; closed as a person closes it,
    // by "Ок": left open, it takes the next case's clicks.
    QObject *errors = m_site->object(u"errorPopup"_s);
    QVERIFY(errors);
    if (errors->property("opened").toBool() || errors->property("visible").toBool()) {
        QVERIFY(m_site->click(m_site->item(u"errorPopupOk"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(!errors->property("visible").toBool(), GuiSite::WaitMs);
    }
    QCOMPARE(int(serverHours().value(m_lamps[0].first)), 321);
    backAsAdmin.dismiss();
    QVERIFY(m_site->loginAsAdmin());
    QVERIFY(settledAfterRestart(*m_site));
}

// Hours that an older server took from a client (1e14, more than any device has run since
// there were any) are shown as stored, where the row read "--"; the dialog opens on them
// marked, takes nothing past a million hours (114 years) and sets the bound itself; the
// server refuses an hour more, naming the field.
void tst_StatisticsFilesOnSite::hoursNoDeviceCanHaveRunRefused()
{
    const QUuid lamp = m_lamps.last().first;
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        return storePowerOnHours(folder, lamp, 1e14);
    }));
    QVERIFY(settledAfterRestart(*m_site));
    QTRY_COMPARE_WITH_TIMEOUT(serverHours().value(lamp), 1e14, GuiSite::WaitMs);

    QVERIFY(showTab(3));
    QQuickItem *zone = powerOnZone();
    QVERIFY(zone);
    QList<QQuickItem *> rows;
    QTRY_COMPARE_WITH_TIMEOUT((rows = items(u"powerOnDevice"_s, zone)).size(), m_lamps.size(),
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rows.last()->property("valueText").toString(),
                              u"100000000000000 ч"_s, GuiSite::WaitMs);

    TARVIK_STEP(reveal(zone));
    const QList<QQuickItem *> edit = items(u"deviceEditButton"_s, rows.last());
    QCOMPARE(edit.size(), 1);
    TARVIK_STEP(reveal(edit.front()));
    QObject *dialog = m_site->object(u"powerOnEditDialog"_s);
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [&] { return items(u"deviceEditButton"_s, rows.last()).value(0); },
                        dialog));
    QQuickItem *hours = m_site->item(u"powerOnHoursField"_s);
    QVERIFY(hours && hours->isVisible());
    auto *set = dialog->property("positiveButton").value<QQuickItem *>();
    // What is stored, said to lie past what a device can have run.
    QCOMPARE(hours->property("text").toString(), u"100000000000000"_s);
    QVERIFY(hours->property("hasError").toBool());
    QCOMPARE(hours->property("errorText").toString(), u"Значение от 0 до 1000000"_s);
    QVERIFY(!set->isEnabled());
    QVERIFY(typeInto(*m_site, hours, u"1000001"_s));
    m_site->pressKey(Qt::Key_Tab);
    QCOMPARE(hours->property("text").toString(), u"1000001"_s);
    QVERIFY(hours->property("hasError").toBool());
    QVERIFY(!set->isEnabled());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"PowerOnStatisticsEditPastTheBound"_s).isEmpty());
    QCOMPARE(serverHours().value(lamp), 1e14);

    QVERIFY(typeInto(*m_site, hours, u"1000000"_s));
    QVERIFY(!hours->property("hasError").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(set->isEnabled(), GuiSite::WaitMs);
    m_site->click(set);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(serverHours().value(lamp), 1e6, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(items(u"powerOnDevice"_s, zone).last()->property("valueText").toString(),
                              u"1000000 ч"_s, GuiSite::WaitMs);

    // Any client: an hour past the bound is refused, and so is a negative count.
    for (const double refused : {1e6 + 1, -1.0}) {
        const std::optional<QVariantMap> reply = m_site->api(
                u"POST"_s, u"power_on_statistics"_s,
                QVariantMap{{u"type"_s, u"device_power_on_info"_s},
                            {u"id"_s, lamp.toString()},
                            {u"attributes"_s, QVariantMap{{u"power_on_hours"_s, refused}}}});
        QVERIFY(reply);
        QCOMPARE(ApiTest::errorCode(*reply), u"invalid_number"_s);
        QVERIFY2(ApiTest::errorTitle(*reply).contains(u"power_on_hours"_s),
                 qPrintable(ApiTest::errorTitle(*reply)));
    }
    QCOMPARE(serverHours().value(lamp), 1e6);
}

// In the narrow window every statistics tab stands whole within the tab bar, the last one
// too, and a click on it opens its screen.
void tst_StatisticsFilesOnSite::everyTabShowsInTheNarrowWindow()
{
    QVERIFY(m_site->resize(QSize(800, 800)));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"mainWindow.mobileAspect"_s).toBool(),
                             GuiSite::WaitMs);
    QObject *page = showTab(0);
    QVERIFY(page);
    auto *bar = m_site->item<QQuickItem>(u"statisticsTabs"_s);
    QVERIFY(bar);
    QVERIFY(m_site->waitForFrame());
    const QRectF shown = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()))
                                 .intersected(QRectF(0, 0, 800, 800));
    for (int index = 0; index < 6; ++index) {
        QQuickItem *tab = m_site->item(u"statisticsTab_%1"_s.arg(index));
        QVERIFY(tab);
        const QRectF rect = tab->mapRectToScene(QRectF(0, 0, tab->width(), tab->height()));
        QVERIFY2(shown.contains(rect.adjusted(1, 1, -1, -1)),
                 qPrintable(u"tab %1 at %2..%3 in %4..%5"_s.arg(index)
                                    .arg(rect.left())
                                    .arg(rect.right())
                                    .arg(shown.left())
                                    .arg(shown.right())));
    }
    QVERIFY(!m_site->screenshot(u"page-statistics-narrow"_s).isEmpty());
    QQuickItem *last = m_site->item(u"statisticsTab_5"_s);
    m_site->click(last);
    QTRY_COMPARE_WITH_TIMEOUT(page->property("currentTabIndex").toInt(), 5, GuiSite::WaitMs);
    QVERIFY(m_site->resize(GuiSite::WindowSize));
}

// Before main, so that Qt and the server read the moved clock from their start.
[[maybe_unused]] static const bool movedAwayFromMidnight = TarvikTest::moveLocalTimeAwayFromMidnight();

// Two lamps the server holds at 0.35 h and 0.33 h: the tab shows those hours, and the
// report writes them, as the server has them.
// Limited to the lamps' zone and its part, the operator's device export lists that zone
// alone, says it has no device of a type only other zones hold, and the power-on tab and its
// report hold that zone's lamps alone, though the site has lamps elsewhere.
void tst_StatisticsFilesOnSite::guardListsAndExportsOnlyItsZones()
{
    TARVIK_STEP(hoursCorrected());
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    const std::vector<Model::Zone> zones = m_site->communicator().cache().zones();
    const auto zone = std::find_if(zones.cbegin(), zones.cend(),
                                   [this](const Model::Zone &z) { return z.uid == m_zone; });
    QVERIFY(zone != zones.cend());
    // A lamp in another zone, so that the site holds lamps the operator may not see.
    QUuid otherZone;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        if (item.descriptor.url == QUrl(u"Lamp.qml"_s) && !item.descriptor.zoneUid.isNull()
            && item.descriptor.zoneUid != m_zone)
            otherZone = item.descriptor.zoneUid;
    }
    if (otherZone.isNull()) {
        for (const Model::Zone &other : zones) {
            if (other.uid != m_zone)
                otherZone = other.uid;
        }
        QVERIFY(!otherZone.isNull());
        QVERIFY(!addLamp(u"Lamp.qml"_s, otherZone).isNull());
    }
    // A type that only other zones hold.
    QSet<QUrl> ownTypes;
    QSet<QUrl> otherTypes;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 ownTypes.clear();
                                 otherTypes.clear();
                                 for (const DevicesListModelBase::Item &item : devices.devices()) {
                                     if (item.descriptor.zoneUid == m_zone)
                                         ownTypes.insert(item.descriptor.url);
                                     else if (!item.descriptor.zoneUid.isNull())
                                         otherTypes.insert(item.descriptor.url);
                                 }
                                 return otherTypes.contains(QUrl(u"Lamp.qml"_s));
                             }()),
                             GuiSite::WaitMs);
    otherTypes.subtract(ownTypes);
    QVERIFY2(!otherTypes.isEmpty(), "the demonstration site has a type outside the lamps' zone");
    int countedElsewhere = 0;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        if (item.descriptor.zoneUid != m_zone && item.powerOnInfo.powerOnHours >= 0)
            ++countedElsewhere;
    }

    auto backAsAdmin = qScopeGuard([this] {
        if (m_site->loginAsAdmin())
            (void)settledAfterRestart(*m_site);
    });
    QVERIFY(m_site->loginAsGuard({zone->partUid, m_zone}));
    QVERIFY(settledAfterRestart(*m_site));

    // The export's tree: the lamps' zone alone.
    QObject *dialog = openDevicesExport();
    QVERIFY(dialog);
    // Closed however the case ends: the site's clicks stop once it has failed.
    auto closeDialog = qScopeGuard([dialog = QPointer<QObject>(dialog)] {
        if (dialog)
            QMetaObject::invokeMethod(dialog, "close");
    });
    auto *form = dialog->property("item").value<QQuickItem *>();
    QVERIFY(form);
    QTRY_VERIFY(withText(u"exportZoneRow"_s, m_zoneName, form));
    QStringList listed;
    for (QQuickItem *row : items(u"exportZoneRow"_s, form))
        listed.append(row->property("text").toString());
    QCOMPARE(listed, QStringList{m_zoneName});
    QVERIFY(!findIn(form, u"noDevicesItem"_s)->isVisible());
    QVERIFY(!m_site->screenshot(u"DevicesExportGuard"_s).isEmpty());

    // A type only other zones hold: nothing to choose, and said so.
    auto *typePicker = form->property("typePicker").value<QQuickItem *>();
    auto *types = typePicker->property("model").value<QAbstractItemModel *>();
    QVERIFY(types);
    int typeRow = -1;
    for (int row = 0; row < types->rowCount() && typeRow < 0; ++row) {
        const QUrl url(types->index(row, 0).data(types->roleNames().key("url")).toString());
        if (otherTypes.contains(url))
            typeRow = row;
    }
    QVERIFY2(typeRow >= 0, "the export offers a type only other zones hold");
    TARVIK_STEP(pick(typePicker, typeRow));
    QTRY_VERIFY(findIn(form, u"noDevicesItem"_s)->isVisible());
    QVERIFY(items(u"exportZoneRow"_s, form).isEmpty());
    QVERIFY(!dialog->property("positiveButton").value<QQuickItem *>()->isEnabled());
    QVERIFY(!m_site->screenshot(u"DevicesExportGuardNoDevices"_s).isEmpty());
    // Lamps again, as the other cases open the dialog.
    for (int row = 0; row < types->rowCount(); ++row) {
        if (types->index(row, 0).data(types->roleNames().key("url")).toString() == u"Lamp.qml"_s)
            TARVIK_STEP(pick(typePicker, row));
    }
    QTRY_COMPARE(typePicker->property("selector").toString(), u"Lamp.qml"_s);
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    closeDialog.dismiss();

    // The power-on tab lists the zone's lamps alone, and so does its report.
    QVERIFY2(countedElsewhere > 0, "the site counts hours of devices in other zones");
    QObject *page = showTab(3);
    QVERIFY(page);
    QVERIFY(powerOnZone());
    QTRY_COMPARE(items(u"powerOnDevice"_s).size(), m_lamps.size());
    QVERIFY(!m_site->screenshot(u"PowerOnStatisticsGuard"_s).isEmpty());
    const QString path = savedPowerOnReport(page);
    QVERIFY(!path.isEmpty());
    QTRY_COMPARE(snackText(), u"Отчет по наработке устройств сохранен в '%1'"_s.arg(path));
    const QJsonObject cells = XlsxReadBack::read(path).value("cells").toObject();
    QStringList reported;
    for (auto cell = cells.constBegin(); cell != cells.constEnd(); ++cell) {
        static const QRegularExpression zoneCell(u"^B(\\d+)$"_s);
        const QRegularExpressionMatch match = zoneCell.match(cell.key());
        if (match.hasMatch() && match.captured(1).toInt() > 2)
            reported.append(cell.value().toObject().value("value").toString());
    }
    QCOMPARE(reported, QStringList(m_lamps.size(), m_zoneName));
    backAsAdmin.dismiss();
    QVERIFY(m_site->loginAsAdmin());
    QVERIFY(settledAfterRestart(*m_site));
}

void tst_StatisticsFilesOnSite::partsOfAnHourShownAndWritten()
{
    QVERIFY(m_lamps.size() >= 2);
    const QHash<QUuid, double> held{{m_lamps[0].first, 0.35}, {m_lamps[1].first, 0.33}};
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (!storePowerOnHours(folder, it.key(), it.value()))
                return false;
        }
        return true;
    }));
    QVERIFY(settledAfterRestart(*m_site));
    QTRY_COMPARE_WITH_TIMEOUT(serverHours().value(m_lamps[0].first), 0.35, GuiSite::WaitMs);
    QCOMPARE(serverHours().value(m_lamps[1].first), 0.33);

    QObject *page = showTab(3);
    QVERIFY(page);
    QQuickItem *zone = powerOnZone();
    QVERIFY(zone);
    const auto shown = [&] {
        QStringList texts;
        for (QQuickItem *row : items(u"powerOnDevice"_s, zone))
            texts.append(row->property("valueText").toString());
        return texts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(u"0.35 ч"_s) && shown().contains(u"0.33 ч"_s),
                             GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"PowerOnStatisticsPartsOfAnHour"_s).isEmpty());

    const QString path = savedPowerOnReport(page);
    QVERIFY(!path.isEmpty());
    const QJsonObject cells = XlsxReadBack::read(path).value("cells").toObject();
    QList<double> written;
    for (auto cell = cells.constBegin(); cell != cells.constEnd(); ++cell) {
        static const QRegularExpression dataRow(u"^D([3-9]|[1-9][0-9]+)$"_s);
        if (dataRow.match(cell.key()).hasMatch())
            written.append(cell.value().toObject().value("value").toDouble());
    }
    QVERIFY2(written.contains(0.35) && written.contains(0.33),
             qPrintable(QJsonDocument(cells).toJson(QJsonDocument::Compact)));
}

TARVIK_GUI_TEST_MAIN(tst_StatisticsFilesOnSite)
#include "tst_statisticsfilesonsite.moc"
