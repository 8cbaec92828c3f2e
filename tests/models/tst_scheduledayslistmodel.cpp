// The day schedules list fed through the in-process communicator: the published days merged
// by uid, the adds, changes, removals and zone assignments QML asks for as the requests they
// send, and the day's clipboard text on the offscreen clipboard.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "models/scheduledayslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

using Roles = ScheduleDaysListModel::Roles;

namespace {

// Puts the number into the first field, so dayUid(1) reads {0d470001-0000-...}. Uids then sort by
// their numbers, which the order expected in commonScheduleForZones() follows.
QUuid dayUid(quint32 number)
{
    return QUuid(0x0d470000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Another base than dayUid(), so a day and a zone of the same small number never share a uid.
QUuid zoneUid(quint32 number)
{
    return QUuid(0x20e00000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The braced form is what the model's roles return, and the only one that some of its lookups
// match.
QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

// Holds one action for zone 1 with an integer "power", so two points of the same hour differ by
// that value alone. The hour must be 0 to 23 for the time to be valid.
Model::ScheduleDayPoint point(int hour, int power)
{
    Model::ScheduleDayPoint result;
    result.time = QTime(hour, 0, 0);
    result.actions.emplace_back(
            Model::standardBlueprintUid2(),
            std::vector<Model::ExposedPropertyValue>{Model::ExposedPropertyValue(
                    QStringLiteral("power"), Model::TypedValue::fromInteger(power),
                    std::nullopt)},
            QSet<QUuid>{zoneUid(1)});
    return result;
}

// An empty name becomes "Day" and the number, so day(3) is "Day 3". Repeated week days collapse in
// the set, and the points stay empty until a test fills them.
Model::ScheduleDay day(quint32 number, const QString &name = {}, const QList<int> &days = {},
                       const QList<quint32> &zones = {})
{
    Model::ScheduleDay result;
    result.uid = dayUid(number);
    result.name = name.isEmpty() ? QStringLiteral("Day %1").arg(number) : name;
    result.daysOfWeek = QSet<int>(days.cbegin(), days.cend());
    for (quint32 zone : zones)
        result.zones.insert(zoneUid(zone));
    return result;
}

} // namespace

// Most tests follow one path: publish() fills the rows, a call on the model sends a request,
// take() and sent() read it back as days, and answer() or a direct reply ends it. A call never
// alters the rows itself; they change only when the server publishes again, which many checks here
// rely on. JavaScript callbacks are plain functions that record their calls in the engine, where
// the tests read them.
class tst_ScheduleDaysListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void merge();
    void mergeAnnouncesWhatChanged_data();
    void mergeAnnouncesWhatChanged();
    void roles();
    void addDayName_data();
    void addDayName();
    void addDayCallback();
    void changeDay_data();
    void changeDay();
    void removeDay();
    void confirmationCallbacks_data();
    void confirmationCallbacks();
    void changeRefusedOrUnansweredTold_data();
    void changeRefusedOrUnansweredTold();
    void quickSetScheduleAnswered_data();
    void quickSetScheduleAnswered();
    void setData_data();
    void setData();
    void usedBy_data();
    void usedBy();
    void quickSetSchedule_data();
    void quickSetSchedule();
    void commonScheduleForZones_data();
    void commonScheduleForZones();
    void copyText();
    void copyAndPaste();
    void pasteRefused_data();
    void pasteRefused();
    void englishNames();

private:
    // Publishes the whole list, not a difference: a day missing from it is removed from the model,
    // and an empty list clears the rows.
    void publish(const std::vector<Model::ScheduleDay> &days)
    {
        std::vector<JsonAPI::Entity> entities;
        for (const Model::ScheduleDay &item : days)
            entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::ScheduleDay::toVariant(item)));
        m_comm->publish("schedules", entities);
    }
    // Decodes the days in the order the request carries them. Deletions carry days too, so this
    // reads their uids as well.
    static std::vector<Model::ScheduleDay> sent(const FakeCommunicator::Request &request)
    {
        std::vector<Model::ScheduleDay> result;
        for (const JsonAPI::Entity &entity : request.document.data)
            result.push_back(JsonAPI::ScheduleDay::fromVariant(entity));
        return result;
    }
    // Adds, changes, removals and zone assignments all go out under this one resource, so the
    // tests tell them apart by method and content.
    FakeCommunicator::Request take() { return m_comm->take(QStringLiteral("schedule_days")); }
    // Ends the request as `answer` says: "ok", "refused", "lost" (the connection ends before
    // the answer) or, for anything else, no answer in time. A request of "unsent" never went
    // out: its answer comes by itself.
    void answer(const FakeCommunicator::Request &request, const QString &answer)
    {
        // The confirming reply lists no uids, which is enough for a change or a removal. An add's
        // callback needs them, so its tests reply by themselves.
        if (answer == "ok")
            m_comm->replyUids(request, {});
        else if (answer == "refused")
            m_comm->replyErrors(request, {{"schedule_error", "Refused", ""}});
        else if (answer == "lost")
            m_comm->disconnectFromServer();
        else if (answer != "unsent")
            m_comm->expire();
        // Lets queued calls run before the caller reads its counters. For "unsent" this is the
        // step that brings the refusal.
        QCoreApplication::processEvents();
    }
    QStringList names() const
    {
        QStringList result;
        for (const auto &item : m_model->items())
            result << item.name;
        return result;
    }

    // The declaration order matches that of init(), so even without cleanup() the members would be
    // destroyed in reverse, the engine last.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<ScheduleDaysListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_ScheduleDaysListModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    // The scope makes the engine available through the client context, and it is opened before the
    // communicator and the model are built.
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_model = std::make_unique<ScheduleDaysListModel>(m_comm.get());
    // Watches the model through the whole test and fails it when a row signal or an index breaks
    // the item model rules, beside the test's own checks.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The login comes after the model is built, so requests the model makes on connecting are
    // dropped below along with those of the login itself.
    m_comm->login(QStringLiteral("user"), QStringLiteral("op"));
    m_comm->requests.clear();
}

void tst_ScheduleDaysListModel::cleanup()
{
    // Reverse order of init(): the tester watches the model, the model uses the communicator, and
    // script callbacks still held must not outlive the engine.
    m_tester.reset();
    m_model.reset();
    m_comm.reset();
    m_context.reset();
    m_engine.reset();
}

void tst_ScheduleDaysListModel::merge()
{
    QSignalSpy count(m_model.get(), &ScheduleDaysListModel::countChanged);
    publish({day(1), day(2), day(3)});
    QCOMPARE(names(), (QStringList{"Day 1", "Day 2", "Day 3"}));
    // One signal for the whole list, not one for each of the three rows.
    QCOMPARE(count.size(), 1);
    QCOMPARE(m_model->property("count").toInt(), 3);

    // Attached after the first publication, so that it records only what later ones do. A line
    // gives the first row, the number of rows and, for a change, the roles.
    ModelNotifications notifications(m_model.get());
    // The same days in another order: the rows keep theirs, no row changed, and the count is
    // told again.
    publish({day(3), day(1), day(2)});
    QCOMPARE(notifications.lines, QStringList());
    QCOMPARE(names(), (QStringList{"Day 1", "Day 2", "Day 3"}));
    QCOMPARE(count.size(), 2);

    notifications.lines.clear();
    publish({day(4), day(3, "Night")});
    // Days 1 and 2 leave rows 0 and 1, which moves day 3 to row 0, where its new name is told as
    // role 258. Day 4 is then inserted at row 1: although published first, it goes after the row
    // that was kept.
    QCOMPARE(notifications.lines, (QStringList{"remove 0 2", "change 0 1 [258]", "insert 1 1"}));
    QCOMPARE(names(), (QStringList{"Night", "Day 4"}));

    publish({});
    QCOMPARE(m_model->property("count").toInt(), 0);
    // One signal for each of the four publications, the unchanged one included.
    QCOMPARE(count.size(), 4);
}

void tst_ScheduleDaysListModel::mergeAnnouncesWhatChanged_data()
{
    QTest::addColumn<std::vector<Model::ScheduleDay>>("published");
    // The defaults equal the day that the test publishes first, so a row of data differs from it
    // only by the arguments it names. The list in each row is the second publication.
    QTest::addColumn<QStringList>("lines");
    // Published first: "Day 1" to "Day 4", the first running at 0:00 on Monday over zone 1.
    const auto first = [](const QString &name = u"Day 1"_s, const QList<int> &days = {0},
                          const QList<quint32> &zones = {1}, int power = 0) {
        Model::ScheduleDay result = day(1, name, days, zones);
        result.points = {point(0, power)};
        return result;
    };
    QTest::addRow("the same list again") << std::vector{first(), day(2), day(3), day(4)}
                                         << QStringList();
    QTest::addRow("another day added") << std::vector{first(), day(2), day(3), day(4), day(5)}
                                       << QStringList{"insert 4 1"};
    QTest::addRow("a later day renamed")
            << std::vector{first(), day(2), day(3), day(4, u"Night"_s)}
            << QStringList{"change 3 1 [258]"};
    // The empty name becomes "Day 1" again in day(), so the power of 40 is the only difference and
    // just the points role, 259, is told.
    QTest::addRow("points") << std::vector{first({}, {0}, {1}, 40), day(2), day(3), day(4)}
                            << QStringList{"change 0 1 [259]"};
    QTest::addRow("week days") << std::vector{first({}, {0, 4}), day(2), day(3), day(4)}
                               << QStringList{"change 0 1 [260]"};
    QTest::addRow("zones") << std::vector{first({}, {0}, {1, 2}), day(2), day(3), day(4)}
                           << QStringList{"change 0 1 [261]"};
    // Two values of one day changed, and they are told in a single signal with both roles.
    QTest::addRow("name and week days")
            << std::vector{first(u"Weekend"_s, {5, 6}), day(2), day(3), day(4)}
            << QStringList{"change 0 1 [258,260]"};
    // Rows 1 and 2 changed the same role, so one signal covers both.
    QTest::addRow("neighbours alike")
            << std::vector{first(), day(2, u"B"_s), day(3, u"C"_s), day(4)}
            << QStringList{"change 1 2 [258]"};
    // Three changed rows in a line, but row 2 changed its week days and not its name. The roles
    // differ from one row to the next, so no two are joined, and no row is told of a role it kept.
    QTest::addRow("neighbours unlike")
            << std::vector{first(), day(2, u"B"_s), day(3, {}, {1}), day(4, u"D"_s)}
            << QStringList{"change 1 1 [258]", "change 2 1 [260]", "change 3 1 [258]"};
    // The same role changed in rows 0 and 3, but a joined range would also name rows 1 and 2,
    // which did not change.
    QTest::addRow("apart") << std::vector{first(u"A"_s), day(2), day(3), day(4, u"D"_s)}
                           << QStringList{"change 0 1 [258]", "change 3 1 [258]"};
    // The removal is told first, so the renamed day is row 2 by then and not its former row 3.
    QTest::addRow("a day removed before a renamed one")
            << std::vector{first(), day(3), day(4, u"D"_s)}
            << QStringList{"remove 1 1", "change 2 1 [258]"};
}

// Each station's save publishes every day: the rows say only which of their values changed,
// so the editor of an unchanged day is not read anew.
void tst_ScheduleDaysListModel::mergeAnnouncesWhatChanged()
{
    QFETCH(std::vector<Model::ScheduleDay>, published);
    QFETCH(QStringList, lines);
    Model::ScheduleDay first = day(1, u"Day 1"_s, {0}, {1});
    first.points = {point(0, 0)};
    publish({first, day(2), day(3), day(4)});

    ModelNotifications notifications(m_model.get());
    publish(published);
    QCOMPARE(notifications.lines, lines);
    QCOMPARE(m_model->rowCount(), int(published.size()));
    for (const Model::ScheduleDay &expected : published) {
        // Finds the row by uid and not by position, as a merge may keep another order than the
        // published one. The full comparison also catches a value that was announced but not
        // stored, or the reverse.
        const int row = m_model->getIndexByUid(text(expected.uid));
        QVERIFY(row >= 0);
        QCOMPARE(m_model->items()[std::size_t(row)].day, expected);
    }
}

void tst_ScheduleDaysListModel::roles()
{
    // The week days are given out of order and kept in a set; the role returns them sorted, as 0,
    // 2, 4.
    Model::ScheduleDay withPoints = day(1, "Work", {4, 0, 2}, {2});
    withPoints.points = {point(0, 0), point(8, 80)};
    publish({withPoints});
    const QModelIndex row = m_model->index(0, 0);
    QCOMPARE(m_model->data(row, Roles::UidRole).toString(), text(dayUid(1)));
    QCOMPARE(m_model->data(row, Roles::NameRole).toString(), QStringLiteral("Work"));
    QCOMPARE(m_model->data(row, Roles::DaysRole).value<QList<int>>(), (QList<int>{0, 2, 4}));
    QCOMPARE(m_model->data(row, Roles::ZonesRole).toStringList(), QStringList{text(zoneUid(2))});
    const QVariant points = m_model->data(row, Roles::PointsRole);
    // The points cross into QML as the C++ vector itself and not as a list of maps, so they can be
    // handed back to changeDay() unconverted.
    QCOMPARE(points.metaType().name(), "std::vector<Model::ScheduleDayPoint>");
    QCOMPARE(points.value<std::vector<Model::ScheduleDayPoint>>(), withPoints.points);
    QVERIFY(!m_model->data(row, Qt::DisplayRole).isValid());
    // There is no row 1, so the index is invalid and the model must answer with an invalid value.
    QVERIFY(!m_model->data(m_model->index(1, 0), Roles::NameRole).isValid());
    // 33 is selectable (1) plus enabled (32). The editable flag is absent, although setData()
    // accepts values.
    QCOMPARE(int(m_model->flags(row)), 33);
    QCOMPARE(m_model->getIndexByUid(text(dayUid(1))), 0);
    QCOMPARE(m_model->roleNames().value(Roles::PointsRole), QByteArray("points"));
}

void tst_ScheduleDaysListModel::addDayName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");

