// The week schedules of a project document: rows added at or cut from the end on each
// update with every remaining row announced, the seven day maps of a week with the empty day
// where none is assigned or known, and rows found by uid and uids by row.
#include "modelnotifications.h"

#include "models/scheduleweekslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>

using Roles = ScheduleWeeksListModel::Roles;
using DayTable = QHash<int, QUuid>;

namespace {

// The number is added to the first 32 bits, so it can be read at the head of the text form: week 1
// is {3ee40001-...}. Days start from another base, which keeps the two kinds of uid apart.
QUuid weekUid(quint32 number)
{
    return QUuid(0x3ee40000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

QUuid dayUid(quint32 number)
{
    return QUuid(0x0d470000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The day gets a point at midnight and a weekday of number modulo 7, so day 7 carries weekday 0.
// Being filled, it cannot be mistaken for the empty day, whose lists are empty.
Model::ScheduleDay day(quint32 number)
{
    Model::ScheduleDay result;
    result.uid = dayUid(number);
    result.name = QStringLiteral("Day %1").arg(number);
    Model::ScheduleDayPoint point;
    point.time = QTime(0, 0);
    result.points = {point};
    result.daysOfWeek = {int(number % 7)};
    return result;
}

// `days` maps a weekday number, 0 to 6 for the ones shown, to the uid of a day. The default
// assigns none.
Model::ScheduleWeek week(quint32 number, const QHash<int, QUuid> &days = {})
{
    Model::ScheduleWeek result;
    result.uid = weekUid(number);
    result.name = QStringLiteral("Week %1").arg(number);
    result.days = days;
    return result;
}

// Weeks and days are filed under their own uids, so two weeks with the same uid would collapse
// into one. sharedUidGivesTheLowerRow() has to fill its document by hand for that reason.
Model::Shop shop(const QList<Model::ScheduleWeek> &weeks,
                 const QList<Model::ScheduleDay> &days = {})
{
    Model::Shop result;
    for (const Model::ScheduleWeek &item : weeks)
        result.scheduleWeeks.insert(item.uid, item);
    for (const Model::ScheduleDay &item : days)
        result.scheduleDays.insert(item.uid, item);
    return result;
}

} // namespace

class tst_ScheduleWeeksListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateRows_data();
    void updateRows();
    void roles();
    void days_data();
    void days();
    void indexForUid_data();
    void indexForUid();
    void sharedUidGivesTheLowerRow();
    void uidForIndex_data();
    void uidForIndex();

private:
    std::unique_ptr<ScheduleWeeksListModel> m_model;
    // Declared after the model it watches, so it is also destroyed before it.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Runs before each row of a data table too, so no row sees what an earlier one left in the model.
// The tester checks the model's signals and indexes during the updates and reports an
// inconsistency as a test failure.
void tst_ScheduleWeeksListModel::init()
{
    m_model = std::make_unique<ScheduleWeeksListModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_ScheduleWeeksListModel::cleanup()
{
    // The tester holds a plain pointer to the model and must go first.
    m_tester.reset();
    m_model.reset();
}

void tst_ScheduleWeeksListModel::updateRows_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // A line gives the kind, the first row and the number of rows. In a change line the brackets
    // list the roles, and an empty list means that any role may have changed.
    QTest::addColumn<QStringList>("notifications");

    // The change line covers the rows just inserted as well: it spans 0 to the new count and not
    // only the rows that were there before.
    QTest::addRow("first weeks") << 0 << 2 << QStringList{"insert 0 2", "change 0 2 []"};
    QTest::addRow("more weeks") << 1 << 3 << QStringList{"insert 1 2", "change 0 3 []"};
    // One row exists, so two are added behind it, at row 1. The change then spans the three rows.
    QTest::addRow("fewer weeks") << 3 << 1 << QStringList{"remove 1 2", "change 0 1 []"};
    // With no row left there is no change line, since a change needs at least one row to name.
    QTest::addRow("no weeks left") << 3 << 0 << QStringList{"remove 0 3"};
    QTest::addRow("as many weeks") << 2 << 2 << QStringList{"change 0 2 []"};
    // Going from none to none sends nothing at all.
    QTest::addRow("none, again") << 0 << 0 << QStringList();
}

void tst_ScheduleWeeksListModel::updateRows()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QStringList, notifications);

    QList<Model::ScheduleWeek> weeks;
    for (int number = 0; number < before; ++number)
        weeks << week(quint32(number));
    m_model->update(shop(weeks));
    QCOMPARE(m_model->rowCount(), before);

    // Other weeks than before: rows carry no identity, they are only rewritten.
    weeks.clear();
    for (int number = 0; number < after; ++number)
        weeks << week(quint32(100 + number));
    // Attached after the first update, so its lines hold only what the second one announces.
    ModelNotifications lines(m_model.get());
    m_model->update(shop(weeks));
    QCOMPARE(lines.lines, notifications);
    QCOMPARE(m_model->rowCount(), after);
    QStringList names;
    for (int row = 0; row < after; ++row)
        names << m_model->data(m_model->index(row, 0), Roles::NameRole).toString();
    // The rows follow the order of the document's table, which is not the order the weeks were put
    // in. Both sides are therefore compared sorted. The numbers have three digits, so sorting as
    // text keeps them in numeric order.
    names.sort();
    QStringList expected;
    for (int number = 0; number < after; ++number)
        expected << QStringLiteral("Week %1").arg(100 + number);
    QCOMPARE(names, expected);
}

void tst_ScheduleWeeksListModel::roles()
{
    m_model->update(shop({week(1)}));
    const QModelIndex row = m_model->index(0, 0);
    QCOMPARE(m_model->data(row, Roles::NameRole).toString(), QStringLiteral("Week 1"));
    QCOMPARE(m_model->data(row, Roles::UidRole).toString(),
             QStringLiteral("{3ee40001-0000-0000-0000-000000000000}"));
    // The week assigns no day, and the role still gives seven entries: a delegate can count on one
    // per weekday.
    QCOMPARE(m_model->data(row, Roles::DaysRole).toList().size(), 7);
    // A role the model does not define and a row past the end both give an invalid variant.
    QVERIFY(!m_model->data(row, Qt::DisplayRole).isValid());
    QVERIFY(!m_model->data(m_model->index(1, 0), Roles::NameRole).isValid());
    // 33 is Qt::ItemIsSelectable (1) and Qt::ItemIsEnabled (32) together.
    QCOMPARE(int(m_model->flags(row)), 33);
    // The roles start at Qt::UserRole + 1, which is 257. QML delegates use the names, so a changed
    // name would break them without a compile error.
    QCOMPARE(m_model->roleNames(),
             (QHash<int, QByteArray>{{257, "days"}, {258, "name"}, {259, "uid"}}));
}

void tst_ScheduleWeeksListModel::days_data()
{
    QTest::addColumn<DayTable>("assigned");
    QTest::addColumn<QList<int>>("shown"); // day number per weekday, -1 the empty day

    QTest::addRow("one day a weekday") << QHash<int, QUuid>{{0, dayUid(1)}, {1, dayUid(2)},
                                                           {2, dayUid(3)}, {3, dayUid(4)},
                                                           {4, dayUid(5)}, {5, dayUid(6)},
                                                           {6, dayUid(7)}}
                                       << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // Weekday 3 has no key, so position 3 shows the empty day. The days after it keep their places
    // and do not move up.
    QTest::addRow("no day for number 3") << QHash<int, QUuid>{{0, dayUid(1)}, {1, dayUid(1)},
                                                             {2, dayUid(1)}, {4, dayUid(1)},
                                                             {5, dayUid(1)}, {6, dayUid(1)}}
                                         << QList<int>{1, 1, 1, -1, 1, 1, 1};
    // Weekday 3 is assigned, but day 99 is not among days 1 to 7 that the document knows, so it
    // shows the same empty day as an unassigned weekday.
    QTest::addRow("a day the document lacks")
            << QHash<int, QUuid>{{0, dayUid(1)}, {3, dayUid(99)}}
            << QList<int>{1, -1, -1, -1, -1, -1, -1};
    // Only the keys 0 to 6 are looked up. -1 and 7 are just outside at either end and are passed
    // over, while 6 is the last one shown.
    QTest::addRow("numbers outside the week are not shown")
            << QHash<int, QUuid>{{-1, dayUid(1)}, {7, dayUid(2)}, {6, dayUid(3)}}
            << QList<int>{-1, -1, -1, -1, -1, -1, 3};
    QTest::addRow("no days") << QHash<int, QUuid>() << QList<int>{-1, -1, -1, -1, -1, -1, -1};
}

void tst_ScheduleWeeksListModel::days()
{
    // The alias is needed because the preprocessor would split QHash<int, QUuid> at its comma and
    // hand the macro three arguments.
    QFETCH(DayTable, assigned);
    QFETCH(QList<int>, shown);

    QList<Model::ScheduleDay> known;
    for (quint32 number = 1; number <= 7; ++number)
        known << day(number);
    m_model->update(shop({week(1, assigned)}, known));
    const QVariantList days = m_model->data(m_model->index(0, 0), Roles::DaysRole).toList();
    QCOMPARE(days.size(), 7);
    for (int weekday = 0; weekday < 7; ++weekday) {
        const QVariantMap map = days[weekday].toMap();
        if (shown[weekday] < 0) {
            // The uid is what proves that the empty day is a real map: an absent key would read as
            // an empty string here, not as the text of the null uid.
            QCOMPARE(map.value("uid").toString(),
                     QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
            QCOMPARE(map.value("name").toString(), QString());
            QCOMPARE(map.value("points").toList(), QVariantList());
            QCOMPARE(map.value("daysOfWeek").toList(), QVariantList());
            QCOMPARE(map.value("zones").toList(), QVariantList());
        } else {
            // A known day is shown in the same variant form that ScheduleDay::toVariant() gives,
            // compared as a whole map.
            QCOMPARE(map, Model::ScheduleDay::toVariant(day(quint32(shown[weekday]))).toMap());
        }
    }
}

void tst_ScheduleWeeksListModel::indexForUid_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("row");

    QTest::addRow("null string") << 3 << QString() << -1;
    QTest::addRow("no such week") << 3 << weekUid(9).toString() << -1;
    QTest::addRow("empty model") << 0 << weekUid(0).toString() << -1;
    // A text that does not parse as a uid finds nothing, as a well-formed uid of another week
    // does.
    QTest::addRow("not a uid") << 3 << QStringLiteral("week") << -1;
    // "WEEK" and "BARE" stand in for uids that are known only once the rows exist. The test
    // replaces them after the update, with the uid of row 2 and of row 1.
    QTest::addRow("found") << 3 << QStringLiteral("WEEK") << 2; // the third row's uid, below
    QTest::addRow("without braces") << 3 << QStringLiteral("BARE") << 1;
}

void tst_ScheduleWeeksListModel::indexForUid()
{
    QFETCH(int, rows);
    QFETCH(QString, uid);
    QFETCH(int, row);

    QList<Model::ScheduleWeek> weeks;
    for (int number = 0; number < rows; ++number)
        weeks << week(quint32(number));
    m_model->update(shop(weeks));
    // The table's order is the rows' order; address rows by what they hold.
    if (uid == QLatin1String("WEEK"))
        uid = m_model->uidForIndex(2);
    else if (uid == QLatin1String("BARE"))
        uid = QUuid::fromString(m_model->uidForIndex(1)).toString(QUuid::WithoutBraces);
    // A uid without braces finds its row although uidForIndex() gives it with braces, so the
    // lookup does not depend on that part of the spelling.
    QCOMPARE(m_model->indexForUid(uid), row);
}

void tst_ScheduleWeeksListModel::sharedUidGivesTheLowerRow()
{
    // A document may file two weeks carrying the same uid under different keys.
    Model::Shop document;
    Model::ScheduleWeek first = week(1);
    Model::ScheduleWeek second = week(1);
    second.name = QStringLiteral("Copy");
    document.scheduleWeeks.insert(weekUid(1), first);
    document.scheduleWeeks.insert(weekUid(2), second);
    // A third week with a uid of its own, so the two copies may stand next to each other or apart,
    // depending on the order of the table.
    document.scheduleWeeks.insert(weekUid(3), week(3));
    m_model->update(document);
    QCOMPARE(m_model->rowCount(), 3);
    const QString uid = weekUid(1).toString(QUuid::WithBraces);
    int lower = -1;
    // The loop finds the first of the two rows through uidForIndex(), independently of the lookup
    // under test. If the copies were at rows 0 and 2, it would stop at 0, and indexForUid() would
    // have to answer 0.
    for (int row = 0; row < 3 && lower < 0; ++row) {
        if (m_model->uidForIndex(row) == uid)
            lower = row;
    }
    QVERIFY(lower >= 0);
    QCOMPARE(m_model->indexForUid(uid), lower);
}

void tst_ScheduleWeeksListModel::uidForIndex_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("found");
    QTest::addRow("before the first") << -1 << false;
    QTest::addRow("first") << 0 << true;
    QTest::addRow("last") << 1 << true;
    // Two weeks are loaded, so row 2 is the first one past the end.
    QTest::addRow("the row count") << 2 << false;
}

void tst_ScheduleWeeksListModel::uidForIndex()
{
    QFETCH(int, row);
    QFETCH(bool, found);
    m_model->update(shop({week(1), week(2)}));
    const QString uid = m_model->uidForIndex(row);
    if (!found) {
        // Out of range gives a null string, which is stricter than an empty one.
        QVERIFY(uid.isNull());
        return;
    }
    QCOMPARE(uid, m_model->data(m_model->index(row, 0), Roles::UidRole).toString());
    // Which of the two weeks comes first is up to the table, so either uid is accepted.
    QVERIFY(uid == weekUid(1).toString(QUuid::WithBraces)
            || uid == weekUid(2).toString(QUuid::WithBraces));
}

TARVIK_TEST_MAIN(tst_ScheduleWeeksListModel)
#include "tst_scheduleweekslistmodel.moc"
