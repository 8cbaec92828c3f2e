// The statistics tabs of this module in a window of the client on the demonstration site, as
// the statistics page hosts them: the time range row above the tab, the journal, the current
// faults and the fault history list, driven with mouse and keys and checked at the server.
#include "communicator/clientcontext.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapilogentry.h"
#include "conversion/standardblueprints.h"
#include "model/actionblueprintinstance.h"
#include "model/typedvalue.h"
#include "model/zone.h"
#include "fakecommunicator.h"
#include "guisite.h"
#include "localzone.h"
#include "models/statistics/systemlogprovider.h"
#include "sitesteps.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>

#include <algorithm>
#include <functional>
#include <optional>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// The answers the journal's provider takes, each with the time it came: every answer ends the
// provider's wait, while one that holds the rows the list had changes no row at all.
class JournalAnswers
{
public:
    explicit JournalAnswers(QObject *provider)
        : m_provider(qobject_cast<SystemLogProvider *>(provider))
    {
        if (m_provider)
            m_connection = QObject::connect(m_provider, &SystemLogProvider::loadingChanged,
                                            m_provider, [this] {
                                                if (!m_provider->loading())
                                                    m_times.append(QDateTime::currentDateTime());
                                            });
    }
    ~JournalAnswers() { QObject::disconnect(m_connection); }
    JournalAnswers(const JournalAnswers &) = delete;
    JournalAnswers &operator=(const JournalAnswers &) = delete;

    bool isValid() const { return m_provider != nullptr; }
    qsizetype count() const { return m_times.size(); }
    const QList<QDateTime> &times() const { return m_times; }

private:
    SystemLogProvider *m_provider = nullptr;
    QMetaObject::Connection m_connection;
    QList<QDateTime> m_times;
};

// The statistics page's arrangement: the row at the top, the tab below it, on a white sheet
// over the whole window.
constexpr auto hostQml = R"(
import QtQuick
import statistics

Rectangle {
    id: host

    property alias timeRow: row
    property alias tab: loader.item

    function show(url, properties) {
        loader.setSource(url, properties)
    }

    color: "white"
    z: 1000

    TimeRow {
        id: row

        objectName: "timeRow"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        hourVisible: true
    }
    Loader {
        id: loader

        anchors.top: row.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
)";

QString dateText(const QDateTime &time)
{
    return time.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

} // namespace

class tst_StatisticsTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void weekPickerSetsTheRow();
    void journalFollowsTheServer();
    void journalFilters();
    void guardJournalNamesOnlyItsZones();
    void journalPollsOnlyWhileTheRangeEndsToday();
    void journalStopsPollingPastMidnight();
    void journalPollsOnlyAtItsEnd();
    void reconnectionRefreshesOnce();
    void journalPollWaitsForTheAnswer();
    void currentFaultsListLampWithoutGateway();
    void currentFaultsDuration_data();
    void currentFaultsDuration();
    void faultsHistoryListPage();

private:
    QObject *row() const { return m_host->property("timeRow").value<QObject *>(); }
    QQuickItem *tab() const { return m_host->property("tab").value<QQuickItem *>(); }
    // The journal as the case that follows the server leaves it, today's and shown as the tab;
    // shown so where a case runs without that one before it.
    QQuickItem *journalTab()
    {
        QQuickItem *shown = tab();
        if (shown && shown->property("logView").isValid())
            return shown;
        QMetaObject::invokeMethod(row(), "setDay", Q_ARG(QVariant, QDateTime::currentDateTime()));
        return showTab(u"Journal.qml"_s);
    }
    // Shows a component of the module as the tab, given the row, or the given properties.
    QQuickItem *showTab(const QString &file, QVariantMap properties = {});
    QVariant evaluate(QObject *scope, const QString &expression);
    // Every item below `root` with that object name, in tree order.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &objectName);
    // "time|cause|user|action" of journal entries, as the server sends them and as the
    // provider holds them.
    static QStringList entryKeys(const QList<QVariantMap> &entries);
    static QStringList rowKeys(const QAbstractItemModel &journal);
    static bool containsAll(const QStringList &list, const QStringList &wanted);
    // The server's journal between the row's from and to.
    QList<QVariantMap> serverJournal();
    // Adds a lamp with no gateway through the API; its uid, or a null uid.
    QUuid addLamp(const QString &zoneUid);
    int deviceRow(const QString &uid) const;
    QVariant deviceData(int row, const QByteArray &role) const;

    std::unique_ptr<GuiSite> m_site;
    QQuickItem *m_host = nullptr;
};

void tst_StatisticsTabs::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    // On a loaded machine the demonstration instance may restart while the first connection
    // is being made, which then stays Connecting: asked once more, it connects.
    if (!m_site->waitConnected(GuiSite::WaitMs / 2))
        m_site->communicator().reconnect();
    QVERIFY(m_site->waitConnected());

    QQmlComponent component(m_site->shell().engine());
    component.setData(hostQml, QUrl(u"qrc:/tst_statisticstabs/Host.qml"_s));
    QObject *host = component.create(m_site->shell().engine()->rootContext());
    QVERIFY2(host, qPrintable(component.errorString()));
    m_host = qobject_cast<QQuickItem *>(host);
    QVERIFY(m_host);
    m_host->setParent(m_site->window());
    m_host->setParentItem(m_site->window()->contentItem());
    m_host->setSize(m_site->window()->contentItem()->size());
}

void tst_StatisticsTabs::cleanupTestCase()
{
    delete m_host;
    m_host = nullptr;
    m_site.reset();
}

QQuickItem *tst_StatisticsTabs::showTab(const QString &file, QVariantMap properties)
{
    if (properties.isEmpty())
        properties.insert(u"timeRow"_s, QVariant::fromValue(row()));
    QMetaObject::invokeMethod(m_host, "show",
                              Q_ARG(QVariant, u"qrc:/qt/qml/statistics/%1"_s.arg(file)),
                              Q_ARG(QVariant, properties));
    QQuickItem *shown = tab();
    if (shown)
        QTest::qWaitForWindowExposed(m_site->window());
    return shown;
}