    QTest::addRow("no rows") << QStringList() << "Расписание";
    QTest::addRow("base taken") << QStringList{"Расписание"} << "Расписание 01";
    QTest::addRow("base and 01 taken")
            << QStringList{"Расписание", "Расписание 01"} << "Расписание 02";
    // The bare name is tried first, so a taken "01" doesn't matter while the base is free.
    QTest::addRow("only 01 taken") << QStringList{"Расписание 01"} << "Расписание";
    // Counting up from the base stops at the first free number: 01 and 02 are taken, 03 is not,
    // and the later 04 is never reached.
    QTest::addRow("a gap") << QStringList{"Расписание 02", "Расписание", "Расписание 01",
                                          "Расписание 04"}
                           << "Расписание 03";
    // Names are compared with regard to case, so the lower-case one does not occupy the base name.
    QTest::addRow("case differs") << QStringList{"расписание"} << "Расписание";
}

void tst_ScheduleDaysListModel::addDayName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);

    std::vector<Model::ScheduleDay> days;
    for (int i = 0; i < existing.size(); ++i)
        days.push_back(day(quint32(i + 1), existing[i]));
    publish(days);
    // An undefined value in place of a function is allowed: the add is sent all the same.
    m_model->addDay(QJSValue());
    const FakeCommunicator::Request request = take();
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    const std::vector<Model::ScheduleDay> added = sent(request);
    QCOMPARE(added.size(), std::size_t(1));
    // A new day goes out with the null uid; the server's reply names the uid it was given, as
    // addDayCallback() shows.
    QCOMPARE(added[0].uid, QUuid());
    QCOMPARE(added[0].name, name);
    QVERIFY(added[0].daysOfWeek.isEmpty());
    QVERIFY(added[0].zones.isEmpty());
    // A new day is not empty: it holds one point at midnight that sets the power to 0, and names
    // no zones.
    QCOMPARE(added[0].points.size(), std::size_t(1));
    const Model::ScheduleDayPoint &midnight = added[0].points[0];
    QCOMPARE(midnight.time, QTime(0, 0, 0));
    QCOMPARE(midnight.actions.size(), std::size_t(1));
    QCOMPARE(text(midnight.actions[0].blueprint),
             QStringLiteral("{00000d9a-0002-0000-0000-000000000002}"));
    QVERIFY(midnight.actions[0].zones.isEmpty());
    QCOMPARE(midnight.actions[0].properties.size(), std::size_t(1));
    const Model::ExposedPropertyValue &power = midnight.actions[0].properties[0];
    QCOMPARE(power.key(), QStringLiteral("power"));
    QCOMPARE(power.value, Model::TypedValue::fromInteger(0));
    QVERIFY(!power.control.has_value());
    // Nothing changes in the rows until the server publishes.
    QCOMPARE(m_model->rowCount(), existing.size());
}

