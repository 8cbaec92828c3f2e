// The timeline of one day schedule in the editor's model: points written in, sorted and
// given a midnight point; the add, change and remove rules on timelines written as time and
// letter with the durations after each step; a seeded random run of edits that must keep
// the timeline sound; swaps, descriptions and colours of actions with names from the devices
// model and the data cache, and the point clipboard text.
#include "fakecommunicator.h"
#include "messagecapture.h"
#include "modelnotifications.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapizone.h"
#include "conversion/standardblueprints.h"
#include "models/colortheme.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/schedulepointslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>

#include <memory>

using Roles = SchedulePointsListModel::Roles;

namespace {

// Zone and device ids start from different bases, so zone 1 and device 1 never compare equal and
// an id in a failure message shows which kind it is.
QUuid zoneUid(quint32 number)
{
    return QUuid(0x20e00000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

QUuid deviceUid(quint32 number)
{
    return QUuid(0xde000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Carries a single exposed value named "power", with no control and no zones. These are the fields
// that remove() later checks one by one on the default midnight point, so the helper and that test
// must agree.
Model::ActionBlueprintInstance setPower(int power)
{
    return Model::ActionBlueprintInstance(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(QStringLiteral("power"),
                                         Model::TypedValue::fromInteger(power), std::nullopt)},
            {});
}

// A timeline in writing: "00:00 A, 06:00 B, 18:30:15 -". A letter is a set-power action
// whose power is the letter's code, "default" the set-power 0 point, "-" no actions.
std::vector<Model::ScheduleDayPoint> timeline(const QString &text)
{
    std::vector<Model::ScheduleDayPoint> points;
    // Skipping empty parts makes the empty string an empty vector. Without that, the split would
    // yield one empty entry and parts[1] below would be out of range.
    for (const QString &entry : text.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u' ');
        Model::ScheduleDayPoint point;
        const QString time = parts[0];
        // The format follows the length: "06:00" has five characters and is read as hh:mm, while
        // "18:30:15" has eight and is read as hh:mm:ss. A time in any other spelling would give an
        // invalid QTime.
        point.time = QTime::fromString(time, time.size() > 5 ? QStringLiteral("hh:mm:ss")
                                                              : QStringLiteral("hh:mm"));
        // The whole word is tested before the letter branch, which looks at the first character
        // alone and would otherwise turn "default" into power 100, the code of 'd'.
        if (parts[1] == QLatin1String("default"))
            point.actions.push_back(setPower(0));
        else if (parts[1] != QLatin1String("-"))
            point.actions.push_back(setPower(parts[1][0].unicode()));
        // Points go in as written, neither sorted nor completed with midnight, so tests can hand
        // the model unordered input and see what it makes of it.
        points.push_back(point);
    }
    return points;
}

// The variant list form that add() and the "actions" key of change() take, holding the same action
// that timeline() builds for the letter. 'N' becomes power 78, and letterOf() turns 78 back into
// "N".
QVariant actionsOf(QChar letter)
{
    return Model::ActionBlueprintInstance::listToVariant({setPower(letter.unicode())});
}

// The inverse of timeline() for one point's actions: an empty list gives "-", power 0 gives
// "default" and power 65 gives "A".
QString letterOf(const std::vector<Model::ActionBlueprintInstance> &actions)
{
    if (actions.empty())
        return QStringLiteral("-");
    const auto power = actions.front().propertyValue(QStringLiteral("power"));
    // Anything but exactly one set-power action that has a power reads as "?", which no expected
    // timeline contains, so a wrong blueprint or an extra action shows up as a readable mismatch.
    // The check also keeps the dereference of power below valid.
    if (actions.size() != 1 || actions.front().blueprint != Model::standardBlueprintUid2()
        || !power)
        return QStringLiteral("?");
    const qint64 code = power->value.toInteger();
    return code == 0 ? QStringLiteral("default") : QString(QChar(char16_t(code)));
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of
// its data function, so no test sees points or blueprints left by another.
class tst_SchedulePointsListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writtenPoints_data();
    void writtenPoints();
    void roles();
    void sameTimeline_data();
    void sameTimeline();
    void propertiesRedescribeRows();
    void pointsTakenAgain_data();
    void pointsTakenAgain();
    void add_data();
    void add();
    void remove_data();
    void remove();
    void change_data();
    void change();
    void editsAnnounceRowsOnly();
    void traceLines();
    void randomEdits();
    void swapNeighbours();
    void swapDistantRows();
    void swapIgnored_data();
    void swapIgnored();
    void setPowerDescription_data();
    void setPowerDescription();
    void coloursFollowTheClientsTheme();
    void severalActions_data();
    void severalActions();
    void unknownBlueprint();
    void entityNames();
    void englishUnavailable();
    void clipboard();

private:
    // Rows as written by `timeline`, and their durations.
    QString rows() const
    {
        // Rows are read through the roles, as a view would read them, and not through getPoints().
        // A comparison with rows() therefore checks the hour, minute, second and actions roles
        // together.
        QStringList entries;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row, 0);
            const QTime time(m_model->data(index, Roles::HourRole).toInt(),
                             m_model->data(index, Roles::MinuteRole).toInt(),
                             m_model->data(index, Roles::SecondRole).toInt());
            const QString actions = letterOf(Model::ActionBlueprintInstance::listFromVariant(
                    m_model->data(index, Roles::ActionsRole)));
            // Seconds are written only when they are not zero, the same spelling the tests use for
            // timeline(). A point at 06:00:00 reads "06:00" and one at 23:59:58 keeps its seconds.
            entries << time.toString(time.second() ? QStringLiteral("hh:mm:ss")
                                                   : QStringLiteral("hh:mm"))
                               + u' ' + actions;
        }
        return entries.join(QStringLiteral(", "));
    }
    QList<int> durations() const
    {
        // Taken from the role alone, without being worked out from the times. checkTimeline() is
        // where the stored durations are held against the times.
        QList<int> result;
        for (int row = 0; row < m_model->rowCount(); ++row)
            result << m_model->data(m_model->index(row, 0), Roles::DurationRole).toInt();
        return result;
    }
    // What every edit must keep: times ascending from midnight, each row lasting until the
    // next, the whole day covered.
    void checkTimeline() const
    {
        // A failing QVERIFY or QCOMPARE returns from this helper but not from its caller. A caller
        // that goes on afterwards, such as the loop in randomEdits(), has to ask
        // QTest::currentTestFailed() itself.
        QVERIFY(m_model->rowCount() > 0);
        const std::vector<Model::ScheduleDayPoint> points = m_model->getPoints();
        QCOMPARE(points.front().time, QTime(0, 0, 0));
        int total = 0;
        for (std::size_t row = 0; row < points.size(); ++row) {
            // Strictly ascending, so two points at one time fail here. assignPoints() does keep
            // equal times, as writtenPoints shows, which means this check suits timelines after an
            // edit and not every timeline the model can hold.
            if (row > 0)
                QVERIFY2(points[row - 1].time < points[row].time, qPrintable(rows()));
            // The last point has no successor and ends at 23:59:59, the latest whole second a
            // QTime can hold. A point at that very second therefore lasts 0.
            const QTime end = row + 1 < points.size() ? points[row + 1].time : QTime(23, 59, 59);
            const int duration
                    = m_model->data(m_model->index(int(row), 0), Roles::DurationRole).toInt();
            QCOMPARE(duration, points[row].time.secsTo(end));
            total += duration;
        }
        // From 00:00:00 to 23:59:59 there are 24 * 3600 - 1 = 86399 seconds. Every expected list
        // of durations after an edit adds up to this number, for example 21600 + 7200 + 57599.
        QCOMPARE(total, 86399);
    }
    // For a row outside the model the variant is invalid and this gives an invalid QColor, which
    // matches none of the colours the tests expect.
    QColor colorOf(int row) const
    {
        return m_model->data(m_model->index(row, 0), Roles::ColorRole).value<QColor>();
    }
    QString descriptionOf(int row) const
    {
        return m_model->data(m_model->index(row, 0), Roles::ActionsDescriptionRole).toString();
    }

    // The objects are declared in the order init() makes them, since later ones are built with raw
    // pointers to earlier ones. Members are destroyed in reverse order, so a dependent object goes
    // before what it points to even without cleanup().
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<SchedulePointsListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_SchedulePointsListModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get());
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get());
    // The scope is given the communicator, the engine and the devices model as plain pointers, so
    // it must be dropped before they are. It stands before the schedule model is made:
    // propertiesRedescribeRows expects that model to have this devices model without any call that
    // sets it.
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{m_comm.get(), m_engine.get(), nullptr, m_devices.get()});
    m_comm->login();
    m_model = std::make_unique<SchedulePointsListModel>();
    // The tester watches each signal of the model and checks it against the rules of
    // QAbstractItemModel. In QtTest mode a breach, such as an insert announced with wrong rows,
    // fails the running test even where the test itself looks at contents only.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_SchedulePointsListModel::cleanup()
{
    // The reverse of init(): the tester goes before the model it watches, the context before the
    // objects it names, and the devices before the gateways and the communicator they were built
    // on.
    m_tester.reset();
    m_model.reset();
    m_context.reset();
    m_devices.reset();
    m_gateways.reset();
    m_comm.reset();
    m_engine.reset();
}

