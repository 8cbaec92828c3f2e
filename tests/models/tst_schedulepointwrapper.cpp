// The schedule point object: its clamped time fields and their signals, the actions in the
// client's variant form, the factory, and the type as QML creates it.
#include "conversion/standardblueprints.h"
#include "models/schedulepointwrapper.h"

#include "tarviktest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

namespace {

// The uids, value and key are fixed, so two calls with the same time build equal points. actions()
// relies on that when it compares the wrapper's list with one from a second call.
Model::ScheduleDayPoint pointAt(const QTime &time)
{
    Model::ScheduleDayPoint point;
    point.time = time;
    point.actions.emplace_back(
            Model::standardBlueprintUid2(),
            std::vector<Model::ExposedPropertyValue>{Model::ExposedPropertyValue(
                    QStringLiteral("power"), Model::TypedValue::fromInteger(40), std::nullopt)},
            QSet<QUuid>{QUuid(0x20e00001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)});
    return point;
}

} // namespace

// Each slot builds its own wrapper, so there is no init() or cleanup() and the slots do not depend
// on their order. A slot ending in _data fills the table for the slot of the same name, which then
// runs once per row.
class tst_SchedulePointWrapper : public QObject
{
    Q_OBJECT

private slots:
    void constructed();
    void clamp_data();
    void clamp();
    void nullTime_data();
    void nullTime();
    void actions();
    void fromPoint();
    void createdInQml();
};

void tst_SchedulePointWrapper::constructed()
{
    SchedulePointWrapper wrapper;
    // A wrapper made without a point holds a null time, and QTime answers -1 for the fields of a
    // null time. So -1 means "no time", while midnight would read 0.
    QCOMPARE(wrapper.hours(), -1);
    QCOMPARE(wrapper.minutes(), -1);
    QCOMPARE(wrapper.seconds(), -1);
    QCOMPARE(wrapper.duration(), 0);
    QCOMPARE(wrapper.actions(), QVariantList());
}

// A row names one field, the value written to it and the whole time expected afterwards, so a
// write that disturbed one of the two other fields would show as well.
void tst_SchedulePointWrapper::clamp_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QTime>("time");
    // False only where the value written is the one the point already holds.
    QTest::addColumn<bool>("emitted");

    // From 10:20:30.
    QTest::addRow("hours 25") << QByteArray("hours") << 25 << QTime(23, 20, 30) << true;
    // 24 is the first hour out of range and lands on 23 just as 25 does. 23 in the next row is the
    // largest value that passes unaltered.
    QTest::addRow("hours 24") << QByteArray("hours") << 24 << QTime(23, 20, 30) << true;
    QTest::addRow("hours 23") << QByteArray("hours") << 23 << QTime(23, 20, 30) << true;
    // Values below the range stop at 0. A stored -1 would make the time invalid, here it becomes
    // 00:20:30.
    QTest::addRow("hours -1") << QByteArray("hours") << -1 << QTime(0, 20, 30) << true;
    QTest::addRow("hours 10, unchanged") << QByteArray("hours") << 10 << QTime(10, 20, 30) << false;
    QTest::addRow("minutes 60") << QByteArray("minutes") << 60 << QTime(10, 59, 30) << true;
    QTest::addRow("minutes 59") << QByteArray("minutes") << 59 << QTime(10, 59, 30) << true;
    QTest::addRow("minutes -5") << QByteArray("minutes") << -5 << QTime(10, 0, 30) << true;
    QTest::addRow("minutes 20, unchanged")
            << QByteArray("minutes") << 20 << QTime(10, 20, 30) << false;
    // The bound is the field's own: 61 seconds end as 59 and carry nothing into the minutes, which
    // stay at 20.
    QTest::addRow("seconds 61") << QByteArray("seconds") << 61 << QTime(10, 20, 59) << true;
    QTest::addRow("seconds 0") << QByteArray("seconds") << 0 << QTime(10, 20, 0) << true;
    QTest::addRow("seconds -100") << QByteArray("seconds") << -100 << QTime(10, 20, 0) << true;
    QTest::addRow("seconds 30, unchanged")
            << QByteArray("seconds") << 30 << QTime(10, 20, 30) << false;
}

void tst_SchedulePointWrapper::clamp()
{
    QFETCH(QByteArray, field);
    QFETCH(int, value);
    QFETCH(QTime, time);
    QFETCH(bool, emitted);

    // fromPoint() hands out an object without a parent, so the caller has to own it.
    std::unique_ptr<SchedulePointWrapper> wrapper(
            SchedulePointWrapper::fromPoint(pointAt(QTime(10, 20, 30)), 60));
    QSignalSpy hours(wrapper.get(), &SchedulePointWrapper::hoursChanged);
    QSignalSpy minutes(wrapper.get(), &SchedulePointWrapper::minutesChanged);
    QSignalSpy seconds(wrapper.get(), &SchedulePointWrapper::secondsChanged);
    // The write goes through the property system, which lets one body serve the three fields.
    // setProperty() answers true only for a declared property, so a mistyped field name fails
    // here.
    QVERIFY(wrapper->setProperty(field.constData(), value));
    QCOMPARE(wrapper->time(), time);
    // The comparison binds tighter than the conditional: only the spy of the written field may
    // have counted. For "hours 25" the three sizes are 1, 0 and 0.
    QCOMPARE(hours.size(), field == "hours" && emitted ? 1 : 0);
    QCOMPARE(minutes.size(), field == "minutes" && emitted ? 1 : 0);
    QCOMPARE(seconds.size(), field == "seconds" && emitted ? 1 : 0);

    // The same value again emits nothing.
    QVERIFY(wrapper->setProperty(field.constData(), value));
    // A write is compared after clamping. The second 25 becomes 23 again, which is the hour now
    // held, so the total stays at the one emission of the first write.
    QCOMPARE(hours.size() + minutes.size() + seconds.size(), emitted ? 1 : 0);
}