void tst_ScheduleDaysListModel::addDayCallback()
{
    m_engine->evaluate("var received = [];");
    // Records the argument as JSON, so the check also shows that it is an array of braced texts
    // and not a single text.
    const QJSValue callback
            = m_engine->evaluate("(function(uids) { received.push(JSON.stringify(uids)); })");
    m_model->addDay(callback);
    // The uid comes from the reply, since the request had none to offer.
    m_comm->replyUids(take(), {dayUid(7)});
    QCOMPARE(m_engine->evaluate("received").toVariant().toStringList(),
             QStringList{"[\"" + text(dayUid(7)) + "\"]"});

    // A refused add calls nothing.
    m_model->addDay(callback);
    m_comm->replyErrors(take(), {{"refused", "Refused", ""}});
    // Still 1, from the first add.
    QCOMPARE(m_engine->evaluate("received.length").toInt(), 1);
}

void tst_ScheduleDaysListModel::changeDay_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QSet<int>>("sentDays");

    const QString uid = text(dayUid(2));
    // The list from QML may repeat a day: 2, 2, 5 is sent as the set of 2 and 5.
    QTest::addRow("braced, repeated days")
            << uid << QList<int>{2, 2, 5} << true << QSet<int>{2, 5};
    // The braced text has 38 characters; taking 36 from position 1 drops both braces.
    QTest::addRow("without braces") << uid.mid(1, 36) << QList<int>{0} << true << QSet<int>{0};
    // An empty list of week days is a valid change and clears them.
    QTest::addRow("upper case") << uid.toUpper() << QList<int>() << true << QSet<int>();
    QTest::addRow("no such row") << text(dayUid(9)) << QList<int>{1} << false << QSet<int>();
    QTest::addRow("no uid") << "work" << QList<int>{1} << false << QSet<int>();
}