void tst_SchedulePointsListModel::writtenPoints_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("durations");

    // Even without points the model shows one row, a midnight point without actions that lasts the
    // whole day.
    QTest::addRow("none") << "" << "00:00 -" << QList<int>{86399};
    // 06:00 is second 21600 and 18:00 is second 64800, so the added midnight point lasts 21600, A
    // lasts 43200, and B has 86399 - 64800 = 21599 left.
    QTest::addRow("midnight added") << "06:00 A, 18:00 B" << "00:00 -, 06:00 A, 18:00 B"
                                    << QList<int>{21600, 43200, 21599};
    QTest::addRow("out of order") << "18:00 B, 06:00 A" << "00:00 -, 06:00 A, 18:00 B"
                                  << QList<int>{21600, 43200, 21599};
    QTest::addRow("midnight given") << "00:00 A, 12:00 B" << "00:00 A, 12:00 B"
                                    << QList<int>{43200, 43199};
    QTest::addRow("midnight given last") << "12:00 B, 00:00 A" << "00:00 A, 12:00 B"
                                         << QList<int>{43200, 43199};
    // Sorting has to be stable: B was written before C and stays before it. B then lasts 0
    // seconds, and C takes 86399 - 21600 = 64799.
    QTest::addRow("equal times keep their order")
            << "06:00 B, 00:00 A, 06:00 C" << "00:00 A, 06:00 B, 06:00 C"
            << QList<int>{21600, 0, 64799};
    QTest::addRow("last second") << "00:00 A, 23:59:59 B" << "00:00 A, 23:59:59 B"
                                 << QList<int>{86399, 0};
}

void tst_SchedulePointsListModel::writtenPoints()
{
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QFETCH(QList<int>, durations);

    QSignalSpy changed(m_model.get(), &SchedulePointsListModel::pointsChanged);
    // Written through the Qt property, the way QML would do it, which also covers the conversion
    // of the point vector to and from QVariant. Other tests call assignPoints() directly.
    m_model->setProperty("points", QVariant::fromValue(timeline(written)));
    // One write gives one signal, even when the model sorts the points and puts a midnight point
    // in front on the way.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(rows(), shown);
    // The fetched local variable hides the member function of the same name, hence the explicit
    // this.
    QCOMPARE(this->durations(), durations);
    // A midnight point without actions has a fixed colour of its own. The guard picks out the rows
    // where one is expected, and data rows that begin with A are left out.
    if (shown.startsWith(QLatin1String("00:00 -")))
        QCOMPARE(colorOf(0), QColor("#f0f0f0"));
    // Read back as written, with the midnight point when one was put in front.
    QCOMPARE(m_model->property("points").value<std::vector<Model::ScheduleDayPoint>>(),
             timeline(shown));
}

void tst_SchedulePointsListModel::sameTimeline_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::addRow("equal") << "00:00 A, 06:00 B" << "00:00 A, 06:00 B" << true;
    QTest::addRow("another order") << "06:00 B, 00:00 A" << "00:00 A, 06:00 B" << true;
    QTest::addRow("midnight implied") << "06:00 B" << "00:00 -, 06:00 B" << true;
    QTest::addRow("both empty") << "" << "" << true;
    // An empty timeline gets a midnight point when it is taken in, so it equals one that spells
    // this point out. The pair in pointsTakenAgain that looks alike differs, because there the
    // model has not been given any points yet.
    QTest::addRow("empty and a midnight without actions") << "" << "00:00 -" << true;
    // One second is enough to make timelines differ: there is no rounding to minutes.
    QTest::addRow("a later point moved") << "00:00 A, 06:00 B" << "00:00 A, 06:00:01 B" << false;
    QTest::addRow("a later action changed") << "00:00 A, 06:00 B" << "00:00 A, 06:00 C" << false;
    // This pair and the next have a common beginning, so a comparison that stops at the end of the
    // shorter list would call them equal.
    QTest::addRow("a point more") << "00:00 A, 06:00 B" << "00:00 A, 06:00 B, 18:00 C" << false;
    QTest::addRow("the last point gone") << "00:00 A, 06:00 B" << "00:00 A" << false;
    QTest::addRow("midnight with and without actions") << "06:00 B" << "00:00 A, 06:00 B" << false;
}

// What the editor compares a published timeline with: both taken in as the rows take them.
void tst_SchedulePointsListModel::sameTimeline()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QCOMPARE(m_model->sameTimeline(timeline(first), timeline(second)), same);
    // Asked both ways round, since the cases with unequal lengths could pass in one direction and
    // fail in the other.
    QCOMPARE(m_model->sameTimeline(timeline(second), timeline(first)), same);
    // The rows' own points are what they were made of.
    m_model->assignPoints(timeline(first));
    // getPoints() returns points already sorted and with midnight filled in. Taking them in a
    // second time must change nothing, or the editor would see a difference against a timeline it
    // has just loaded.
    QCOMPARE(m_model->sameTimeline(m_model->getPoints(), timeline(second)), same);
}

void tst_SchedulePointsListModel::roles()
{
    Model::ScheduleDayPoint late;
    // The 500 milliseconds are there to be dropped: the time role and getPoints() are both
    // expected to give 06:30:15 exactly.
    late.time = QTime(6, 30, 15, 500);
    late.actions = {setPower(40)};
    // The time is left unset and so is not valid. The point has an action, to show that it is the
    // missing time that leaves it out.
    Model::ScheduleDayPoint invalid;
    invalid.actions = {setPower(70)};
    // Must come before assignPoints(), which writes the warning. Qt Test also fails the test when
    // an announced message never arrives, so this line checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg,
                         "Schedule point without a valid time left out of the timeline");
    m_model->assignPoints({late, invalid});

    // Two points went in and two rows come out, but not the same two: the invalid one is dropped,
    // and a midnight point is put in front of 06:30:15.
    QCOMPARE(m_model->rowCount(), 2);
    const QModelIndex first = m_model->index(0, 0);
    QCOMPARE(m_model->data(first, Roles::ColorRole).value<QColor>(), QColor("#f0f0f0"));
    QCOMPARE(m_model->data(first, Roles::ActionsDescriptionRole).toString(), QString());
    QCOMPARE(m_model->data(first, Roles::ActionsRole).toList(), QVariantList());
    // 21600 + 1800 + 15 = 23415 seconds from midnight to the late point.
    QCOMPARE(m_model->data(first, Roles::DurationRole).toInt(), 6 * 3600 + 30 * 60 + 15);

    const QModelIndex row = m_model->index(1, 0);
    QCOMPARE(m_model->data(row, Roles::HourRole).toInt(), 6);
    QCOMPARE(m_model->data(row, Roles::MinuteRole).toInt(), 30);
    QCOMPARE(m_model->data(row, Roles::SecondRole).toInt(), 15);
    // The time role gives a full QDateTime in local time on a fixed date, of which the time of day
    // is the part that varies. The date is pinned here so that a change to it does not pass
    // unseen.
    QCOMPARE(m_model->data(row, Roles::TimeRole).toDateTime(),
             QDateTime(QDate(2010, 1, 1), QTime(6, 30, 15), Qt::LocalTime));
    QCOMPARE(m_model->data(row, Roles::DurationRole).toInt(), QTime(6, 30, 15).secsTo(
                                                                      QTime(23, 59, 59)));
    QCOMPARE(m_model->data(row, Roles::ActionsRole),
             Model::ActionBlueprintInstance::listToVariant({setPower(40)}));
    // A role the model does not define, a row past the end and an invalid index each give an
    // invalid QVariant instead of a default value such as 0, which could pass for midnight.
    QVERIFY(!m_model->data(row, Qt::DisplayRole).isValid());
    QVERIFY(!m_model->data(m_model->index(2, 0), Roles::HourRole).isValid());
    QVERIFY(!m_model->data(QModelIndex(), Roles::HourRole).isValid());
    // Whole seconds on the way out.
    QCOMPARE(m_model->getPoints()[1].time, QTime(6, 30, 15));

    const QHash<int, QByteArray> names = m_model->roleNames();
    QCOMPARE(names.size(), 8);
    // The order gives the role numbers. Qt::UserRole is 256, so "hour" is 257, "minute" 258,
    // "second" 259, "time" 260, "duration" 261, "actions" 262, "actionsDescription" 263 and
    // "color" 264. The notification lines in other tests use these bare numbers and break if a
    // role is inserted or moved.
    const QList<QByteArray> expected{"hour",     "minute",  "second",
                                     "time",     "duration", "actions",
                                     "actionsDescription", "color"};
    for (int role = Qt::UserRole + 1; role <= Qt::UserRole + 8; ++role)
        QCOMPARE(names.value(role), expected[role - Qt::UserRole - 1]);
}

