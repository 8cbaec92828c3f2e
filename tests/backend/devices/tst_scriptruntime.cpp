// The services offered to script engines: timers with numeric ids, the console and the
// incubation controller.
#include "devices/devicesincubationcontroller.h"
#include "devices/jsconsole.h"
#include "devices/jstimers.h"

#include "tarviktest.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QLoggingCategory>
#include <QSignalSpy>

// Exposes the engine's notification, as a QML engine would call it.
class NotifiedIncubationController final : public DevicesIncubationController
{
public:
    using DevicesIncubationController::incubatingObjectCountChanged;
};

// One script engine serves all tests, so script globals survive from one test to the next and
// init() has to reset those the tests count with.
class tst_ScriptRuntime : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void idsCountFromZero();
    void timeoutFiresOnceAndIsForgotten();
    void clearTimeoutStopsAnInterval();
    void intervalKeepsRunningThroughScriptErrors();
    void zeroIntervalDoesNotSpin();
    void consoleWritesOnlyWhenEnabled_data();
    void consoleWritesOnlyWhenEnabled();
    void incubatedWhenNothingIsLeft();

private:
    QJSValue script(const QString &code) { return engine.evaluate(code); }

    QJSEngine engine;
    JsTimers *timers = nullptr;
};

void tst_ScriptRuntime::init()
{
    // Intervals that a test leaves running must end with their timers object, or they would go on
    // raising the call count of the next test. On the first run the pointer is null and the delete
    // does nothing.
    delete timers;
    timers = new JsTimers(&engine);
    engine.globalObject().setProperty(QStringLiteral("timers"), engine.newQObject(timers));
    // Without explicit C++ ownership the engine's garbage collector might delete the object, and
    // the delete in the next init() would free it again.
    QQmlEngine::setObjectOwnership(timers, QQmlEngine::CppOwnership);
    // Evaluating the declaration again in the same engine sets the existing global back to 0.
    script(QStringLiteral("var calls = 0; function count() { calls++; }"));
}

void tst_ScriptRuntime::idsCountFromZero()
{
    QCOMPARE(script(QStringLiteral("timers.setTimeout(count, 1000)")).toInt(), 0);
    // 42 is not callable, so the answer is -1. The refused call uses up no id: the next timer gets
    // 1, right after 0.
    QCOMPARE(script(QStringLiteral("timers.setInterval(42, 1000)")).toInt(), -1);
    QCOMPARE(script(QStringLiteral("timers.setInterval(count, 1000)")).toInt(), 1);
}

void tst_ScriptRuntime::timeoutFiresOnceAndIsForgotten()
{
    const qint64 id = script(QStringLiteral("timers.setTimeout(count, 0)")).toInt();
    QTRY_COMPARE(script(QStringLiteral("calls")).toInt(), 1);
    // Runs the event loop a little longer, so that a timeout which wrongly repeated would raise
    // the count to 2.
    QTest::qWait(20);
    QCOMPARE(script(QStringLiteral("calls")).toInt(), 1);
    timers->clearTimeout(id); // already gone: nothing happens
}

void tst_ScriptRuntime::clearTimeoutStopsAnInterval()
{
    const qint64 id = script(QStringLiteral("timers.setInterval(count, 1)")).toInt();
    QTRY_VERIFY(script(QStringLiteral("calls")).toInt() >= 2);
    // Timeouts and intervals share their ids, so either kind can be stopped here.
    timers->clearTimeout(id);
    // No events are processed between the clearing and this reading, so any later increase would
    // come from a timer that is still running.
    const int calls = script(QStringLiteral("calls")).toInt();
    QTest::qWait(30);
    QCOMPARE(script(QStringLiteral("calls")).toInt(), calls);
}

void tst_ScriptRuntime::intervalKeepsRunningThroughScriptErrors()
{
    // The count is raised before the throw, so reaching 3 shows that the interval survived at
    // least two errors.
    script(QStringLiteral("timers.setInterval(function() { calls++; throw new Error('x'); }, 1)"));
    QTRY_VERIFY(script(QStringLiteral("calls")).toInt() >= 3);
}

void tst_ScriptRuntime::zeroIntervalDoesNotSpin()
{
    // At 10 ms apart at most, 100 ms hold a dozen calls even on a fast machine; a zero
    // interval would run the script thousands of times.
    script(QStringLiteral("timers.setInterval(count, 0)"));
    QTest::qWait(100);
    const int calls = script(QStringLiteral("calls")).toInt();
    QVERIFY2(calls <= 12, qPrintable(QString::number(calls)));
    script(QStringLiteral("timers.setInterval(count, -5)"));
    QTest::qWait(100);
    // The zero interval from above is still running, so two timers add calls in this period: twice
    // 12 gives the limit of 24.
    QVERIFY(script(QStringLiteral("calls")).toInt() - calls <= 24);
}

namespace {
// At namespace scope because a Qt message handler is a plain function pointer and cannot capture a
// test's local list.
QStringList consoleLines;
void captureConsole(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category) == "scripting.actions")
        consoleLines << message;
}
} // namespace

void tst_ScriptRuntime::consoleWritesOnlyWhenEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("switched off") << false << QStringList();
    // The quotation marks belong to the expected message: the console writes a string value
    // quoted.
    QTest::addRow("switched on") << true << QStringList{QStringLiteral("\"hello\"")};
}

void tst_ScriptRuntime::consoleWritesOnlyWhenEnabled()
{
    QFETCH(bool, enabled);
    QFETCH(QStringList, lines);
    QLoggingCategory::setFilterRules(enabled ? QStringLiteral("scripting.actions.debug=true")
                                             : QStringLiteral("scripting.actions.debug=false"));
    consoleLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureConsole);
    JSConsole console;
    console.log(QJSValue(QStringLiteral("hello")));
    // Handler and filter rules are process-wide and are restored before the comparison, since a
    // failing QCOMPARE returns at once and would leave them in place for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(consoleLines, lines);
}

void tst_ScriptRuntime::incubatedWhenNothingIsLeft()
{
    NotifiedIncubationController controller;
    QSignalSpy incubated(&controller, &DevicesIncubationController::incubated);
    controller.incubatingObjectCountChanged(3);
    // Three objects are still incubating, so nothing may be announced yet; only the change to 0
    // emits the signal, and exactly once.
    QCOMPARE(incubated.size(), 0);
    controller.incubatingObjectCountChanged(0);
    QCOMPARE(incubated.size(), 1);
}

TARVIK_TEST_MAIN(tst_ScriptRuntime)
#include "tst_scriptruntime.moc"