void tst_ScheduleDaysListModel::changeDay()
{
    QFETCH(QString, uid);
    QFETCH(QList<int>, days);
    QFETCH(bool, sends);
    QFETCH(QSet<int>, sentDays);

    publish({day(1), day(2, "Work", {1}, {1})});
    const std::vector<Model::ScheduleDayPoint> points{point(0, 0), point(7, 100)};
    // One zone is given with braces and one without, and both must be read as uids.
    m_model->changeDay(uid, "Weekend", points, days,
                       {text(zoneUid(3)), zoneUid(4).toString(QUuid::WithoutBraces)});
    if (!sends) {
        QVERIFY(m_comm->requests.isEmpty());
        return;
    }
    const std::vector<Model::ScheduleDay> changed = sent(take());
    QCOMPARE(changed.size(), std::size_t(1));
    QCOMPARE(changed[0].uid, dayUid(2));
    QCOMPARE(changed[0].name, QStringLiteral("Weekend"));
    QCOMPARE(changed[0].points, points);
    QCOMPARE(changed[0].daysOfWeek, sentDays);
    QCOMPARE(changed[0].zones, (QSet<QUuid>{zoneUid(3), zoneUid(4)}));
    // The old name stays in the row: the model waits for the server to publish the change and does
    // not show it early.
    QCOMPARE(names(), (QStringList{"Day 1", "Work"}));
}

void tst_ScheduleDaysListModel::removeDay()
{
    publish({day(1)});
    // No lookup: a uid no row has is sent too, and a text that is no uid as the null uid.
    m_model->removeDay(text(dayUid(1)));
    m_model->removeDay(text(dayUid(9)));
    m_model->removeDay("work");
    QList<QUuid> removed;
    // Takes the requests until none is left, so a deletion too many or too few shows in the list
    // of uids.
    while (!m_comm->requests.isEmpty()) {
        const FakeCommunicator::Request request = take();
        QCOMPARE(request.document.method, JsonAPI::Request::Delete);
        for (const Model::ScheduleDay &item : sent(request))
            removed << item.uid;
    }
    QCOMPARE(removed, (QList<QUuid>{dayUid(1), dayUid(9), QUuid()}));
}

void tst_ScheduleDaysListModel::confirmationCallbacks_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("calls");

    for (const bool remove : {false, true}) {
        const char *operation = remove ? "remove" : "change";
        QTest::addRow("%s confirmed", operation) << remove << "ok" << 1;
        QTest::addRow("%s refused", operation) << remove << "refused" << 0;
        // "expired" is not a word answer() knows, so it falls to the branch that lets the request
        // time out.
        QTest::addRow("%s timed out", operation) << remove << "expired" << 0;
    }
}