// A published blueprint list or another devices model changes what the rows' actions read as,
// never the rows themselves: a row the operator is about to click stays the row it was (the
// editor shows one delegate per row, and a row made anew under the pointer loses the click).
// Only a row whose description or colour changed is told, once.
void tst_SchedulePointsListModel::propertiesRedescribeRows()
{
    QSignalSpy blueprints(m_model.get(), &SchedulePointsListModel::blueprintsChanged);
    QSignalSpy devices(m_model.get(), &SchedulePointsListModel::devicesModelChanged);
    QSignalSpy points(m_model.get(), &SchedulePointsListModel::pointsChanged);
    QCOMPARE(m_model->devicesModel(), static_cast<DevicesListModelBase *>(m_devices.get()));
    m_model->assignPoints(timeline("00:00 A, 06:00 -, 12:00 B"));
    QCOMPARE(descriptionOf(0), QString());
    QCOMPARE(descriptionOf(2), QString());
    // The form of one line from ModelNotifications: first row, number of rows, then the changed
    // roles. For row 2 it reads "change 2 1 [263,264]", so neighbouring rows are expected to be
    // told one at a time.
    const QString described = QStringLiteral("change %1 1 [%2,%3]");
    const auto toldOf = [&](int row) {
        return described.arg(row).arg(int(Roles::ActionsDescriptionRole)).arg(int(Roles::ColorRole));
    };

    // Made after assignPoints(), so that the reset from loading the rows is not among the lines
    // compared below.
    ModelNotifications notifications(m_model.get());
    const Model::ActionBlueprint setPowerBlueprint = Model::makeSetPowerBlueprint();
    // The same blueprint is given twice on purpose: the list is kept by uid without repeats, and
    // blueprints() returns one entry further down.
    m_model->setProperty("blueprints", QVariant::fromValue(std::vector<Model::ActionBlueprint>{
                                                setPowerBlueprint, setPowerBlueprint}));
    QCOMPARE(blueprints.size(), 1);
    // The row without actions reads the same.
    QCOMPARE(notifications.lines, (QStringList{toldOf(0), toldOf(2)}));
    QCOMPARE(m_model->blueprints().size(), std::size_t(1));
    QVERIFY(descriptionOf(0).startsWith(setPowerBlueprint.name));
    QVERIFY(descriptionOf(2).startsWith(setPowerBlueprint.name));
    QCOMPARE(rows(), QStringLiteral("00:00 A, 06:00 -, 12:00 B"));

    // The same list again: nothing to tell.
    notifications.lines.clear();
    m_model->setBlueprints({setPowerBlueprint});
    // The property's signal comes with each write, even of an equal list. Row notifications follow
    // a different rule and depend on whether a text or colour came out different.
    QCOMPARE(blueprints.size(), 2);
    QCOMPARE(notifications.lines, QStringList());

    // Renamed: each row that runs it reads the new name.
    Model::ActionBlueprint renamed = setPowerBlueprint;
    renamed.name = QStringLiteral("Мощность цеха");
    m_model->setBlueprints({renamed});
    QCOMPARE(notifications.lines, (QStringList{toldOf(0), toldOf(2)}));
    QVERIFY(descriptionOf(2).startsWith(renamed.name));

    // Gone from the list: the rows stay, without a description.
    notifications.lines.clear();
    // Without its blueprint an action cannot be described, but it is still part of the schedule.
    // The rows must keep it, or saving after a short list arrived would lose it.
    m_model->setBlueprints({});
    QCOMPARE(notifications.lines, (QStringList{toldOf(0), toldOf(2)}));
    QCOMPARE(descriptionOf(0), QString());
    QCOMPARE(rows(), QStringLiteral("00:00 A, 06:00 -, 12:00 B"));

    // Another devices model, written twice: told every time, no row made anew.
    notifications.lines.clear();
    m_model->setDevicesModel(nullptr);
    m_model->setDevicesModel(nullptr);
    QCOMPARE(devices.size(), 2);
    QCOMPARE(m_model->devicesModel(), nullptr);
    QCOMPARE(notifications.lines, QStringList());
    // The single signal is the one from assignPoints() at the top. Changing blueprints or the
    // devices model must not look like new points from the server.
    QCOMPARE(points.size(), 1);
    QCOMPARE(rows(), QStringLiteral("00:00 A, 06:00 -, 12:00 B"));

    // The colour alone changes: a second exposed value, which the point's action does not set,
    // adds no line, yet several exposed values start from blue.
    Model::ActionBlueprint level(QStringLiteral("Уровень"),
                                 QUuid(0x7a000011, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const QUuid node = level.addNode(QStringLiteral("constant"),
                                     QUuid(0x7a000012, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    // Exposes one more property of the same node on each call. The property is looked up anew
    // every time, so no pointer is kept across calls that may add properties to the blueprint.
    const auto expose = [&](const QString &name, const QString &description) {
        Model::NodePropertyInstance *property = level.findNodeProperty(node, name);
        property->value = Model::TypedValue::fromInteger(0);
        property->exposed = true;
        property->globalName = name;
        property->userDescription = description;
    };
    expose(QStringLiteral("level"), QStringLiteral("Уровень"));
    Model::ScheduleDayPoint point;
    point.time = QTime(0, 0);
    point.actions = {Model::ActionBlueprintInstance(
            level.uid,
            {Model::ExposedPropertyValue(QStringLiteral("level"), Model::TypedValue::fromInteger(5),
                                         std::nullopt)},
            {})};
    // The blueprint is known before the point is assigned, so the row has its description and
    // colour from the start. The second setBlueprints() call below is then the one change to be
    // told.
    m_model->setBlueprints({level});
    m_model->assignPoints({point});
    const QString text = descriptionOf(0);
    const QColor plain = colorOf(0);
    // The shape of a description: the blueprint's name, then a line for each value the action
    // sets, indented by four spaces and written as "description = value".
    QCOMPARE(text, QStringLiteral("Уровень\n    Уровень = 5"));
    notifications.lines.clear();
    expose(QStringLiteral("note"), QStringLiteral("Заметка"));
    m_model->setBlueprints({level});
    // The text has to be equal for this case to mean anything. The row is told because of its
    // colour, so a check that compared descriptions alone would leave it in the old colour.
    QCOMPARE(descriptionOf(0), text);
    QVERIFY(colorOf(0) != plain);
    // Both roles are announced together although only the colour is different. The telling is per
    // row and not per role.
    QCOMPARE(notifications.lines, QStringList{toldOf(0)});
}

void tst_SchedulePointsListModel::pointsTakenAgain_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<bool>("rowsKept");
    QTest::addColumn<QString>("expected");
    QTest::addRow("the same timeline") << "00:00 A, 06:00 B" << "00:00 A, 06:00 B" << true
                                       << "00:00 A, 06:00 B";
    QTest::addRow("the same, in another order") << "00:00 A, 06:00 B" << "06:00 B, 00:00 A"
                                                << true << "00:00 A, 06:00 B";
    // The comparison is made after the midnight point is filled in. A bare "06:00 B" from the
    // server therefore matches the two rows on show and does not reset them.
    QTest::addRow("the same, without its midnight point") << "00:00 -, 06:00 B" << "06:00 B"
                                                          << true << "00:00 -, 06:00 B";
    QTest::addRow("another action") << "00:00 A, 06:00 B" << "00:00 A, 06:00 C" << false
                                    << "00:00 A, 06:00 C";
    QTest::addRow("the first point's action") << "00:00 A, 06:00 B" << "00:00 C, 06:00 B" << false
                                              << "00:00 C, 06:00 B";
    QTest::addRow("another time") << "00:00 A, 06:00 B" << "00:00 A, 06:00:01 B" << false
                                  << "00:00 A, 06:00:01 B";
    QTest::addRow("a point more at the end") << "00:00 A, 06:00 B" << "00:00 A, 06:00 B, 12:00 C"
                                             << false << "00:00 A, 06:00 B, 12:00 C";
    QTest::addRow("a point fewer") << "00:00 A, 06:00 B" << "00:00 A" << false << "00:00 A";
    // Before the first assignPoints() there is no midnight row to keep, so the reset must happen
    // even though the timeline that comes in is as empty as one can be.
    QTest::addRow("nothing shown yet, a bare midnight point") << "" << "00:00 -" << false
                                                              << "00:00 -";
}

// The server's points taken in again: the same timeline as the rows lay out (the answer to
// this station's own save) leaves the rows standing, so that a click on a point as the answer
// comes is not lost; any other makes them anew. Either way the editor is told that the
// server's points are in.
void tst_SchedulePointsListModel::pointsTakenAgain()
{
    QFETCH(QString, shown);
    QFETCH(QString, taken);
    QFETCH(bool, rowsKept);
    QFETCH(QString, expected);
    // An empty "shown" means that the model stays as init() made it. Calling assignPoints() with
    // an empty list instead would already create the midnight row and turn this into a different
    // case.
    if (!shown.isEmpty()) {
        m_model->assignPoints(timeline(shown));
        QCOMPARE(rows(), shown);
    }
    QSignalSpy points(m_model.get(), &SchedulePointsListModel::pointsChanged);
    ModelNotifications notifications(m_model.get());

    m_model->assignPoints(timeline(taken));
    // It is all or nothing: either no notification at all, or one full reset with no separate
    // inserts and removes. The spy below shows that pointsChanged comes in both cases.
    QCOMPARE(notifications.lines, rowsKept ? QStringList() : QStringList{QStringLiteral("reset")});
    QCOMPARE(points.size(), 1);
    QCOMPARE(rows(), expected);
}

void tst_SchedulePointsListModel::add_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("durations");

    // N covers 06:00 to 08:00 in the middle of A. The earlier point is cut short at 06:00 and
    // resumes as a copy at 08:00, which leaves it 86399 - 28800 = 57599 seconds.
    QTest::addRow("splits the point before") << "00:00 A" << QTime(6, 0) << 7200
                                             << "00:00 A, 06:00 N, 08:00 A"
                                             << QList<int>{21600, 7200, 57599};
    // N ends at 05:00 + 7200 s = 07:00. B began at 06:00, inside that span, but ran until 08:00,
    // so it is moved to 07:00 and keeps its last 3600 seconds.
    QTest::addRow("pushes a covered point to the end")
            << "00:00 A, 06:00 B, 08:00 A" << QTime(5, 0) << 7200
            << "00:00 A, 05:00 N, 07:00 B, 08:00 A" << QList<int>{18000, 7200, 3600, 57599};
    // N takes the place of B, and nothing is put in at 07:00 where the 3600 seconds end. N instead
    // lasts until the next point at 12:00, which gives it 21600 seconds, more than was asked.
    QTest::addRow("replaces a point at the same time")
            << "00:00 A, 06:00 B, 12:00 C" << QTime(6, 0) << 3600
            << "00:00 A, 06:00 N, 12:00 C" << QList<int>{21600, 21600, 43199};
    // The last point behaves differently from one in the middle: B is moved to the end of N at
    // 18:00 + 3600 s = 19:00 and has 86399 - 68400 = 17999 seconds left.
    QTest::addRow("moves the last point at the same time")
            << "00:00 A, 18:00 B" << QTime(18, 0) << 3600 << "00:00 A, 18:00 N, 19:00 B"
            << QList<int>{64800, 3600, 17999};
    // 64800 + 21599 = 86399 is the day's last second. Nothing would be left of B after N, so it
    // goes instead of staying on with no length.
    QTest::addRow("replaces the last point reaching the day's end")
            << "00:00 A, 18:00 B" << QTime(18, 0) << 21599 << "00:00 A, 18:00 N"
            << QList<int>{64800, 21599};
    // N ends at 10:00 and covers the starts of B and C. B lies wholly inside and is removed, while
    // C runs on until 12:00 and is moved to 10:00 with 7200 seconds left.
    QTest::addRow("moves the last of several covered points")
            << "00:00 A, 06:00 B, 08:00 C, 12:00 D" << QTime(5, 0) << 18000
            << "00:00 A, 05:00 N, 10:00 C, 12:00 D" << QList<int>{18000, 18000, 7200, 43199};
    // N ends at 05:00 + 25200 s = 12:00, exactly where C ends. C has nothing left and is removed
    // together with B, and D stays at 12:00 untouched.
    QTest::addRow("removes covered points ending with it")
            << "00:00 A, 06:00 B, 08:00 C, 12:00 D" << QTime(5, 0) << 25200
            << "00:00 A, 05:00 N, 12:00 D" << QList<int>{18000, 25200, 43199};
    // 22:00 plus 14400 seconds would be 02:00 of the next day. The span does not wrap round to the
    // early points. It stops at 23:59:59, which leaves 7199 seconds.
    QTest::addRow("past midnight is cut at the day's end")
            << "00:00 A, 06:00 B, 08:00 C, 12:00 D" << QTime(22, 0) << 14400
            << "00:00 A, 06:00 B, 08:00 C, 12:00 D, 22:00 N"
            << QList<int>{21600, 7200, 14400, 36000, 7199};
    QTest::addRow("no duration lasts to the day's end")
            << "00:00 A" << QTime(20, 0) << 0 << "00:00 A, 20:00 N" << QList<int>{72000, 14399};
    QTest::addRow("negative duration lasts to the day's end")
            << "00:00 A" << QTime(20, 0) << -60 << "00:00 A, 20:00 N" << QList<int>{72000, 14399};
    // These three cases walk over the day's end: 7198 seconds leave one second in which A resumes,
    // 7199 reach 23:59:59 exactly, and 7200 are cut down to the same result.
    QTest::addRow("ending one second before the day's end")
            << "00:00 A" << QTime(22, 0) << 7198 << "00:00 A, 22:00 N, 23:59:58 A"
            << QList<int>{79200, 7198, 1};
    QTest::addRow("ending at the day's end") << "00:00 A" << QTime(22, 0) << 7199
                                             << "00:00 A, 22:00 N" << QList<int>{79200, 7199};
    QTest::addRow("ending at midnight") << "00:00 A" << QTime(22, 0) << 7200
                                        << "00:00 A, 22:00 N" << QList<int>{79200, 7199};
    QTest::addRow("ending where the next begins")
            << "00:00 A, 06:00 B" << QTime(5, 0) << 3600 << "00:00 A, 05:00 N, 06:00 B"
            << QList<int>{18000, 3600, 64799};
    // The same rule as for replacing a point in the middle: N takes over A's whole span up to
    // 06:00 and not just the 3600 seconds asked for.
    QTest::addRow("at midnight") << "00:00 A, 06:00 B" << QTime(0, 0) << 3600
                                 << "00:00 N, 06:00 B" << QList<int>{21600, 64799};
    QTest::addRow("at the last second") << "00:00 A" << QTime(23, 59, 59) << 0
                                        << "00:00 A, 23:59:59 N" << QList<int>{86399, 0};
    // The requested 600 seconds do not fit, and the point already there shares the start, so N
    // replaces it and the row lasts 0 seconds.
    QTest::addRow("at the last second over one there")
            << "00:00 A, 23:59:59 B" << QTime(23, 59, 59) << 600 << "00:00 A, 23:59:59 N"
            << QList<int>{86399, 0};
    // An invalid QTime marks this row. add() below then passes hour 24, since an invalid QTime has
    // no hour that could be handed on.
    QTest::addRow("no time of day") << "00:00 A, 06:00 B" << QTime() << 600
                                    << "00:00 A, 06:00 B" << QList<int>{21600, 64799};
}

void tst_SchedulePointsListModel::add()
{
    QFETCH(QString, before);
    QFETCH(QTime, start);
    QFETCH(int, duration);
    QFETCH(QString, after);
    QFETCH(QList<int>, durations);

    m_model->assignPoints(timeline(before));
    if (start.isValid()) {
        m_model->add(start.hour(), start.minute(), start.second(), duration, actionsOf(u'N'));
    } else {
        // The expected warning is announced before the call that gives it. The expression matches
        // part of the text, so the wording around it may change.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("is no time of day")));
        m_model->add(24, 0, 0, duration, actionsOf(u'N'));
    }
    QCOMPARE(rows(), after);
    QCOMPARE(this->durations(), durations);
    // Comes last, so a failure inside the helper has no later step to stop. It adds what the
    // written rows do not state: strict order and full cover of the day.
    checkTimeline();
}

void tst_SchedulePointsListModel::remove_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("durations");

    // A day must begin at midnight, so removing that row puts a set-power 0 point in its place and
    // does not pull B forward. The span stays 21600 seconds.
    QTest::addRow("midnight point gets the default")
            << "00:00 A, 06:00 B" << 0 << "00:00 default, 06:00 B" << QList<int>{21600, 64799};
    QTest::addRow("only point") << "00:00 A" << 0 << "00:00 default" << QList<int>{86399};
    // B's 21600 seconds go to A, which now lasts from midnight to 12:00. The point after the
    // removed one keeps its time.
    QTest::addRow("middle point's span goes before")
            << "00:00 A, 06:00 B, 12:00 C" << 1 << "00:00 A, 12:00 C" << QList<int>{43200, 43199};
    QTest::addRow("last point") << "00:00 A, 06:00 B, 12:00 C" << 2 << "00:00 A, 06:00 B"
                                << QList<int>{21600, 64799};
    // A row outside the list is left alone without a warning. A row equal to the number of points
    // is the nearest one past the end, the usual slip by one.
    QTest::addRow("row before the first") << "00:00 A, 06:00 B" << -1 << "00:00 A, 06:00 B"
                                          << QList<int>{21600, 64799};
    QTest::addRow("row after the last") << "00:00 A, 06:00 B" << 2 << "00:00 A, 06:00 B"
                                        << QList<int>{21600, 64799};
}

void tst_SchedulePointsListModel::remove()
{
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(QString, after);
    QFETCH(QList<int>, durations);

    m_model->assignPoints(timeline(before));
    m_model->remove(row);
    QCOMPARE(rows(), after);
    QCOMPARE(this->durations(), durations);
    checkTimeline();
    // Applies to the data rows in which the midnight point was removed. rows() would print
    // "default" for other shapes of action with power 0, so the fields are checked one by one.
    if (after.startsWith(QLatin1String("00:00 default"))) {
        // The default point is the set-power 0 action exactly.
        const auto actions = m_model->getPoints().front().actions;
        QCOMPARE(actions.size(), std::size_t(1));
        QCOMPARE(actions[0].blueprint, Model::standardBlueprintUid2());
        QCOMPARE(actions[0].properties.size(), std::size_t(1));
        QCOMPARE(actions[0].properties[0].property, QStringLiteral("power"));
        QVERIFY(actions[0].properties[0].node.isNull());
        QCOMPARE(actions[0].properties[0].value, Model::TypedValue::fromInteger(0));
        QVERIFY(!actions[0].properties[0].control);
        QVERIFY(actions[0].zones.isEmpty());
    }
}

void tst_SchedulePointsListModel::change_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("durations");

    // Four points give the edited row 1 both a next point and a successor to that one, which the
    // cases about pushing C towards D need. The boundaries are at seconds 28800, 43200 and 64800.
    const QString four = QStringLiteral("00:00 A, 08:00 B, 12:00 C, 18:00 D");
    // B now ends at 08:00 + 7200 s = 10:00, so C is pulled forward from 12:00 to 10:00 and lasts
    // 28800 seconds until D. No gap opens and A does not resume.
    QTest::addRow("shorter: next point follows")
            << four << 1
            << QVariantMap{{"hour", 8}, {"duration", 7200}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 08:00 B, 10:00 C, 18:00 D" << QList<int>{28800, 7200, 28800, 21599};
    // A map without "actions" clears them, unlike a missing hour, minute or duration, which is
    // kept. A caller that wants to change the time alone has to pass the actions again.
    QTest::addRow("without actions") << four << 1 << QVariantMap{{"hour", 8}, {"duration", 7200}}
                                     << "00:00 A, 08:00 -, 10:00 C, 18:00 D"
                                     << QList<int>{28800, 7200, 28800, 21599};
    // The edited midnight point takes the new actions, but B stays at 08:00 despite the duration
    // of 3600. The next row is pulled along for later points and not for this one.
    QTest::addRow("midnight point") << "00:00 A, 08:00 B" << 0
                                    << QVariantMap{{"hour", 0},
                                                   {"duration", 3600},
                                                   {"actions", actionsOf(u'E')}}
                                    << "00:00 E, 08:00 B" << QList<int>{28800, 57599};
    // Hour 8 and the length of 14400 seconds are kept, so the point runs from 08:30 to 12:30 and C
    // moves with its end. C then has 86399 - 45000 = 41399 seconds left.
    QTest::addRow("minute only, the rest kept but actions")
            << "00:00 A, 08:00 B, 12:00 C" << 1 << QVariantMap{{"minute", 30}}
            << "00:00 A, 08:30 -, 12:30 C" << QList<int>{30600, 14400, 41399};
    // A point that jumps over its neighbour is taken out and added again. A reaches to 12:00, then
    // B goes in at 14:00 with its old 14400 seconds and splits C, which resumes at 18:00.
    QTest::addRow("moved later than the next point")
            << "00:00 A, 08:00 B, 12:00 C" << 1
            << QVariantMap{{"hour", 14}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 12:00 C, 14:00 B, 18:00 C" << QList<int>{43200, 7200, 14400, 21599};
    // Taking the midnight point away first leaves a default point from 00:00 to 08:00. A goes into
    // that at 02:00 for an hour, so the default resumes at 03:00 and lasts 18000 seconds up to B.
    QTest::addRow("midnight point moved later")
            << "00:00 A, 08:00 B" << 0
            << QVariantMap{{"hour", 2}, {"duration", 3600}, {"actions", actionsOf(u'A')}}
            << "00:00 default, 02:00 A, 03:00 default, 08:00 B"
            << QList<int>{7200, 3600, 18000, 57599};
    // The next point would reach its successor: the edited point covers it instead.
    QTest::addRow("next pushed one before its successor")
            << four << 1
            << QVariantMap{{"hour", 8}, {"duration", 35999}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 08:00 B, 17:59:59 C, 18:00 D" << QList<int>{28800, 35999, 1, 21599};
    QTest::addRow("next pushed to its successor")
            << four << 1
            << QVariantMap{{"hour", 8}, {"duration", 36000}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 08:00 B, 18:00 D" << QList<int>{28800, 36000, 21599};
    // 28800 + 40000 = 68800, which is 19:06:40. The push goes beyond C: C is removed, and D is
    // moved to the new end with 86399 - 68800 = 17599 seconds left.
    QTest::addRow("next pushed past its successor")
            << four << 1
            << QVariantMap{{"hour", 8}, {"duration", 40000}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 08:00 B, 19:06:40 D" << QList<int>{28800, 40000, 17599};
    // 72000 + 14398 = 86398, one second before the day's end, so C survives with a single second.
    // One second more, in the next case, removes it.
    QTest::addRow("last pushed one before the day's end")
            << "00:00 A, 20:00 B, 22:00 C" << 1
            << QVariantMap{{"hour", 20}, {"duration", 14398}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 20:00 B, 23:59:58 C" << QList<int>{72000, 14398, 1};
    QTest::addRow("last pushed to the day's end")
            << "00:00 A, 20:00 B, 22:00 C" << 1
            << QVariantMap{{"hour", 20}, {"duration", 14399}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 20:00 B" << QList<int>{72000, 14399};
    QTest::addRow("last pushed past midnight")
            << "00:00 A, 20:00 B, 22:00 C" << 1
            << QVariantMap{{"hour", 20}, {"duration", 14460}, {"actions", actionsOf(u'B')}}
            << "00:00 A, 20:00 B" << QList<int>{72000, 14399};
    // An hour of 24 is refused as a whole. The point is not taken out first and then found to have
    // nowhere to go, so every row stays as it was.
    QTest::addRow("no time of day") << four << 1 << QVariantMap{{"hour", 24}} << four
                                    << QList<int>{28800, 14400, 21600, 21599};
    QTest::addRow("row after the last") << four << 4 << QVariantMap{{"hour", 9}} << four
                                        << QList<int>{28800, 14400, 21600, 21599};
    QTest::addRow("row before the first") << four << -1 << QVariantMap{{"hour", 9}} << four
                                          << QList<int>{28800, 14400, 21600, 21599};
}

void tst_SchedulePointsListModel::change()
{
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QVariantMap, map);
    QFETCH(QString, after);
    QFETCH(QList<int>, durations);

    m_model->assignPoints(timeline(before));
    // Hour 24 marks the one case that warns. For a map without an hour toInt() gives 0, so those
    // cases expect no warning.
    if (map.value("hour").toInt() == 24)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("is no time of day")));
    m_model->change(row, map);
    QCOMPARE(rows(), after);
    QCOMPARE(this->durations(), durations);
    checkTimeline();
}

void tst_SchedulePointsListModel::editsAnnounceRowsOnly()
{
    m_model->assignPoints(timeline("00:00 A, 06:00 B, 12:00 C"));
    QSignalSpy points(m_model.get(), &SchedulePointsListModel::pointsChanged);
    ModelNotifications notifications(m_model.get());
    // One change of role 261, the duration, over all three rows from row 0. After an edit the
    // durations are announced for the whole list and not for the affected rows alone.
    const QString durations = QStringLiteral("change 0 3 [261]");

    // B at 06:00 is replaced, shown as a remove and an insert at the same row. The total stays at
    // three rows, which fits the change line above.
    m_model->add(6, 0, 0, 3600, actionsOf(u'N'));
    QCOMPARE(notifications.lines, (QStringList{"remove 1 1", "insert 1 1", durations}));
    notifications.lines.clear();
    // Both inserts are at row 3. The resumed C for 14:00 goes in first, then M for 13:00 goes in
    // before it and pushes it to row 4. In the other order the second insert would be at row 4.
    m_model->add(13, 0, 0, 3600, actionsOf(u'M'));
    QCOMPARE(notifications.lines, (QStringList{"insert 3 1", "insert 3 1", "change 0 5 [261]"}));
    notifications.lines.clear();
    // The midnight row is removed and the default one inserted before durations are told. Between
    // the two steps the list does not begin at midnight, so anything reacting to single row
    // signals sees that state.
    m_model->remove(0);
    QCOMPARE(notifications.lines, (QStringList{"remove 0 1", "insert 0 1", "change 0 5 [261]"}));
    notifications.lines.clear();
    m_model->change(2, QVariantMap{{"hour", 12}, {"duration", 1800}});
    // The next point moves from 13:00 to 12:30, so its time roles 260, 257, 258 and 259 are told
    // along with its duration. Only the first three lines are fixed here. What follows them is
    // covered by the check of the rows.
    QCOMPARE(notifications.lines.mid(0, 3), (QStringList{"remove 2 1", "change 0 4 [261]",
                                                         "change 2 1 [260,257,258,259,261]"}));
    QCOMPARE(rows(), QStringLiteral("00:00 default, 06:00 N, 12:00 -, 12:30 M, 14:00 C"));
    // pointsChanged stands for points taken in from outside. If edits sent it too, the editor
    // could not tell its own changes from the server's.
    QCOMPARE(points.size(), 0);
}

void tst_SchedulePointsListModel::traceLines()
{
    m_model->assignPoints(timeline("00:00 A, 12:00 B"));
    // The text QDebug gives for a QTime, with its quotes and milliseconds, so that the expected
    // trace can be written with plain times.
    const auto time = [](const char *text) { return QStringLiteral("QTime(\"%1.000\")").arg(text); };
    {
        MessageCapture capture;
        m_model->add(6, 0, 0, 7200, actionsOf(u'N'));
        // The complete trace in order, which pins each step of the simplest split: the points
        // before, the span to add, the search for covered points, and the copy of the earlier
        // point behind the new one.
        QCOMPARE(MessageCapture::messages(),
                 (QStringList{"Points: 2", time("00:00:00"), time("12:00:00"), "----",
                              "Adding: " + time("06:00:00") + " -- " + time("08:00:00"),
                              "No intersecting points",
                              "Previous point: " + time("00:00:00") + " -- " + time("12:00:00"),
                              "Duplicating previous point as: " + time("08:00:00") + " -- "
                                      + time("12:00:00"),
                              "Inserting at \"08:00:00\""}));
    }
    {
        MessageCapture capture;
        // The rows are now A, N at 06:00, A at 08:00 and B at 12:00. M runs from 05:00 to 09:00,
        // covers the starts of N and the second A, and ends before B.
        m_model->add(5, 0, 0, 3600 * 4, actionsOf(u'M'));
        QVERIFY(MessageCapture::logged("Intersect begin " + time("06:00:00") + " -- "
                                       + time("08:00:00")));
        // The end of the covered range is the first point that is not covered, B at 12:00. The
        // last covered one is the A at 08:00, which moves to 09:00, and N before it is removed.
        QVERIFY(MessageCapture::logged("Intersect end " + time("12:00:00") + " -- "
                                       + time("23:59:59")));
        QVERIFY(MessageCapture::logged("Last intersection " + time("08:00:00") + " -- "
                                       + time("12:00:00")));
        QVERIFY(MessageCapture::logged("Adjusting " + time("08:00:00") + " -> "
                                       + time("09:00:00")));
        QVERIFY(MessageCapture::logged("Removing " + time("06:00:00") + " : "
                                       + time("06:00:00")));
    }
    QCOMPARE(rows(), QStringLiteral("00:00 A, 05:00 M, 09:00 A, 12:00 B"));
    {
        MessageCapture capture;
        m_model->remove(0);
        // The removal and the filling in of midnight are two traced steps. The inserted default
        // takes over the span up to 05:00, where the next point begins.
        QCOMPARE(MessageCapture::messages(),
                 (QStringList{"Removing index 0 " + time("00:00:00") + " -- " + time("05:00:00"),
                              "Empty schedule or the first point is not at midnight, inserting "
                              "default midnight point "
                                      + time("00:00:00") + " " + time("05:00:00")}));
    }
    {
        MessageCapture capture;
        // M at 05:00 is cut from four hours to one, so the A behind it comes forward from 09:00 to
        // 06:00. The map has no actions, so the row reads "-" afterwards.
        m_model->change(1, QVariantMap{{"hour", 5}, {"duration", 3600}});
        QVERIFY(MessageCapture::logged("Point change index: 1 " + time("05:00:00")));
        QVERIFY(MessageCapture::logged("Adjusting next point " + time("09:00:00") + " --> "
                                       + time("06:00:00")));
    }
    QCOMPARE(rows(), QStringLiteral("00:00 default, 05:00 -, 06:00 A, 12:00 B"));
}

void tst_SchedulePointsListModel::randomEdits()
{
    // A fixed seed gives the same edits in every run, so the step number in a failure message
    // leads back to the same state. Adding or reordering a draw below changes every later step.
    QRandomGenerator random(7301);
    m_model->assignPoints(timeline("00:00 A"));
    // Keeps the trace of 400 edits out of the test log.
    MessageCapture capture;
    for (int step = 0; step < 400; ++step) {
        // Clears what the step before has written, so the captured trace does not grow over 400
        // steps.
        MessageCapture::clearMessages();
        const int operation = random.bounded(3);
        const QChar letter(char16_t(u'A' + random.bounded(26)));
        const int h = random.bounded(24);
        // Quarter hours give 96 possible times, few enough for new points to land often on
        // existing ones. Odd seconds come in about one step of ten to reach the cases between.
        const int m = random.bounded(4) * 15;
        const int s = random.bounded(10) == 0 ? random.bounded(60) : 0;
        // Mostly 1 to 21599 seconds. About one step in ten draws from -100 to 99 instead, which
        // brings in zero and negative durations and very short points.
        const int duration = random.bounded(10) == 0 ? random.bounded(-100, 100)
                                                     : random.bounded(1, 6 * 3600);
        // The upper bound is exclusive, so the row runs from -1 to rowCount(). Each end is one
        // step outside the list, and remove and change must ignore both.
        const int row = random.bounded(-1, m_model->rowCount() + 1);
        QString done;
        switch (operation) {
        case 0:
            // The step is written down before it is run, because the parameters alone would not
            // show which of the three edits led to a failure.
            done = QStringLiteral("add %1:%2:%3 for %4").arg(h).arg(m).arg(s).arg(duration);
            m_model->add(h, m, s, duration, actionsOf(letter));
            break;
        case 1:
            done = QStringLiteral("change %1 to %2:%3 for %4").arg(row).arg(h).arg(m).arg(duration);
            // The "second" key is left out, so s plays no part in a change. It is drawn all the
            // same, which keeps the sequence of random numbers independent of the operation.
            m_model->change(row, QVariantMap{{"hour", h},
                                             {"minute", m},
                                             {"duration", duration},
                                             {"actions", actionsOf(letter)}});
            break;
        default:
            done = QStringLiteral("remove %1").arg(row);
            m_model->remove(row);
            break;
        }
        checkTimeline();
        // checkTimeline() returns early on a failure but cannot stop this loop. The stop here adds
        // the edit and the rows it left, before later edits bury the cause.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("step %1: %2 gave %3").arg(step).arg(done, rows())));
        // Added points keep their actions on the way out.
        if (operation == 0 && s == 0 && m_model->rowCount() > 0) {
            const auto points = m_model->getPoints();
            // Searched by time because the row is not known: the add may have removed or inserted
            // rows before it. The new point must stand exactly at its start, whatever it covered.
            const auto added = std::find_if(points.cbegin(), points.cend(),
                                            [&](const Model::ScheduleDayPoint &point) {
                                                return point.time == QTime(h, m, s);
                                            });
            QVERIFY(added != points.cend());
            QCOMPARE(letterOf(added->actions), QString(letter));
        }
    }
}

void tst_SchedulePointsListModel::swapNeighbours()
{
    m_model->assignPoints(timeline("00:00 A, 06:00 B, 12:00 C"));
    ModelNotifications notifications(m_model.get());
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
    // Swapping exchanges the actions while the times stay in place: C is now at 06:00 and B at
    // 12:00. For neighbours this is announced as a row move, so a view can show one point sliding
    // past the other.
    m_model->swap(1, 2);
    QCOMPARE(rows(), QStringLiteral("00:00 A, 06:00 C, 12:00 B"));
    QCOMPARE(this->durations(), (QList<int>{21600, 21600, 43199}));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved[0][1].toInt(), 1);
    // The destination in rowsMoved counts the rows before the move and names the row in front of
    // which the moved one lands. Row 1 going below row 2 is thus 3, and row 2 going above row 1 is
    // 1.
    QCOMPARE(moved[0][4].toInt(), 3);
    // The move carries times along with the rows, so they are put back afterwards and told with
    // roles 257 to 260. The move itself is not among these lines and is checked through the spy.
    QCOMPARE(notifications.lines,
             (QStringList{"change 0 3 [261]", "change 0 3 [257,258,259,260]"}));

    m_model->swap(2, 1);
    QCOMPARE(rows(), QStringLiteral("00:00 A, 06:00 B, 12:00 C"));
    QCOMPARE(moved[1][1].toInt(), 2);
    QCOMPARE(moved[1][4].toInt(), 1);
}

void tst_SchedulePointsListModel::swapDistantRows()
{
    m_model->setBlueprints({Model::makeSetPowerBlueprint()});
    m_model->assignPoints(timeline("00:00 A, 06:00 B, 12:00 C"));
    const QColor first = colorOf(0);
    const QString description = descriptionOf(0);
    ModelNotifications notifications(m_model.get());
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
    // Rows that do not touch are not moved. Their actions are exchanged in place, and the middle
    // row is neither changed nor told.
    m_model->swap(0, 2);
    QCOMPARE(rows(), QStringLiteral("00:00 C, 06:00 B, 12:00 A"));
    QCOMPARE(this->durations(), (QList<int>{21600, 21600, 43199}));
    QCOMPARE(moved.size(), 0);
    // Roles 262, 263 and 264 are the actions, their description and the colour. The time and
    // duration of both rows stay, so they are not announced.
    QCOMPARE(notifications.lines,
             (QStringList{"change 0 1 [262,263,264]", "change 2 1 [262,263,264]"}));
    // Description and colour go with the actions.
    QCOMPARE(colorOf(2), first);
    QCOMPARE(descriptionOf(2), description);
}

void tst_SchedulePointsListModel::swapIgnored_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The list has rows 0 to 2. Each case makes one thing wrong, so a check of just one of the two
    // arguments would let a case through.
    QTest::addRow("same row") << 1 << 1;
    QTest::addRow("from before the first") << -1 << 1;
    QTest::addRow("to past the last") << 1 << 3;
    QTest::addRow("from past the last") << 3 << 2;
}

void tst_SchedulePointsListModel::swapIgnored()
{
    QFETCH(int, from);
    QFETCH(int, to);
    m_model->assignPoints(timeline("00:00 A, 06:00 B, 12:00 C"));
    ModelNotifications notifications(m_model.get());
    // An ignored swap must be silent as well as without effect: a notification with unchanged rows
    // would make the editor redraw for nothing.
    m_model->swap(from, to);
    QCOMPARE(notifications.lines, QStringList());
    QCOMPARE(rows(), QStringLiteral("00:00 A, 06:00 B, 12:00 C"));
}

void tst_SchedulePointsListModel::setPowerDescription_data()
{
    QTest::addColumn<int>("power");
    QTest::addRow("off") << 0;
    QTest::addRow("40") << 40;
    QTest::addRow("full") << 100;
}

void tst_SchedulePointsListModel::setPowerDescription()
{
    QFETCH(int, power);
    m_model->setBlueprints({Model::makeSetPowerBlueprint()});
    Model::ScheduleDayPoint point;
    // Not at midnight, so the model puts a row in front and the point under test is row 1, not row
    // 0.
    point.time = QTime(6, 0);
    point.actions = {setPower(power)};
    m_model->assignPoints({point});
    QCOMPARE(descriptionOf(1), QStringLiteral("Установить мощность\n    Мощность, % = %1").arg(power));
    ColorTheme theme;
    // The expected colour comes from ColorTheme itself, so the test ties the row to the theme's
    // scale without fixing a shade for each power.
    QCOMPARE(colorOf(1), theme.brightnessToColor(power));
}

// The client's theme, the one its screens show: a point of power 0 takes its off colour, dark
// or light, and a switch recolours such points at once, telling those rows alone.
void tst_SchedulePointsListModel::coloursFollowTheClientsTheme()
{
    // A pointer to this theme is given away at registration, so it must outlive the test function.
    // The static flag makes the registration run once in the process, even if the test is run
    // again.
    static ColorTheme clientTheme;
    static const bool registered = [] {
        ColorTheme::registerQmlSingleton(&clientTheme);
        return true;
    }();
    QVERIFY(registered);
    clientTheme.setTheme(ColorTheme::ThemeDark);
    // Made as the editor makes it, after the client's theme is there.
    m_tester.reset();
    m_model = std::make_unique<SchedulePointsListModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_model->setBlueprints({Model::makeSetPowerBlueprint()});
    // Rows 0 and 2 have power 0, whose colour depends on the theme. Row 1 has power 65, the code
    // of 'A', and is there to show that a row whose colour stays is not told.
    m_model->assignPoints(timeline("00:00 default, 06:00 A, 12:00 default"));
    const QColor offDark = clientTheme.brightnessToColor(0);
    QCOMPARE(colorOf(0), offDark);
    QCOMPARE(colorOf(2), offDark);

    ModelNotifications notifications(m_model.get());
    clientTheme.setTheme(ColorTheme::ThemeLight);
    const QColor offLight = clientTheme.brightnessToColor(0);
    // Makes sure the two themes do differ for power 0. With equal colours the checks below would
    // pass even if the model never noticed the switch.
    QVERIFY(offLight != offDark);
    QCOMPARE(colorOf(0), offLight);
    QCOMPARE(colorOf(2), offLight);
    QCOMPARE(colorOf(1), clientTheme.brightnessToColor('A'));
    QCOMPARE(notifications.lines, (QStringList{"change 0 1 [263,264]", "change 2 1 [263,264]"}));
}

void tst_SchedulePointsListModel::severalActions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("factor");
    // The base blue gets darker with the number of actions: QColor::darker(120) divides the
    // brightness by 1.2 for two actions, and 130 divides it by 1.3 for three.
    QTest::addRow("two") << 2 << 120;
    QTest::addRow("three") << 3 << 130;
}

void tst_SchedulePointsListModel::severalActions()
{
    QFETCH(int, count);
    QFETCH(int, factor);
    m_model->setBlueprints({Model::makeSetPowerBlueprint()});
    Model::ScheduleDayPoint point;
    point.time = QTime(0, 0);
    // The powers are 10, 20 and 30, all different, so the joined description also shows that the
    // actions are listed in their own order.
    for (int action = 0; action < count; ++action)
        point.actions.push_back(setPower(10 * (action + 1)));
    m_model->assignPoints({point});
    QCOMPARE(colorOf(0), QColor("#1483dc").darker(factor));
    QStringList texts;
    for (int action = 0; action < count; ++action)
        texts << QStringLiteral("Установить мощность\n    Мощность, % = %1").arg(10 * (action + 1));
    QCOMPARE(descriptionOf(0), texts.join(QStringLiteral("\n\n")));
}

void tst_SchedulePointsListModel::unknownBlueprint()
{
    const QColor grey = QColor("#dde1e4").lighter(150);
    Model::ScheduleDayPoint point;
    point.time = QTime(0, 0);
    point.actions = {setPower(30)};
    // No blueprints written at all, then a table without this one.
    m_model->assignPoints({point});
    QCOMPARE(descriptionOf(0), QString());
    QCOMPARE(colorOf(0), grey);
    // The table is no longer empty but has a different blueprint. The result is the same as with
    // no table at all, so a failed lookup and a missing list look alike to the operator.
    m_model->setBlueprints({Model::makeModeBlueprint()});
    QCOMPARE(descriptionOf(0), QString());
    QCOMPARE(colorOf(0), grey);

    // Known and unknown in one point: the unknown one is an empty text.
    m_model->setBlueprints({Model::makeSetPowerBlueprint()});
    Model::ActionBlueprintInstance stranger = setPower(30);
    stranger.blueprint = QUuid(0x12345678, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    point.actions = {stranger, setPower(30)};
    m_model->assignPoints({point});
    // The unknown action comes first and gives an empty text, which is still joined with the usual
    // blank line. That explains the two line breaks at the start.
    QCOMPARE(descriptionOf(0), QStringLiteral("\n\nУстановить мощность\n    Мощность, % = 30"));
}

void tst_SchedulePointsListModel::entityNames()
{
    // A blueprint with a zone, a device and a power among its exposed values.
    Model::ActionBlueprint blueprint(QStringLiteral("Targets"),
                                     QUuid(0x7a000001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const QUuid node = blueprint.addNode(QStringLiteral("constant"),
                                         QUuid(0x7a000002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    // Each call exposes one value on the one node. The calls come in the order zone, power,
    // device, and the lines of the description are expected in that order.
    const auto expose = [&](const QString &name, const QString &description,
                            const Model::TypedValue &value) {
        Model::NodePropertyInstance *property = blueprint.findNodeProperty(node, name);
        property->value = value;
        property->exposed = true;
        property->globalName = name;
        property->userDescription = description;
    };
    expose(QStringLiteral("zone"), QStringLiteral("Зона"), Model::TypedValue::fromZoneUid({}));
    expose(QStringLiteral("power"), QStringLiteral("Мощность"), Model::TypedValue::fromInteger(0));
    expose(QStringLiteral("device"), QStringLiteral("Лампа"),
           Model::TypedValue::fromDeviceUid({}));
    m_model->setBlueprints({blueprint});

    Model::Zone hall;
    hall.uid = zoneUid(1);
    hall.name = QStringLiteral("Hall");
    // The zone goes through its JSON form and the communicator, the way server data arrives, so
    // the name is found by the same path as in the client.
    m_comm->publish("zones", {JsonAPI::Entity::fromVariant(JsonAPI::Zone::toVariant(hall))});
    Model::DeviceDescriptor lamp(QUrl(QStringLiteral("Lamp.qml")), deviceUid(1), zoneUid(1), 1,
                                 Model::TypedValue::fromInteger(1), QVariantMap(), QUuid());
    m_comm->publish("devices", {JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                                       lamp, JsonBackendCommunicator::clientVersion()))});
    // Confirms that the published device was taken in before its first entry is read on the next
    // line.
    QCOMPARE(m_devices->devices().size(), std::size_t(1));
    // The shown device name is taken from the devices model, so this test checks that the
    // description uses that name and leaves its wording to that model.
    const QString lampName = m_devices->devices()[0].prettyString;

    const auto action = [&](const QUuid &zone, int power, const QUuid &device) {
        return Model::ActionBlueprintInstance(
                blueprint.uid,
                {Model::ExposedPropertyValue(QStringLiteral("zone"),
                                             Model::TypedValue::fromZoneUid(zone), std::nullopt),
                 Model::ExposedPropertyValue(QStringLiteral("power"),
                                             Model::TypedValue::fromInteger(power), std::nullopt),
                 Model::ExposedPropertyValue(QStringLiteral("device"),
                                             Model::TypedValue::fromDeviceUid(device),
                                             std::nullopt)},
                {});
    };
    Model::ScheduleDayPoint known;
    known.time = QTime(0, 0);
    known.actions = {action(zoneUid(1), 50, deviceUid(1))};
    Model::ScheduleDayPoint unknown;
    unknown.time = QTime(6, 0);
    // Neither zone 2 nor device 2 has been published at this point. Zone 2 is published further
    // down, and then this same row gets a name.
    unknown.actions = {action(zoneUid(2), 50, deviceUid(2))};
    Model::ScheduleDayPoint zoneOnly;
    zoneOnly.time = QTime(12, 0);
    zoneOnly.actions = {Model::ActionBlueprintInstance(
            blueprint.uid,
            {Model::ExposedPropertyValue(QStringLiteral("zone"),
                                         Model::TypedValue::fromZoneUid(zoneUid(1)),
                                         std::nullopt)},
            {})};
    m_model->assignPoints({known, unknown, zoneOnly});

    QCOMPARE(descriptionOf(0), QStringLiteral("Targets\n    Зона = Hall\n    Мощность = 50\n"
                                              "    Лампа = %1")
                                       .arg(lampName));
    // An id that is not found gives a placeholder in place of the name. The line itself stays, so
    // the operator sees that the action has a target that no longer resolves.
    QCOMPARE(descriptionOf(1), QStringLiteral("Targets\n    Зона = <Отсутствует>\n    "
                                              "Мощность = 50\n    Лампа = <Отсутствует>"));
    // The device comes last, so the entity colour wins over the power's.
    QCOMPARE(colorOf(0), QColor("#1483dc"));
    // Values the action lacks add no line; several exposed values start from blue.
    QCOMPARE(descriptionOf(2), QStringLiteral("Targets\n    Зона = Hall"));
    QCOMPARE(colorOf(2), QColor("#1483dc"));

    // Without a devices model, zones are still named and devices are not.
    m_model->setDevicesModel(nullptr);
    // The device lines change without assigning the points again, as setDevicesModel() describes
    // the rows anew. The zone name is unaffected, since it does not come from the devices model.
    QCOMPARE(descriptionOf(0), QStringLiteral("Targets\n    Зона = Hall\n    Мощность = 50\n"
                                              "    Лампа = <Отсутствует>"));

    // A second "Hall" on another part: each is named with its part, the one of no part
    // known with the default part name.
    const Model::ShopPart east(QUuid(0x7b000001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), QStringLiteral("East"));
    Model::Zone otherHall = hall;
    otherHall.uid = zoneUid(2);
    otherHall.partUid = east.uid;
    m_comm->publish("shop_parts", {JsonAPI::Entity::fromVariant(JsonAPI::ShopPart::toVariant(east))});
    m_comm->publish("zones", {JsonAPI::Entity::fromVariant(JsonAPI::Zone::toVariant(hall)),
                              JsonAPI::Entity::fromVariant(JsonAPI::Zone::toVariant(otherHall))});
    // Rows made anew: the timeline the rows lay out keeps them as they are.
    m_model->assignPoints({});
    m_model->assignPoints({known, unknown, zoneOnly});
    // The first Hall has no part, so it gets the name of a default-made ShopPart. The expected
    // text takes it from there and does not repeat it.
    QCOMPARE(descriptionOf(2), QStringLiteral("Targets\n    Зона = Hall (%1)").arg(Model::ShopPart().name));
    // Compared by its beginning, since the power and device lines that follow are not the point
    // here. The line break at the end makes sure nothing comes after the part name.
    QVERIFY2(descriptionOf(1).startsWith(QStringLiteral("Targets\n    Зона = Hall (East)\n")),
             qPrintable(descriptionOf(1)));
}

void tst_SchedulePointsListModel::englishUnavailable()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    // Installed before the points are assigned, because the placeholder is translated while the
    // description is being made.
    QCoreApplication::installTranslator(&translator);
    Model::ActionBlueprint blueprint(QStringLiteral("Zone"),
                                     QUuid(0x7a000001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const QUuid node = blueprint.addNode(QStringLiteral("constant"), QUuid::createUuid());
    Model::NodePropertyInstance *property = blueprint.findNodeProperty(node, "zone");
    property->value = Model::TypedValue::fromZoneUid({});
    property->exposed = true;
    property->globalName = QStringLiteral("zone");
    property->userDescription = QStringLiteral("Zone");
    m_model->setBlueprints({blueprint});
    Model::ScheduleDayPoint point;
    point.time = QTime(0, 0);
    point.actions = {Model::ActionBlueprintInstance(
            blueprint.uid,
            {Model::ExposedPropertyValue(QStringLiteral("zone"),
                                         Model::TypedValue::fromZoneUid(zoneUid(9)),
                                         std::nullopt)},
            {})};
    m_model->assignPoints({point});
    // Removed before the result is read. The row still shows the English text, so the description
    // is stored when the points are assigned and not translated again on each read.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(descriptionOf(0), QStringLiteral("Zone\n    Zone = <Unavailable>"));
}

void tst_SchedulePointsListModel::clipboard()
{
    m_model->assignPoints(timeline("00:00 A, 06:30:15 B"));
    // A known text is put on the clipboard first, so that a copy from a row outside the list can
    // be seen to leave it alone and not to empty it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    m_model->copyToClipboard(5);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    m_model->copyToClipboard(1);
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    QVERIFY(text.startsWith(u'{'));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Indented, as the day clipboard writes it.
    QCOMPARE(text, QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
    const QJsonObject object = document.object();
    // QJsonObject returns its keys sorted, so this list is alphabetical and does not depend on the
    // order in which the model adds them.
    QCOMPARE(object.keys(),
             (QStringList{"actions", "hours", "meta_info", "minutes", "seconds"}));
    QCOMPARE(object.value("hours").toInt(), 6);
    QCOMPARE(object.value("minutes").toInt(), 30);
    QCOMPARE(object.value("seconds").toInt(), 15);
    QCOMPARE(object.value("meta_info").toString(),
             QStringLiteral("TarvikDured schedule point data, version 5.8.0"));
    // The actions are read back through the same conversion that paste would need, which checks
    // that the copied JSON still holds a usable action and not just text that looks right.
    QCOMPARE(Model::ActionBlueprintInstance::listFromVariant(
                     object.value("actions").toArray().toVariantList())
                     .size(),
             std::size_t(1));
    QCOMPARE(letterOf(Model::ActionBlueprintInstance::listFromVariant(
                     object.value("actions").toArray().toVariantList())),
             QStringLiteral("B"));
}

// The test class has Q_OBJECT and is declared in a .cpp file, so the generated moc code is
// included after it, where the full class is known. The name in the include must follow the name
// of the source file.
TARVIK_GUI_APP_TEST_MAIN(tst_SchedulePointsListModel)
#include "tst_schedulepointslistmodel.moc"