QVariant tst_StatisticsTabs::evaluate(QObject *scope, const QString &expression)
{
    QQmlExpression script(qmlContext(scope), scope, expression);
    bool undefined = false;
    const QVariant value = script.evaluate(&undefined);
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}

QList<QQuickItem *> tst_StatisticsTabs::itemsNamed(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == objectName)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += itemsNamed(child, objectName);
    return found;
}

QStringList tst_StatisticsTabs::entryKeys(const QList<QVariantMap> &entries)
{
    static const QStringList causes{u"user"_s, u"system"_s, u"schedule"_s};
    QStringList keys;
    for (const QVariantMap &entry : entries) {
        const QDateTime time = QDateTime::fromString(entry.value(u"time"_s).toString(), Qt::ISODate);
        keys.append(u"%1|%2|%3|%4"_s.arg(time.toString(u"yyyy-MM-dd HH:mm:ss"_s))
                            .arg(causes.indexOf(entry.value(u"cause"_s).toString()))
                            .arg(entry.value(u"username"_s).toString(),
                                 entry.value(u"action"_s).toString()));
    }
    return keys;
}

QStringList tst_StatisticsTabs::rowKeys(const QAbstractItemModel &journal)
{
    const QHash<int, QByteArray> roles = journal.roleNames();
    QStringList keys;
    for (int i = 0; i < journal.rowCount(); ++i) {
        const QModelIndex index = journal.index(i, 0);
        keys.append(u"%1|%2|%3|%4"_s.arg(index.data(roles.key("timeString")).toString())
                            .arg(index.data(roles.key("cause")).toInt())
                            .arg(index.data(roles.key("username")).toString(),
                                 index.data(roles.key("action")).toString()));
    }
    return keys;
}

bool tst_StatisticsTabs::containsAll(const QStringList &list, const QStringList &wanted)
{
    return std::all_of(wanted.cbegin(), wanted.cend(),
                       [&](const QString &key) { return list.contains(key); });
}

QList<QVariantMap> tst_StatisticsTabs::serverJournal()
{
    const QDateTime from = row()->property("from").toDateTime();
    const QDateTime to = row()->property("to").toDateTime();
    const std::optional<QVariantMap> reply = m_site->api(
            u"GET"_s, u"system_log?from=%1&to=%2"_s.arg(from.toMSecsSinceEpoch()).arg(to.toMSecsSinceEpoch()));
    QList<QVariantMap> entries;
    if (!reply)
        return entries;
    for (const QVariant &entry : reply->value(u"data"_s).toList())
        entries.append(entry.toMap().value(u"attributes"_s).toMap());
    return entries;
}

QUuid tst_StatisticsTabs::addLamp(const QString &zoneUid)
{
    QVariantMap attributes{{u"url"_s, u"Lamp.qml"_s},
                           {u"version"_s, 1},
                           {u"persistent_data"_s, QVariantMap()}};
    attributes.insert(u"zone_uid"_s, QUuid::fromString(zoneUid).toString(QUuid::WithoutBraces));
    const QVariantMap lamp{{u"type"_s, u"device"_s}, {u"id"_s, u"new"_s}, {u"attributes"_s, attributes}};
    const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"devices"_s, lamp);
    if (!reply)
        return {};
    if (reply->contains(u"errors"_s))
        qWarning().noquote() << "adding a lamp:" << QJsonDocument::fromVariant(*reply).toJson();
    return QUuid::fromString(ApiTest::reportedIds(*reply, u"added"_s).value(0));
}

int tst_StatisticsTabs::deviceRow(const QString &uid) const
{
    const QAbstractItemModel &devices = m_site->shell().models()->devices;
    const int uidRole = devices.roleNames().key("uid");
    for (int i = 0; i < devices.rowCount(); ++i) {
        if (QUuid::fromString(devices.index(i, 0).data(uidRole).toString()) == QUuid::fromString(uid))
            return i;
    }
    return -1;
}

QVariant tst_StatisticsTabs::deviceData(int row, const QByteArray &role) const
{
    const QAbstractItemModel &devices = m_site->shell().models()->devices;
    return devices.index(row, 0).data(devices.roleNames().key(role));
}

// The week picker of the row: the week kind by its radio button, the picker by the dropdown,
// a week chosen by a click.
void tst_StatisticsTabs::weekPickerSetsTheRow()
{
    QVERIFY(showTab(u"Journal.qml"_s));
    QQuickItem *week = m_site->item(u"weekRadioButton"_s);
    QVERIFY(week);
    m_site->click(week);
    QTRY_COMPARE(row()->property("type").toString(), u"week"_s);
    const QDateTime from = row()->property("from").toDateTime();
    QCOMPARE(from.date().dayOfWeek(), 1);
    QCOMPARE(from.time(), QTime(0, 0));

    m_site->click(m_site->item(u"dropdownButton"_s));
    QObject *dialog = row()->property("weekDialog").value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *pages = nullptr;
    QTRY_VERIFY((pages = m_site->item(u"weekPages"_s)) != nullptr);
    QTRY_VERIFY(pages->property("currentItem").value<QQuickItem *>());
    // The page slides in.
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"TimeRowWeekPicker"_s).isEmpty());

    // The first week of the month shown: its Monday may lie in the month before.
    QQuickItem *page = pages->property("currentItem").value<QQuickItem *>();
    const int month = page->property("month").toInt() + 1;
    const int year = page->property("year").toInt();
    const QList<QQuickItem *> firstRows = [&] {
        QList<QQuickItem *> rows;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName().startsWith(u"week_"_s))
                rows.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(page);
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return rows;
    }();
    QCOMPARE(firstRows.size(), 6);
    QQuickItem *second = firstRows.at(1);
    const QStringList weekName = second->objectName().split(u'_');
    m_site->click(second);
    QTRY_VERIFY(!dialog->property("visible").toBool());

    const QDate monday = QDate(weekName.at(1).toInt(), 1, 4)
                                 .addDays(7 * (weekName.at(2).toInt() - 1) - QDate(weekName.at(1).toInt(), 1, 4).dayOfWeek() + 1);
    QCOMPARE(dateText(row()->property("from").toDateTime()), dateText(monday.startOfDay()));
    QCOMPARE(dateText(row()->property("to").toDateTime()),
             dateText(QDateTime(monday.addDays(6), QTime(23, 59, 59, 999))));
    QVERIFY(monday.month() == month || monday.addDays(6).month() == month);
    QVERIFY(monday.year() == year || monday.addDays(6).year() == year);
    QCOMPARE(m_site->text(u"dropdownButton"_s),
             u"Неделя %1: %2 - %3"_s.arg(monday.weekNumber())
                     .arg(monday.toString(u"yyyy-MM-dd"_s), monday.addDays(6).toString(u"yyyy-MM-dd"_s)));

    // Back to today for the journal cases.
    QMetaObject::invokeMethod(row(), "setDay", Q_ARG(QVariant, QDateTime::currentDateTime()));
}