// The screens tell the operator that a day was saved or removed only once the server has
// done so: the function runs on a confirming reply and on nothing else.
void tst_ScheduleDaysListModel::confirmationCallbacks()
{
    QFETCH(bool, remove);
    QFETCH(QString, answer);
    QFETCH(int, calls);

    publish({day(1, "Work")});
    m_engine->evaluate("var confirmed = 0;");
    const QJSValue callback = m_engine->evaluate("(function() { ++confirmed; })");
    if (remove)
        m_model->removeDay(text(dayUid(1)), callback);
    else
        m_model->changeDay(text(dayUid(1)), "Weekend", {point(0, 0)}, {6}, {}, callback);
    const FakeCommunicator::Request request = take();
    QCOMPARE(request.document.method, remove ? JsonAPI::Request::Delete : JsonAPI::Request::Post);
    // Sending alone confirms nothing.
    QCOMPARE(m_engine->evaluate("confirmed").toInt(), 0);
    // The fetched text hides the method of the same name, hence the explicit this.
    this->answer(request, answer);
    QCOMPARE(m_engine->evaluate("confirmed").toInt(), calls);
}

void tst_ScheduleDaysListModel::changeRefusedOrUnansweredTold_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("confirmations");
    QTest::addColumn<QStringList>("refusals");
    QTest::addRow("stored") << "ok" << 1 << QStringList();
    // The reason after the prefix is the second text of the error that answer() replies with; the
    // other rows get reasons the client words itself.
    QTest::addRow("refused") << "refused" << 0 << QStringList{u"Не сохранено: Refused"_s};
    QTest::addRow("no answer in time")
            << "expired" << 0 << QStringList{u"Не сохранено: Сервер не ответил"_s};
    QTest::addRow("connection ended before the answer")
            << "lost" << 0 << QStringList{u"Не сохранено: соединение с сервером прервалось"_s};
    QTest::addRow("never sent, no connection")
            << "unsent" << 0
            << QStringList{u"Не сохранено: связи с сервером нет, изменения не отправлены"_s};
    // Day 9 has no row, so neither function is called and the result of changeDay() is the only
    // sign.
    QTest::addRow("no such day") << "none" << 0 << QStringList();
}

// A save that waits for its end learns of the refusal, of a change the server left unanswered
// and of one that never went out for want of a connection, each with its reason, as of a
// stored one; a day no row has sends nothing and says so by its result.
void tst_ScheduleDaysListModel::changeRefusedOrUnansweredTold()
{
    QFETCH(QString, answer);
    QFETCH(int, confirmations);
    QFETCH(QStringList, refusals);

    publish({day(1, "Work")});
    // The connection has to end before the change is made; ending it afterwards would be the
    // "lost" case.
    if (answer == "unsent")
        m_comm->disconnectFromServer();
    m_engine->evaluate("var confirmed = 0; var refused = [];");
    const QJSValue confirm = m_engine->evaluate("(function() { ++confirmed; })");
    const QJSValue refuse = m_engine->evaluate("(function(why) { refused.push(why); })");
    // The result is false only for an unknown day. Without a connection it is still true, and the
    // refusal arrives later through the second function.
    const bool sent = m_model->changeDay(text(dayUid(answer == "none" ? 9 : 1)), "Weekend",
                                         {point(0, 0)}, {6}, {}, confirm, refuse);
    QCOMPARE(sent, answer != "none");
    if (sent) {
        const FakeCommunicator::Request request = take();
        // An empty id marks a request that never went out, as there was none to take.
        QCOMPARE(request.id.isEmpty(), answer == "unsent");
        // Nothing is told before the answer, not even of a request that never went out.
        QCOMPARE(m_engine->evaluate("refused.length").toInt(), 0);
        this->answer(request, answer);
    } else {
        QVERIFY(m_comm->requests.isEmpty());
    }
    QCOMPARE(m_engine->evaluate("confirmed").toInt(), confirmations);
    // Compares the whole list, so a second refusal for one request would fail as well.
    QCOMPARE(m_engine->evaluate("refused").toVariant().toStringList(), refusals);
}

void tst_ScheduleDaysListModel::quickSetScheduleAnswered_data()
{
    QTest::addColumn<QString>("answer");
    // A single function hears of success and failure alike, where changeDay() takes one for each.
    QTest::addColumn<QString>("heard");
    QTest::addRow("kept") << "ok" << QString();
    QTest::addRow("refused") << "refused" << u"Не сохранено: Refused"_s;
    QTest::addRow("no answer in time") << "expired" << u"Не сохранено: Сервер не ответил"_s;
    QTest::addRow("connection ended before the answer")
            << "lost" << u"Не сохранено: соединение с сервером прервалось"_s;
    QTest::addRow("never sent, no connection")
            << "unsent" << u"Не сохранено: связи с сервером нет, изменения не отправлены"_s;
}

// The quick schedule dialog stays open until its assignment is kept: the assignment is
// answered once, whatever became of it, and only once its request has ended.
void tst_ScheduleDaysListModel::quickSetScheduleAnswered()
{
    QFETCH(QString, answer);
    QFETCH(QString, heard);

    publish({day(1, "Work", {0}, {1}), day(2, "Rest", {6})});
    if (answer == "unsent")
        m_comm->disconnectFromServer();
    m_engine->evaluate("var heard = [];");
    const QJSValue told = m_engine->evaluate("(function(refusal) { heard.push(refusal); })");
    // Moves zone 1 from day 1 to day 2. The result is true even without a connection, so the
    // dialog has to wait for the function and can't go by the result.
    QVERIFY(m_model->quickSetSchedule({text(zoneUid(1))}, {text(dayUid(2))}, told));
    const FakeCommunicator::Request request = take();
    // One that never went out is not recorded.
    QCOMPARE(request.id.isEmpty(), answer == "unsent");
    if (answer != "unsent")
        QCOMPARE(sent(request).size(), std::size_t(2));
    QCOMPARE(m_engine->evaluate("heard.length").toInt(), 0);
    this->answer(request, answer);
    // Exactly one entry is expected, so an answer given twice fails too.
    QCOMPARE(m_engine->evaluate("heard").toVariant().toStringList(), QStringList{heard});
}