void tst_SchedulePointWrapper::nullTime_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addRow("hours") << QByteArray("hours");
    QTest::addRow("minutes") << QByteArray("minutes");
    QTest::addRow("seconds") << QByteArray("seconds");
}

void tst_SchedulePointWrapper::nullTime()
{
    QFETCH(QByteArray, field);

    SchedulePointWrapper wrapper;
    // The 2 is the code that the SIGNAL() macro puts before a signature. It lets the spy find a
    // signal by text, here for example "2hoursChanged()".
    const QByteArray signal = "2" + field + "Changed()";
    QSignalSpy changed(&wrapper, signal.constData());
    QVERIFY(wrapper.setProperty(field.constData(), 5));
    // The two other fields read -1, which is no time of day: the time stays null.
    QVERIFY(wrapper.time().isNull());
    QCOMPARE(wrapper.property(field.constData()).toInt(), -1);
    // The signal is emitted although the field reads -1 before and after. A listener must
    // therefore read the property again and not take the signal as proof of a new value.
    QCOMPARE(changed.size(), 1);
}

void tst_SchedulePointWrapper::actions()
{
    std::unique_ptr<SchedulePointWrapper> wrapper(
            SchedulePointWrapper::fromPoint(pointAt(QTime(6, 0)), 10));
    QSignalSpy changed(wrapper.get(), &SchedulePointWrapper::actionsChanged);
    const QVariantList read = wrapper->actions();
    // The expected list comes from a second point built separately, so it shares nothing with the
    // wrapper under test.
    QCOMPARE(read, Model::ActionBlueprintInstance::listToVariant(pointAt(QTime(6, 0)).actions)
                           .toList());
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].toMap().value("blueprint").toString(),
             QStringLiteral("{00000d9a-0002-0000-0000-000000000002}"));

    // The same list again is still a write.
    wrapper->setActions(read);
    // This differs from the time fields, where an unchanged value stays silent: setActions()
    // announces the write without regard to what was held.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(wrapper->actions(), read);

    wrapper->setActions({});
    // Clearing the list is a write like the one before, so the count goes from 1 to 2.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(wrapper->actions(), QVariantList());
}

void tst_SchedulePointWrapper::fromPoint()
{
    std::unique_ptr<SchedulePointWrapper> wrapper(
            SchedulePointWrapper::fromPoint(pointAt(QTime(6, 0, 0)), 3600));
    // Without a parent nothing else deletes the wrapper, which is why the tests keep it in a
    // unique_ptr.
    QVERIFY(!wrapper->parent());
    QCOMPARE(wrapper->hours(), 6);
    QCOMPARE(wrapper->minutes(), 0);
    QCOMPARE(wrapper->seconds(), 0);
    // The duration is the second argument of fromPoint() and not a part of the point.
    QCOMPARE(wrapper->duration(), 3600);

    // Milliseconds come along unchanged; a field written drops them.
    std::unique_ptr<SchedulePointWrapper> precise(
            SchedulePointWrapper::fromPoint(pointAt(QTime(6, 0, 0, 250)), 1));
    QCOMPARE(precise->time(), QTime(6, 0, 0, 250));
    precise->setMinutes(1);
    // The write rebuilds the time from hour, minute and second: 06:00:00.250 becomes 06:01:00.000.
    // With the 250 ms kept this comparison would fail.
    QCOMPARE(precise->time(), QTime(6, 1, 0));
}

void tst_SchedulePointWrapper::createdInQml()
{
    // The type has to be registered before setData(), which resolves the import. Otherwise
    // create() would return null with the reason in errorString().
    SchedulePointWrapper::registerQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import SchedulePoint 1.0\nSchedulePoint { hours: 30 }", QUrl());
    // create() leaves the object to the caller. Declared after the engine, the pointer is
    // destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *point = qobject_cast<SchedulePointWrapper *>(object.get());
    QVERIFY(point);
    // Written on a null time: the time stays null.
    QCOMPARE(point->hours(), -1);
    QCOMPARE(object->property("duration").toInt(), 0);
    // setProperty() answers false, so the duration cannot be written through the property as the
    // time fields can.
    QVERIFY(!object->setProperty("duration", 5));
}

TARVIK_TEST_MAIN(tst_SchedulePointWrapper)
#include "tst_schedulepointwrapper.moc"