// Every entry of the day at the server is listed, and an entry made through the API appears
// by the poll, without a click.
void tst_StatisticsTabs::journalFollowsTheServer()
{
    QMetaObject::invokeMethod(row(), "setDay", Q_ARG(QVariant, QDateTime::currentDateTime()));
    QQuickItem *journal = showTab(u"Journal.qml"_s);
    QVERIFY(journal);
    QObject *log = journal->property("logView").value<QObject *>();
    QVERIFY(log);
    log->setProperty("pollInterval", 200);
    QVERIFY(log->property("polling").toBool());
    QObject *provider = log->property("systemLog").value<QObject *>();
    QVERIFY(provider);
    auto *journalModel = qobject_cast<QAbstractItemModel *>(provider);
    QVERIFY(journalModel);
    new QAbstractItemModelTester(journalModel, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 journalModel);

    // Every entry the server holds for the day is listed (the server may add entries of its
    // own meanwhile: its list is read once).
    const QStringList first = entryKeys(serverJournal());
    QVERIFY(!first.isEmpty());
    QTRY_VERIFY2_WITH_TIMEOUT(containsAll(rowKeys(*journalModel), first),
                              qPrintable(first.join(u'\n') + u"\n--\n"_s
                                         + rowKeys(*journalModel).join(u'\n')),
                              GuiSite::WaitMs);
    QCOMPARE(log->property("count").toInt(), journalModel->rowCount());

    const QAbstractItemModel &zones = m_site->shell().models()->zones;
    QVERIFY(zones.rowCount() > 0);
    const QString zone = zones.index(0, 0).data(zones.roleNames().key("uid")).toString();
    QVERIFY(!addLamp(zone).isNull());
    // The server writes its journal in the background: the entry of the addition comes soon.
    QStringList added;
    const auto newEntries = [&] {
        added.clear();
        for (const QString &key : entryKeys(serverJournal())) {
            if (!first.contains(key))
                added.append(key);
        }
        return std::any_of(added.cbegin(), added.cend(), [](const QString &key) {
            return key.contains(u"Добавление устройств"_s);
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(newEntries(), GuiSite::WaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(containsAll(rowKeys(*journalModel), added),
                              qPrintable(added.join(u'\n') + u"\n--\n"_s
                                         + rowKeys(*journalModel).join(u'\n')),
                              GuiSite::WaitMs);
    QCOMPARE(log->property("count").toInt(), journalModel->rowCount());
    // The view stands at its newest entry, the one just made.
    QTRY_VERIFY(log->property("atYEnd").toBool());
    QVERIFY(!m_site->screenshot(u"Journal"_s).isEmpty());
}

// The cause boxes and the search field, clicked and typed as a user does.
void tst_StatisticsTabs::journalFilters()
{
    QVERIFY(journalTab());
    // Entries of the users and of the system, an addition among them, as the case that follows
    // the server leaves the day (its lamp); made so where the case runs alone.
    const auto hasCause = [](const QStringList &keys, int cause) {
        return std::any_of(keys.cbegin(), keys.cend(), [cause](const QString &key) {
            return key.section(u'|', 1, 1).toInt() == cause;
        });
    };
    QStringList held = entryKeys(serverJournal());
    if (!hasCause(held, 0) || !hasCause(held, 1)
        || !held.join(u'\n').contains(u"добавление"_s, Qt::CaseInsensitive)) {
        TARVIK_STEP(journalFollowsTheServer());
        held = entryKeys(serverJournal());
    }
    QQuickItem *journal = journalTab();
    QVERIFY(journal);
    QObject *log = journal->property("logView").value<QObject *>();
    // The rows stay as they are while the filters change.
    log->setProperty("pollInterval", 3600000);
    const auto &rows = *log->property("systemLog").value<QAbstractItemModel *>();
    // Once they hold what the server held: a tab shown just now reads the day first.
    QTRY_VERIFY_WITH_TIMEOUT(containsAll(rowKeys(rows), held), GuiSite::WaitMs);
    QTRY_COMPARE(log->property("count").toInt(), rows.rowCount());
    const QStringList keys = rowKeys(rows);
    const auto countOf = [&](const std::function<bool(const QStringList &)> &passes) {
        return int(std::count_if(keys.cbegin(), keys.cend(),
                                 [&](const QString &key) { return passes(key.split(u'|')); }));
    };
    const auto ofCause = [&](int cause) {
        return countOf([&](const QStringList &fields) { return fields.at(1).toInt() == cause; });
    };
    QVERIFY(ofCause(0) > 0);
    QVERIFY(ofCause(1) > 0);

    for (const QString &name : {u"journalSystem"_s, u"journalUser"_s, u"journalSchedule"_s}) {
        QQuickItem *box = m_site->item(name);
        QVERIFY(box);
        QVERIFY(box->property("checked").toBool());
        m_site->click(box);
        QTRY_VERIFY2(!box->property("checked").toBool(), qPrintable(name));
    }
    QTRY_COMPARE(log->property("count").toInt(), 0);

    m_site->click(m_site->item(u"journalUser"_s));
    QTRY_COMPARE(log->property("count").toInt(), ofCause(0));
    m_site->click(m_site->item(u"journalSystem"_s));
    QTRY_COMPARE(log->property("count").toInt(), ofCause(0) + ofCause(1));

    // The search text, typed: the word a system entry shows is not searched, the cause's
    // number is; user name, action and time are searched ignoring case.
    const auto matching = [&](const QString &text) {
        return countOf([&](const QStringList &fields) {
            return fields.at(1) != u"2"_s
                    && (fields.at(0).contains(text) || fields.at(1).contains(text)
                        || fields.at(2).contains(text, Qt::CaseInsensitive)
                        || fields.at(3).contains(text, Qt::CaseInsensitive));
        });
    };
    QQuickItem *search = m_site->item(u"journalSearch"_s);
    QVERIFY(search);
    m_site->click(search);
    m_site->typeText(u"Система"_s);
    QTRY_COMPARE(search->property("text").toString(), u"Система"_s);
    QTRY_COMPARE(log->property("count").toInt(), matching(u"Система"_s));
    QVERIFY(matching(u"Система"_s) < ofCause(1));

    for (const QString &text : {u"ДОБАВЛЕНИЕ"_s, u"1"_s, u"admin"_s}) {
        search->setProperty("text", text);
        QTRY_COMPARE(log->property("count").toInt(), matching(text));
    }
    QVERIFY(matching(u"ДОБАВЛЕНИЕ"_s) > 0);
    // "1" matches every system entry by its cause number.
    QVERIFY(matching(u"1"_s) >= ofCause(1));

    search->setProperty("text", QString());
    m_site->click(m_site->item(u"journalSchedule"_s));
    QTRY_COMPARE(log->property("count").toInt(), rows.rowCount());
}

// Limited to one part's zone, the operator's journal shows an administrator's run over that
// zone and one of another part naming its own zone alone, and none of the administrator's
// work on the other part: searched for, the other zone's name finds nothing.
void tst_StatisticsTabs::guardJournalNamesOnlyItsZones()
{
    const std::vector<Model::Zone> zones = m_site->communicator().cache().zones();
    const Model::Zone *own = nullptr;
    const Model::Zone *other = nullptr;
    for (const Model::Zone &zone : zones) {
        if (!own)
            own = &zone;
        else if (!other && zone.partUid != own->partUid && !zone.name.contains(own->name)
                 && !own->name.contains(zone.name))
            other = &zone;
    }
    QVERIFY2(own && other, "the demonstration site has zones on two parts");
    const Model::Zone ownZone = *own;
    const Model::Zone otherZone = *other;

    // The administrator's run over both zones and a change of the other zone, at the server.
    const Model::ActionBlueprintInstance run(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(30),
                                         std::nullopt)},
            {ownZone.uid, otherZone.uid});
    const std::optional<QVariantMap> ran = m_site->api(
            u"POST"_s, u"oneshot_blueprint"_s,
            QJsonDocument::fromVariant(
                    QVariantMap{{u"v"_s, JsonAPI::ActionBlueprintInstance::toVariant(run)}})
                    .toVariant()
                    .toMap()
                    .value(u"v"_s));
    QVERIFY(ran && !ran->contains(u"errors"_s));
    const std::optional<QVariantMap> zonesNow = m_site->api(u"GET"_s, u"zones"_s);
    QVERIFY(zonesNow);
    QVariantMap otherRecord;
    for (const QVariant &zone : zonesNow->value(u"data"_s).toList()) {
        if (QUuid::fromString(zone.toMap().value(u"id"_s).toString()) == otherZone.uid)
            otherRecord = zone.toMap();
    }
    QVERIFY(!otherRecord.isEmpty());
    const std::optional<QVariantMap> changed
            = m_site->api(u"POST"_s, u"zones"_s, QVariantList{otherRecord});
    QVERIFY(changed && !changed->contains(u"errors"_s));
    const QString bothZones = u"с зонами ["_s;
    QTRY_VERIFY_WITH_TIMEOUT(entryKeys(serverJournal()).join(u'\n').contains(
                                     u"Изменена зона '%1'"_s.arg(otherZone.name)),
                             GuiSite::WaitMs);
    const QStringList held = entryKeys(serverJournal());
    QVERIFY2(std::any_of(held.cbegin(), held.cend(),
                         [&](const QString &key) {
                             return key.contains(bothZones) && key.contains(otherZone.name)
                                    && key.contains(ownZone.name);
                         }),
             qPrintable(held.join(u'\n')));

    auto backAsAdmin = qScopeGuard([this] { (void)m_site->loginAsAdmin(); });
    QVERIFY(m_site->loginAsGuard({ownZone.partUid, ownZone.uid}));
    QQuickItem *journal = journalTab();
    QVERIFY(journal);
    QObject *log = journal->property("logView").value<QObject *>();
    QVERIFY(log);
    log->setProperty("pollInterval", 200);
    const auto &rows = *log->property("systemLog").value<QAbstractItemModel *>();
    const QString ownRun = u"с зонами [%1]"_s.arg(ownZone.name);
    QTRY_VERIFY2_WITH_TIMEOUT(rowKeys(rows).join(u'\n').contains(ownRun),
                              qPrintable(rowKeys(rows).join(u'\n')), GuiSite::WaitMs);
    const QStringList guardRows = rowKeys(rows);
    for (const QString &key : guardRows)
        QVERIFY2(!key.contains(otherZone.name), qPrintable(key));
    // Every entry the operator reads the administrator reads too (a run's zones trimmed to the
    // operator's), and more: read after the operator's, so entries written meanwhile (the
    // operator's login) count on both sides.
    const QStringList all = entryKeys(serverJournal());
    QVERIFY2(guardRows.size() < all.size(),
             qPrintable(guardRows.join(u'\n') + u"\n--\n"_s + all.join(u'\n')));
    log->setProperty("pollInterval", 3600000);

    // Searched for by its name, the other zone finds nothing; the own zone finds its run.
    QQuickItem *search = m_site->item(u"journalSearch"_s);
    QVERIFY(search);
    m_site->click(search);
    m_site->typeText(otherZone.name);
    QTRY_COMPARE(search->property("text").toString(), otherZone.name);
    QTRY_COMPARE(log->property("count").toInt(), 0);
    QVERIFY(!m_site->screenshot(u"JournalGuardSearch"_s).isEmpty());
    search->forceActiveFocus();
    for (qsizetype i = 0; i < otherZone.name.size(); ++i)
        m_site->pressKey(Qt::Key_Backspace);
    QTRY_COMPARE(search->property("text").toString(), QString());
    QTRY_VERIFY(log->property("count").toInt() > 0);
    QVERIFY(!m_site->screenshot(u"JournalGuard"_s).isEmpty());

    backAsAdmin.dismiss();
    QVERIFY(m_site->loginAsAdmin());
}

// Polling runs only while the range ends on the current day.
void tst_StatisticsTabs::journalPollsOnlyWhileTheRangeEndsToday()
{
    QQuickItem *journal = journalTab();
    QVERIFY(journal);
    QObject *log = journal->property("logView").value<QObject *>();
    log->setProperty("pollInterval", 200);
    QVERIFY(log->property("polling").toBool());

    m_site->click(m_site->item(u"previousButton"_s));
    QTRY_COMPARE(row()->property("to").toDateTime().date(), QDate::currentDate().addDays(-1));
    QVERIFY(!log->property("polling").toBool());
    // A week that ends yesterday or earlier does not poll either; one that holds today does.
    m_site->click(m_site->item(u"nextButton"_s));
    QTRY_VERIFY(log->property("polling").toBool());

    // Hidden (the page under another), nothing polls.
    journal->setVisible(false);
    QVERIFY(!log->property("polling").toBool());
    journal->setVisible(true);
    QVERIFY(log->property("polling").toBool());
}

// Left open past midnight on the day that was today, the journal finds that day over: the poll
// that finds it fetches the day's last entries once, then nothing polls a day that has ended.
// A zone of its own puts the local midnight three seconds ahead of the clock.
void tst_StatisticsTabs::journalStopsPollingPastMidnight()
{
    QQuickItem *journal = journalTab();
    QVERIFY(journal);
    QObject *log = journal->property("logView").value<QObject *>();
    QVERIFY(log);
    auto *rows = log->property("systemLog").value<QAbstractItemModel *>();
    QVERIFY(rows);
    log->setProperty("pollInterval", 200);
    std::optional<JournalAnswers> fetched(std::in_place, rows);
    QVERIFY(fetched->isValid());

    int east = 86400 - 3 - QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 1000;
    if (east > 43200)
        east -= 86400;
    const int magnitude = std::abs(east);
    // POSIX counts the offset west of Greenwich: "-03:00:00" is three hours east.
    const QByteArray zone = "TVK" + QByteArray(east >= 0 ? "-" : "+")
                            + QString::asprintf("%02d:%02d:%02d", magnitude / 3600,
                                                magnitude / 60 % 60, magnitude % 60)
                                      .toLatin1();
    std::optional<LocalZone> beforeMidnight(std::in_place, zone);
    const auto back = qScopeGuard([&] {
        fetched.reset();
        beforeMidnight.reset();
        evaluate(log, u"Date.timeZoneUpdated()"_s);
        QMetaObject::invokeMethod(row(), "setDay", Q_ARG(QVariant, QDateTime::currentDateTime()));
    });
    evaluate(log, u"Date.timeZoneUpdated()"_s);
    QCOMPARE(evaluate(log, u"new Date().getHours() * 60 + new Date().getMinutes()"_s).toInt(),
             23 * 60 + 59);
    QMetaObject::invokeMethod(row(), "setDay", Q_ARG(QVariant, QDateTime::currentDateTime()));
    const QDateTime end = row()->property("to").toDateTime();
    QCOMPARE(end.time(), QTime(23, 59, 59, 999));
    QVERIFY(log->property("polling").toBool());

    QTRY_VERIFY(!log->property("polling").toBool());
    QVERIFY2(QDateTime::currentDateTime() > end,
             qPrintable(u"stopped at "_s + QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
    QTRY_VERIFY(std::any_of(fetched->times().cbegin(), fetched->times().cend(),
                            [&](const QDateTime &at) { return at > end; }));
    QCOMPARE(row()->property("to").toDateTime(), end);
}

// Scrolled up to read older entries, the reader is left alone: the poll ticks, yet a new entry
// at the server changes neither the list nor its position; back at the end, the next poll
// brings it.
void tst_StatisticsTabs::journalPollsOnlyAtItsEnd()
{
    QQuickItem *journal = journalTab();
    QVERIFY(journal);
    auto *log = journal->property("logView").value<QQuickItem *>();
    QVERIFY(log);
    auto *rows = log->property("systemLog").value<QAbstractItemModel *>();
    QVERIFY(rows);
    log->setProperty("pollInterval", 200);
    QTRY_VERIFY(log->property("polling").toBool());
    QObject *timer = nullptr;
    for (QObject *child : log->findChildren<QObject *>()) {
        if (child->inherits("QQmlTimer") && child->property("repeat").toBool()
            && child->property("interval").toInt() == 200)
            timer = child;
    }
    QVERIFY(timer);
    QSignalSpy ticks(timer, SIGNAL(triggered()));

    // More entries than the view shows at once, each through the API.
    const QAbstractItemModel &zones = m_site->shell().models()->zones;
    QVERIFY(zones.rowCount() > 0);
    const QString zone = zones.index(0, 0).data(zones.roleNames().key("uid")).toString();
    QList<QUuid> lamps;
    const auto removeLamps = qScopeGuard([&] {
        for (const QUuid &lamp : std::as_const(lamps))
            m_site->api(u"DELETE"_s, u"devices/"_s + lamp.toString(QUuid::WithoutBraces));
    });
    const auto addEntry = [&] {
        const int before = rows->rowCount();
        const QUuid lamp = addLamp(zone);
        QVERIFY(!lamp.isNull());
        lamps.append(lamp);
        QTRY_VERIFY_WITH_TIMEOUT(rows->rowCount() > before, GuiSite::WaitMs);
    };
    QTRY_COMPARE(log->property("count").toInt(), rows->rowCount());
    while (log->property("contentHeight").toDouble() < 2 * log->height() && lamps.size() < 40) {
        TARVIK_STEP(addEntry());
        QTRY_COMPARE(log->property("count").toInt(), rows->rowCount());
    }
    QVERIFY(log->property("contentHeight").toDouble() >= 2 * log->height());
    QTRY_VERIFY(log->property("atYEnd").toBool());

    // The wheel over the list, turned until it stands at its first entry.
    const auto turnWheel = [&](int angle) {
        const QPoint at = GuiSite::centreOf(log);
        QWheelEvent event(at, m_site->window()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(GuiSite::inputTimestamp());
        QCoreApplication::sendEvent(m_site->window(), &event);
    };
    QVERIFY(m_site->waitUntilSettled());
    QTRY_VERIFY((turnWheel(360), log->property("atYBeginning").toBool()));
    QVERIFY(!log->property("atYEnd").toBool());
    // The scrolling has come to rest.
    double position = log->property("contentY").toDouble();
    const auto resting = [&] {
        const double before = position;
        if (!m_site->waitForFrame() || !m_site->waitForFrame())
            return false;
        position = log->property("contentY").toDouble();
        return position == before;
    };
    QTRY_VERIFY(resting());
    QVERIFY(!m_site->screenshot(u"JournalScrolledUp"_s).isEmpty());
    const int count = log->property("count").toInt();
    const QStringList shown = rowKeys(*rows);
    const JournalAnswers fetches(rows);
    QVERIFY(fetches.isValid());

    // A new entry, held at the server; then a second's worth of ticks without a fetch.
    const QList<QVariantMap> atServer = serverJournal();
    const QUuid reading = addLamp(zone);
    QVERIFY(!reading.isNull());
    lamps.append(reading);
    QStringList added;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 added.clear();
                                 const QStringList before = entryKeys(atServer);
                                 for (const QString &key : entryKeys(serverJournal())) {
                                     if (!before.contains(key))
                                         added.append(key);
                                 }
                                 return !added.isEmpty();
                             }()),
                             GuiSite::WaitMs);
    const qsizetype ticked = ticks.size();
    QTRY_VERIFY(ticks.size() >= ticked + 5);
    QCOMPARE(fetches.count(), 0);
    QCOMPARE(log->property("count").toInt(), count);
    QCOMPARE(rowKeys(*rows), shown);
    QCOMPARE(log->property("contentY").toDouble(), position);
    QVERIFY(log->property("atYBeginning").toBool());

    // Back at the end, the next poll fetches the entry.
    QTRY_VERIFY((turnWheel(-360), log->property("atYEnd").toBool()));
    QTRY_VERIFY2_WITH_TIMEOUT(containsAll(rowKeys(*rows), added),
                              qPrintable(added.join(u'\n') + u"\n--\n"_s
                                         + rowKeys(*rows).join(u'\n')),
                              GuiSite::WaitMs);
    QVERIFY(fetches.count() >= 1);
    QTRY_VERIFY(log->property("count").toInt() > count);
}

// A dropped and restored connection makes the row ask once, 1 s after the connection is up,
// and the journal fetches once.
void tst_StatisticsTabs::reconnectionRefreshesOnce()
{
    QQuickItem *journal = journalTab();
    QVERIFY(journal);
    QObject *log = journal->property("logView").value<QObject *>();
    QObject *provider = log->property("systemLog").value<QObject *>();
    // No polling to blur the count: the range of yesterday, once it has been fetched.
    const JournalAnswers fetched(provider);
    QVERIFY(fetched.isValid());
    QVERIFY(m_site->click(m_site->item(u"previousButton"_s)));
    QVERIFY(!log->property("polling").toBool());
    QTRY_VERIFY(fetched.count() > 0);
    // A range change may ask more than once, and an answer can come back before the last ask
    // goes: the journal has to have been quiet for a second, however long a loaded machine
    // spreads the answers, before the reconnection's fetches are counted.
    QElapsedTimer quiet;
    quiet.start();
    qsizetype answers = fetched.count();
    QTRY_VERIFY_WITH_TIMEOUT(fetched.count() == answers ? quiet.elapsed() >= 1000
                                                        : (answers = fetched.count(), quiet.restart(), false),
                             GuiSite::WaitMs);
    QSignalSpy dates(row(), SIGNAL(dateChanged(QVariant,QVariant)));
    QSignalSpy comparisons(row(), SIGNAL(comparisonChanged(bool,QVariant)));
    const qsizetype before = fetched.count();
    const auto fetchedSince = [&] {
        return fetched.count() - before;
    };
    QSignalSpy status(&m_site->communicator(), &AbstractBackendCommunicator::statusChanged);

    m_site->communicator().reconnect();
    QTRY_VERIFY_WITH_TIMEOUT(status.count() >= 2, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
    QTRY_COMPARE_WITH_TIMEOUT(dates.count(), 1, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(fetchedSince(), 1, GuiSite::WaitMs);
    // Only a bounded wait shows that no second fetch follows.
    QTest::qWait(1500);
    QCOMPARE(dates.count(), 1);
    QCOMPARE(fetchedSince(), 1);
    QCOMPARE(comparisons.count(), 0);
    m_site->click(m_site->item(u"nextButton"_s));
}

// A server slower than the poll interval: the journal asks again only an interval after the
// answer to its last read, whether the read brought the journal, was refused or ended
// unanswered; it never piles reads up behind the one the server is still on. The server is an
// in-process communicator that answers only when the test does, which the tab's provider
// finds in the client's context as the tab is made.
void tst_StatisticsTabs::journalPollWaitsForTheAnswer()
{
    FakeCommunicator slow;
    slow.login();
    slow.requests.clear();
    const auto reads = [&slow] {
        return std::count_if(slow.requests.cbegin(), slow.requests.cend(),
                             [](const FakeCommunicator::Request &request) {
                                 return request.resource() == u"system_log"_s;
                             });
    };
    QMetaObject::invokeMethod(row(), "setDay", Q_ARG(QVariant, QDateTime::currentDateTime()));
    QQuickItem *journal = nullptr;
    {
        ClientContext::Objects objects = ClientContext::objects();
        objects.communicator = &slow;
        const ClientContext::Scope scope(objects);
        journal = showTab(u"Journal.qml"_s);
    }
    // The next cases find the journal of the site's own server again.
    const auto back = qScopeGuard([this] { showTab(u"Journal.qml"_s); });
    QVERIFY(journal);
    QObject *log = journal->property("logView").value<QObject *>();
    QVERIFY(log);
    log->setProperty("pollInterval", 100);
    QVERIFY(log->property("polling").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(reads(), 1, GuiSite::WaitMs);
    // Ten intervals and more pass unanswered: only a bounded wait shows that no read follows.
    QTest::qWait(1500);
    QCOMPARE(reads(), 1);
    QVERIFY(log->property("polling").toBool());

    // Answered: the entry is listed, and the next read follows.
    const Model::LogEntry entry{QDateTime::currentDateTime(), Model::LogEntry::User, u"admin"_s,
                                u"Медленный ответ"_s};
    JsonAPI::Response answer(QVariantList{JsonAPI::LogEntry::toVariant(entry)});
    answer.serverVersion = JsonBackendCommunicator::clientVersion();
    slow.reply(slow.take(u"system_log"_s), answer);
    QTRY_COMPARE_WITH_TIMEOUT(log->property("count").toInt(), 1, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(reads(), 1, GuiSite::WaitMs);
    QTest::qWait(1000);
    QCOMPARE(reads(), 1);

    // Refused: the next read follows all the same, and only one.
    slow.replyErrors(slow.take(u"system_log"_s), {{u"storage"_s, u"Журнал не прочитан"_s, QString()}});
    QTRY_COMPARE_WITH_TIMEOUT(reads(), 1, GuiSite::WaitMs);
    QTest::qWait(1000);
    QCOMPARE(reads(), 1);

    // Never answered: the read ends with its time-out, and then the next one goes.
    slow.expire();
    QCOMPARE(reads(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(reads(), 1, GuiSite::WaitMs);
    QTest::qWait(1000);
    QCOMPARE(reads(), 1);
    QVERIFY(!m_site->screenshot(u"journal-slow-server"_s).isEmpty());
}

// A lamp added without a gateway has the fault "Не выбран шлюз" and shows under its plan part
// and zone; removed, it leaves the list.
void tst_StatisticsTabs::currentFaultsListLampWithoutGateway()
{
    QQuickItem *view = showTab(u"DeviceFaultsCurrent.qml"_s, {{u"objectName"_s, u"faults"_s}});
    QVERIFY(view);

    // A zone that lies in a plan part.
    ClientModels &models = *m_site->shell().models();
    const QAbstractItemModel &zones = models.zones;
    const QAbstractItemModel &parts = models.shopParts;
    QTRY_VERIFY(parts.rowCount() > 0);
    QStringList partUids;
    for (int i = 0; i < parts.rowCount(); ++i)
        partUids.append(parts.index(i, 0).data(parts.roleNames().key("uid")).toString());
    QString zoneUid, zoneName, partName;
    for (int i = 0; i < zones.rowCount() && zoneUid.isEmpty(); ++i) {
        const QString part = zones.index(i, 0).data(zones.roleNames().key("partUid")).toString();
        if (partUids.contains(part)) {
            zoneUid = zones.index(i, 0).data(zones.roleNames().key("uid")).toString();
            zoneName = zones.index(i, 0).data(zones.roleNames().key("name")).toString();
            partName = parts.index(partUids.indexOf(part), 0)
                               .data(parts.roleNames().key("name"))
                               .toString();
        }
    }
    QVERIFY(!zoneUid.isEmpty());

    const QUuid placed = addLamp(zoneUid);
    QVERIFY(!placed.isNull());

    const QString uid = placed.toString();
    QTRY_VERIFY_WITH_TIMEOUT(deviceRow(uid) >= 0, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(deviceData(deviceRow(uid), "faultCode").toInt(), 7, GuiSite::WaitMs);
    QTRY_COMPARE(deviceData(deviceRow(uid), "faultCodeString").toString(), u"Не выбран шлюз"_s);

    const QString title = deviceData(deviceRow(uid), "prettyString").toString();
    const QDateTime since = deviceData(deviceRow(uid), "faultTime").toDateTime();
    QVERIFY(since.isValid());
    // The row of this lamp: lamps added alike share the title, not the start of the fault.
    const QString subText = u"Не выбран шлюз с "_s + since.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const auto rowFor = [&](const QUuid &) -> QQuickItem * {
        for (QQuickItem *item : itemsNamed(view, u"faultyDevice"_s)) {
            if (item->isVisible() && item->property("text").toString() == title
                && item->property("subText").toString() == subText)
                return item;
        }
        return nullptr;
    };
    QTRY_VERIFY(rowFor(placed));
    QVERIFY(rowFor(placed)->property("valueText").toString().startsWith(u"<font color='#f44336'>"_s));
    QVERIFY(rowFor(placed)->isVisible());

    // Under its part and zone.
    QQuickItem *placedItem = rowFor(placed);
    QQuickItem *zoneColumn = placedItem->parentItem();
    QQuickItem *zoneHeader = itemsNamed(zoneColumn, u"zoneHeader"_s).value(0);
    QVERIFY(zoneHeader);
    QTRY_VERIFY(zoneHeader->isVisible());
    QCOMPARE(zoneHeader->property("text").toString(), zoneName);
    QQuickItem *partColumn = zoneColumn->parentItem()->parentItem();
    QQuickItem *partHeader = itemsNamed(partColumn, u"partHeader"_s).value(0);
    QVERIFY(partHeader);
    QTRY_VERIFY(partHeader->isVisible());
    QCOMPARE(partHeader->property("text").toString(), partName);

    QVERIFY(!m_site->item(u"faultsPlaceholder"_s)->isVisible());
    QVERIFY(!m_site->screenshot(u"DeviceFaultsCurrent"_s).isEmpty());

    // Removed at the server, the lamp leaves the list.
    // The lamps of this run share their title: one row fewer.
    const auto titled = [&] {
        const QList<QQuickItem *> rows = itemsNamed(view, u"faultyDevice"_s);
        return std::count_if(rows.cbegin(), rows.cend(), [&](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() == title;
        });
    };
    const auto before = titled();
    const std::optional<QVariantMap> removed
            = m_site->api(u"DELETE"_s, u"devices/"_s + placed.toString(QUuid::WithoutBraces));
    QVERIFY(removed);
    QVERIFY2(!removed->contains(u"errors"_s), qPrintable(QJsonDocument::fromVariant(*removed).toJson()));
    QTRY_VERIFY_WITH_TIMEOUT(deviceRow(uid) < 0, GuiSite::WaitMs);
    QTRY_COMPARE(titled(), before - 1);
}

void tst_StatisticsTabs::currentFaultsDuration_data()
{
    QTest::addColumn<qint64>("ago");
    QTest::addColumn<QString>("shown");
    constexpr qint64 minute = 60 * 1000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    QTest::addRow("3 days 0 hours 5 minutes") << 3 * day + 5 * minute << u"3 д. 5 м."_s;
    QTest::addRow("2 days 5 hours 13 minutes") << 2 * day + 5 * hour + 13 * minute
                                                << u"2 д. 5 ч. 13 м."_s;
    QTest::addRow("1 day 7 minutes 59 seconds") << day + 7 * minute + 59 * 1000 << u"1 д. 7 м."_s;
    QTest::addRow("one minute") << minute << u"1 м."_s;
    QTest::addRow("59 seconds") << minute - 1000 << QString();
    QTest::addRow("in the future") << -hour << QString();
}

// The duration of a fault as the list writes it, from the fault's start to the server's time.
void tst_StatisticsTabs::currentFaultsDuration()
{
    QFETCH(qint64, ago);
    QFETCH(QString, shown);
    // The list of current faults, shown where the case runs without the one before it.
    QQuickItem *view = m_site->item(u"faults"_s);
    if (!view)
        view = showTab(u"DeviceFaultsCurrent.qml"_s, {{u"objectName"_s, u"faults"_s}});
    QVERIFY(view);
    const QDateTime now = QDateTime::currentDateTime();
    QVariant text;
    QVERIFY(QMetaObject::invokeMethod(view, "durationText", Q_RETURN_ARG(QVariant, text),
                                      Q_ARG(QVariant, now.addMSecs(-ago)), Q_ARG(QVariant, now)));
    QCOMPARE(text.toString(), u"<font color='#f44336'>"_s + shown + u"</font>"_s);
}

// A device's records listed oldest first, named by the server's fault texts and tinted with
// their kind's colour; a code beyond the known ones gets a spare colour and no text.
void tst_StatisticsTabs::faultsHistoryListPage()
{
    QObject *provider = m_site->shell().engine()->rootContext()->contextProperty(u"deviceFaultsProvider"_s).value<QObject *>();
    QVERIFY(provider);
    QTRY_VERIFY_WITH_TIMEOUT(provider->property("faultCodes").toMap().size() > 7, GuiSite::WaitMs);
    const QVariantMap texts = provider->property("faultCodes").toMap();

    const QDateTime start(QDate::currentDate().addDays(-1), QTime(8, 15));
    QVariantList records;
    const QList<int> codes{0, 1, 2, 11, 42};
    for (int i = 0; i < codes.size(); ++i) {
        records.append(QVariantMap{{u"time"_s, start.addSecs(i * 3600)},
                                   {u"faultCode"_s, codes.at(i)},
                                   {u"faultDetail"_s, 0}});
    }
    QQuickItem *page = showTab(u"FaultsHistoryListPage.qml"_s,
                               {{u"title"_s, u"Светильник 1"_s}, {u"model"_s, records}});
    QVERIFY(page);
    QCOMPARE(page->property("title").toString(), u"Светильник 1"_s);
    QQuickItem *list = m_site->item(u"faultsHistoryList"_s);
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), codes.size());

    QList<QQuickItem *> rows;
    for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (item->property("modelData").isValid())
            rows.append(item);
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    QCOMPARE(rows.size(), codes.size());
    for (int i = 0; i < rows.size(); ++i) {
        const int code = codes.at(i);
        QCOMPARE(rows.at(i)->property("text").toString(),
                 texts.value(QString::number(code)).toString());
        QCOMPARE(rows.at(i)->property("valueText").toString(),
                 start.addSecs(i * 3600).toString(u"yyyy-MM-dd HH:mm:ss"_s));
        const QColor tint = evaluate(rows.at(i), u"background.color"_s).value<QColor>();
        const QColor colour = evaluate(page, u"DeviceFaultColors.color(%1, Material.theme)"_s.arg(code))
                                      .value<QColor>();
        QCOMPARE(tint.rgb(), colour.rgb());
        QCOMPARE(qRound(tint.alphaF() * 100), 10);
    }
    QCOMPARE(rows.at(0)->property("text").toString(), u"Нормальная работа"_s);
    QCOMPARE(rows.at(4)->property("text").toString(), QString());
    // Code 11 takes Cyan 400 from the spare palette.
    const QColor cyan400 = evaluate(page, u"Material.color(Material.Cyan, Material.Shade400)"_s)
                                   .value<QColor>();
    QCOMPARE(evaluate(rows.at(3), u"background.color"_s).value<QColor>().rgb(), cyan400.rgb());
    QVERIFY(!m_site->item(u"faultsHistoryPlaceholder"_s)->isVisible());
    QVERIFY(!list->property("interactive").toBool());
    QVERIFY(!m_site->screenshot(u"FaultsHistoryListPage"_s).isEmpty());

    QVERIFY(showTab(u"FaultsHistoryListPage.qml"_s,
                    {{u"title"_s, u"Светильник 2"_s}, {u"model"_s, QVariantList()}}));
    QTRY_VERIFY(m_site->item(u"faultsHistoryPlaceholder"_s));
    QVERIFY(m_site->item(u"faultsHistoryPlaceholder"_s)->isVisible());
    QCOMPARE(m_site->item(u"faultsHistoryPlaceholder"_s)->property("text").toString(),
             u"В у данного устройства нет информации о сбоях"_s);
}

TARVIK_GUI_TEST_MAIN(tst_StatisticsTabs)
#include "tst_statisticstabs.moc"