void tst_ScheduleDaysListModel::setData_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    // These columns describe the whole day that is sent and not just the edited value: a change
    // always carries the day's other values unaltered.
    QTest::addColumn<QString>("sentName");
    QTest::addColumn<QSet<int>>("sentDays");
    QTest::addColumn<QSet<QUuid>>("sentZones");
    QTest::addColumn<int>("sentPoints");

    const QSet<int> days{1};
    const QSet<QUuid> zones{zoneUid(1)};
    // The uid can't be edited. Nothing is sent for this row, so its remaining columns go
    // unchecked.
    QTest::addRow("uid") << int(Roles::UidRole) << QVariant(text(dayUid(5))) << false << QString()
                         << days << zones << 1;
    QTest::addRow("name") << int(Roles::NameRole) << QVariant("Night") << true << "Night" << days
                          << zones << 1;
    QTest::addRow("days") << int(Roles::DaysRole) << QVariant::fromValue(QList<int>{3, 3, 6})
                          << true << "Work" << QSet<int>{3, 6} << zones << 1;
    // "hall" is no uid and is sent as the null uid beside zone 2; it is neither dropped nor a
    // reason to refuse the edit.
    QTest::addRow("zones") << int(Roles::ZonesRole)
                           << QVariant(QStringList{text(zoneUid(2)), "hall"}) << true << "Work"
                           << days << QSet<QUuid>{zoneUid(2), QUuid()} << 1;
    QTest::addRow("points") << int(Roles::PointsRole)
                            << QVariant::fromValue(
                                       std::vector<Model::ScheduleDayPoint>{point(0, 0), point(9, 9)})
                            << true << "Work" << days << zones << 2;
    // A value of the wrong type counts as no points: the edit is accepted and the day is sent with
    // 0 of its former 1.
    QTest::addRow("points that do not convert")
            << int(Roles::PointsRole) << QVariant("none") << true << "Work" << days << zones << 0;
    // A role that the model doesn't store is accepted as well and sends the day as it was.
    QTest::addRow("another role, sent unchanged")
            << int(Qt::DisplayRole) << QVariant("x") << true << "Work" << days << zones << 1;
}

void tst_ScheduleDaysListModel::setData()
{
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, sentName);
    QFETCH(QSet<int>, sentDays);
    QFETCH(QSet<QUuid>, sentZones);
    QFETCH(int, sentPoints);

    Model::ScheduleDay work = day(1, "Work", {1}, {1});
    work.points = {point(0, 0)};
    publish({work});
    ModelNotifications notifications(m_model.get());
    QCOMPARE(m_model->setData(m_model->index(0, 0), value, role), accepted);
    // Editing tells no change, as the row keeps its old value until the server publishes.
    QVERIFY(notifications.lines.isEmpty());
    QCOMPARE(m_model->data(m_model->index(0, 0), Roles::NameRole).toString(),
             QStringLiteral("Work"));
    if (!accepted) {
        QVERIFY(m_comm->requests.isEmpty());
        return;
    }
    QCOMPARE(m_comm->requests.size(), 1);
    const std::vector<Model::ScheduleDay> changed = sent(take());
    QCOMPARE(changed.size(), std::size_t(1));
    QCOMPARE(changed[0].uid, dayUid(1));
    QCOMPARE(changed[0].name, sentName);
    QCOMPARE(changed[0].daysOfWeek, sentDays);
    QCOMPARE(changed[0].zones, sentZones);
    QCOMPARE(int(changed[0].points.size()), sentPoints);
}

void tst_ScheduleDaysListModel::usedBy_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QStringList>("names");

    const QString zone1 = text(zoneUid(1));
    // Zone 1 belongs to "Mon" and "Mon Tue", and each runs on at least one of the days 0 and 1.
    // Day 9 has no row, so nothing is left out.
    QTest::addRow("shared days") << zone1 << text(dayUid(9)) << QList<int>{0, 1}
                                 << QStringList{"Mon", "Mon Tue"};
    QTest::addRow("edited day left out")
            << zone1 << text(dayUid(1)) << QList<int>{0} << QStringList{"Mon Tue"};
    // The edited day is recognised without braces too, unlike the schedule texts of
    // quickSetSchedule().
    QTest::addRow("edited day, unbraced") << zone1 << dayUid(1).toString(QUuid::WithoutBraces)
                                          << QList<int>{0} << QStringList{"Mon Tue"};
    QTest::addRow("no days") << zone1 << text(dayUid(9)) << QList<int>() << QStringList();
    QTest::addRow("no shared day") << zone1 << QString() << QList<int>{5} << QStringList();
    // Zone 2 is in "Mon Tue" through day 1 and in "Sun" through day 6; one shared week day is
    // enough.
    QTest::addRow("zone elsewhere") << text(zoneUid(2)) << QString() << QList<int>{1, 6}
                                    << QStringList{"Mon Tue", "Sun"};
}

void tst_ScheduleDaysListModel::usedBy()
{
    QFETCH(QString, zone);
    QFETCH(QString, edited);
    QFETCH(QList<int>, days);
    QFETCH(QStringList, names);

    // "Empty" runs all week but has no zones, so it must never appear, whatever days are asked
    // for.
    publish({day(1, "Mon", {0}, {1}), day(2, "Mon Tue", {0, 1}, {1, 2}),
             day(3, "Sun", {6}, {2}), day(4, "Empty", {0, 1, 2, 3, 4, 5, 6}, {})});
    QCOMPARE(m_model->usedBy(zone, edited, days), names);
}

void tst_ScheduleDaysListModel::quickSetSchedule_data()
{
    QTest::addColumn<QList<quint32>>("zones");
    QTest::addColumn<QStringList>("schedules");
    // Day number to its zones after the change, for each day sent, in row order.
    QTest::addColumn<QList<quint32>>("sentDays");
    QTest::addColumn<QList<QList<quint32>>>("sentZones");

    // The zones given end up in exactly the days given. Zone 1 leaves day 1 and day 2, which keeps
    // its zone 2, and enters day 3.
    QTest::addRow("move zone 1 to day 3")
            << QList<quint32>{1} << QStringList{text(dayUid(3))} << QList<quint32>{1, 2, 3}
            << QList<QList<quint32>>{{}, {2}, {1}};
    // Day 1 keeps zone 1 and gains zone 2, day 2 loses both, and day 3 gains both.
    QTest::addRow("two zones into two days")
            << QList<quint32>{1, 2} << QStringList{text(dayUid(1)), text(dayUid(3))}
            << QList<quint32>{1, 2, 3} << QList<QList<quint32>>{{1, 2}, {}, {1, 2}};
    // The zone is still taken out of its old day, here leaving day 2 with zone 1 alone, so zone 2
    // ends up in no schedule.
    QTest::addRow("a schedule text of no row")
            << QList<quint32>{2} << QStringList{text(dayUid(9))} << QList<quint32>{2}
            << QList<QList<quint32>>{{1}};
    // Day 3 exists, but its text is compared as it stands, so the result is the same as for an
    // unknown day.
    QTest::addRow("unbraced schedule text matches no row")
            << QList<quint32>{2} << QStringList{dayUid(3).toString(QUuid::WithoutBraces)}
            << QList<quint32>{2} << QList<QList<quint32>>{{1}};
    // Zone 5 is in no day and no day is asked for, so no day differs.
    QTest::addRow("nothing changes") << QList<quint32>{5} << QStringList() << QList<quint32>()
                                     << QList<QList<quint32>>();
}

void tst_ScheduleDaysListModel::quickSetSchedule()
{
    QFETCH(QList<quint32>, zones);
    QFETCH(QStringList, schedules);
    QFETCH(QList<quint32>, sentDays);
    QFETCH(QList<QList<quint32>>, sentZones);

    publish({day(1, {}, {}, {1}), day(2, {}, {}, {1, 2}), day(3)});
    QStringList zoneTexts;
    for (quint32 zone : zones)
        zoneTexts << text(zoneUid(zone));
    m_model->quickSetSchedule(zoneTexts, schedules);
    // A request goes out even when no day changed; it then carries an empty list.
    QCOMPARE(m_comm->requests.size(), 1);
    const std::vector<Model::ScheduleDay> changed = sent(take());
    QCOMPARE(int(changed.size()), sentDays.size());
    for (int i = 0; i < sentDays.size(); ++i) {
        QCOMPARE(changed[std::size_t(i)].uid, dayUid(sentDays[i]));
        QSet<QUuid> expected;
        for (quint32 zone : sentZones[i])
            expected.insert(zoneUid(zone));
        QCOMPARE(changed[std::size_t(i)].zones, expected);
    }
}

void tst_ScheduleDaysListModel::commonScheduleForZones_data()
{
    QTest::addColumn<QList<quint32>>("zones");
    QTest::addColumn<QStringList>("schedules");

    // Despite the method's name, a day needs to hold only one of the zones: day 1 has zone 2 alone
    // and day 3 zone 1 alone, and both are returned. Day 1 comes first, which is neither the order
    // of the rows nor that of the zones.
    QTest::addRow("a and b, a union") << QList<quint32>{1, 2}
                                      << QStringList{text(dayUid(1)), text(dayUid(3))};
    QTest::addRow("b alone") << QList<quint32>{2} << QStringList{text(dayUid(1))};
    QTest::addRow("a alone") << QList<quint32>{1} << QStringList{text(dayUid(3))};
    QTest::addRow("in no schedule") << QList<quint32>{7} << QStringList();
}

void tst_ScheduleDaysListModel::commonScheduleForZones()
{
    QFETCH(QList<quint32>, zones);
    QFETCH(QStringList, schedules);

    // Rows in another order than their uids, so the result's order is its own.
    publish({day(3, {}, {}, {1}), day(2), day(1, {}, {}, {2})});
    QStringList zoneTexts;
    for (quint32 zone : zones)
        zoneTexts << text(zoneUid(zone));
    QCOMPARE(m_model->commonScheduleForZones(zoneTexts), schedules);
}

void tst_ScheduleDaysListModel::copyText()
{
    // A known text beforehand makes it visible that the failed lookup leaves the clipboard
    // untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    publish({day(1, "Empty")});
    // Only the exact braced text finds the row.
    m_model->copyToClipboard(dayUid(1).toString(QUuid::WithoutBraces));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    m_model->copyToClipboard(text(dayUid(1)));
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY(copied.startsWith(QLatin1Char('{')));
    // The order of the keys is checked in the raw text, since the map parsed from it sorts its
    // keys and could not show it.
    const qsizetype days = copied.indexOf(QStringLiteral("\"daysOfWeek\""));
    QVERIFY(days > 0);
    // The first quotation mark of the text opens this key, so no other key comes before it.
    QVERIFY(copied.indexOf(QLatin1Char('"')) == days);
    QVERIFY(copied.indexOf(QStringLiteral("\"meta_info\"")) > days);
    const QVariantMap object = QJsonDocument::fromJson(copied.toUtf8()).toVariant().toMap();
    // Pasting looks for the start of this text, so a change to its wording would also affect what
    // addFromClipboard() accepts.
    QCOMPARE(object.value("meta_info").toString(),
             QStringLiteral("TarvikDured schedule data, version 5.8.0"));
    QCOMPARE(object.value("daysOfWeek").toList(), QVariantList());
    QCOMPARE(object.value("points").toList(), QVariantList());
    QCOMPARE(object.value("zones").toList(), QVariantList());
    // The uid is copied along, although a paste discards it.
    QCOMPARE(object.value("uid").toString(), text(dayUid(1)));
}

void tst_ScheduleDaysListModel::copyAndPaste()
{
    Model::ScheduleDay work = day(1, "Work", {0, 4}, {1, 2});
    work.points = {point(0, 0), point(8, 80)};
    publish({work});
    m_model->copyToClipboard(text(dayUid(1)));

    m_engine->evaluate("var received = [];");
    const QJSValue callback
            = m_engine->evaluate("(function(uids) { received.push(JSON.stringify(uids)); })");
    // Both pastes are made before either is answered, so the clipboard must still hold its text
    // after the first one.
    m_model->addFromClipboard(callback);
    m_model->addFromClipboard(QJSValue());
    for (int i = 0; i < 2; ++i) {
        const FakeCommunicator::Request request = take();
        QCOMPARE(request.document.method, JsonAPI::Request::Post);
        const std::vector<Model::ScheduleDay> added = sent(request);
        QCOMPARE(added.size(), std::size_t(1));
        // The copy equals the original but for the uid, which is null because it is a new day, and
        // the suffix in its name.
        Model::ScheduleDay expected = work;
        expected.uid = QUuid();
        expected.name = QStringLiteral("Work Копия");
        // The zones come along: the editor warns of a zone that two days of one week day
        // share, and the server takes such days.
        QCOMPARE(added[0].zones, work.zones);
        QCOMPARE(added[0], expected);
        // Only the first request, the one with a function, is answered; the second is left open.
        if (i == 0)
            m_comm->replyUids(request, {dayUid(5)});
    }
    QCOMPARE(m_engine->evaluate("received").toVariant().toStringList(),
             QStringList{"[\"" + text(dayUid(5)) + "\"]"});
    // The pasted day is not added to the rows here, as the server has published nothing since.
    QCOMPARE(m_model->rowCount(), 1);
}

void tst_ScheduleDaysListModel::pasteRefused_data()
{
    QTest::addColumn<QString>("clipboard");

    QTest::addRow("empty") << QString();
    QTest::addRow("no marker") << "{\"name\": \"Work\", \"points\": []}";
    // This marker begins alike, but "point" stands where the day's marker has "data", so a looser
    // match on the beginning would take a point for a day.
    QTest::addRow("a schedule point's text")
            << "{\n    \"actions\": [],\n    \"meta_info\": \"TarvikDured schedule point data, "
               "version 5.8.0\",\n    \"time\": \"08:00:00\"\n}\n";
    QTest::addRow("a blueprint's text")
            << "{\"meta_info\": \"TarvikDured blueprint data, version 5.8.0\"}";
    // Not a day: no empty day named " Копия" is sent.
    QTest::addRow("marker, no JSON") << "TarvikDured schedule data";
    // Valid JSON that contains the marker, but an array and not an object, so there is no day to
    // read from it.
    QTest::addRow("marker in a JSON array") << "[\"TarvikDured schedule data\"]";
}

void tst_ScheduleDaysListModel::pasteRefused()
{
    QFETCH(QString, clipboard);

    QGuiApplication::clipboard()->setText(clipboard);
    m_model->addFromClipboard(QJSValue());
    // Nothing at all may be sent, not even a day with default values.
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_ScheduleDaysListModel::englishNames()
{
    QTranslator translator;
    // Loaded from the resources built into the program; the test stops here if they are absent.
    QVERIFY(translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    QCoreApplication::installTranslator(&translator);
    // Takes the English base name, so that the added day has to move on to "Schedule 01".
    publish({day(1, "Schedule", {0}, {1})});
    m_model->addDay(QJSValue());
    m_model->copyToClipboard(text(dayUid(1)));
    m_model->addFromClipboard(QJSValue());
    // The names are composed during the calls above, so the translator can be removed before the
    // requests are read, and a failing check doesn't leave it installed.
    QCoreApplication::removeTranslator(&translator);

    // The requests are taken in the order of the calls, the add before the paste.
    const std::vector<Model::ScheduleDay> added = sent(take());
    const std::vector<Model::ScheduleDay> pasted = sent(take());
    QCOMPARE(added.size(), std::size_t(1));
    QCOMPARE(added[0].name, QStringLiteral("Schedule 01"));
    QCOMPARE(pasted.size(), std::size_t(1));
    QCOMPARE(pasted[0].name, QStringLiteral("Schedule Copy"));
}

// The clipboard needs a QGuiApplication, so a main function for a core application alone would not
// do here.
TARVIK_GUI_APP_TEST_MAIN(tst_ScheduleDaysListModel)
#include "tst_scheduledayslistmodel.moc"
