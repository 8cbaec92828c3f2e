// The console model: the 1000-entry bound, log lines from the shell's signal, evaluation
// in a scope object's QML context, and an evaluation error coming back as a warning entry.
#include "qmlhelpers/applicationjsconsole.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the shell's message handler: every log line reaches the console later,
// through a queued call, never inside the logging call.
QPointer<ApplicationJsConsole> routedConsole;
// What qInstallMessageHandler returned. It is called for each line, so output and QtTest's own
// matching go on, and it is put back at the end.
QtMessageHandler previousHandler = nullptr;

// Installed for the whole run, but it feeds a console only while routedConsole is set, which
// evalSyntaxError alone does. In the other cases log lines just pass through.
void routeToConsole(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (routedConsole) {
        // Q_ARG copies the text into the queued call, so it may outlive the logging call. The
        // method is found by name and argument types at run time: renaming onLogMessage or
        // changing its parameters would still compile here.
        QMetaObject::invokeMethod(routedConsole.data(), "onLogMessage", Qt::QueuedConnection,
                                  Q_ARG(int, int(type)), Q_ARG(QString, text));
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

// Each case makes its own console on the stack, so rows do not carry over. The consoles share one
// engine, which as a member outlives them all.
class TestApplicationJsConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void boundedAtOneThousand();
    void logMessageTypes_data();
    void logMessageTypes();
    void evalBeforeScope();
    void evalInScope();
    void evalSyntaxError();
    void sameScopeKeepsExpression();
    void escapeHtml();
    void dataBounds();

private:
    QQmlEngine engine;
};

void TestApplicationJsConsole::initTestCase()
{
    // Keeps the earlier handler for forwarding and for cleanupTestCase.
    previousHandler = qInstallMessageHandler(routeToConsole);
    // The engine's own copy of an evaluation error would come as a second warning; only the
    // console's is under test.
    engine.setOutputWarningsToStandardError(false);
}

void TestApplicationJsConsole::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void TestApplicationJsConsole::boundedAtOneThousand()
{
    ApplicationJsConsole console(&engine);
    // Checks the model's signals and indexes at each change and reports a breach as a test
    // failure, which covers the moment when a row is added and another dropped.
    QAbstractItemModelTester tester(&console,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 1000; ++i)
        console.log(u"user"_s, QString::number(i));
    // Entries "0" to "999" fill the model exactly to its bound, and nothing has been dropped yet.
    QCOMPARE(console.rowCount(), 1000);
    // Connected only after the fill, so the list holds nothing but the changes made by the entry
    // over the bound.
    QStringList changes;
    connect(&console, &QAbstractItemModel::rowsInserted, this,
            [&changes](const QModelIndex &, int first, int) {
                changes << u"inserted %1"_s.arg(first);
            });
    connect(&console, &QAbstractItemModel::rowsRemoved, this,
            [&changes](const QModelIndex &, int first, int) {
                changes << u"removed %1"_s.arg(first);
            });
    console.log(u"user"_s, u"1000"_s);
    // The new row goes in at 1000 before row 0 goes out, so a view briefly sees 1001 rows.
    // Removing first would give "removed 0", "inserted 999".
    QCOMPARE(changes, QStringList({u"inserted 1000"_s, u"removed 0"_s}));
    QCOMPARE(console.rowCount(), 1000);
    // "0" is gone, so the rows now run from "1" to "1000".
    QCOMPARE(console.data(console.index(0), ApplicationJsConsole::EntryRole), QVariant(u"1"_s));
    QCOMPARE(console.data(console.index(999), ApplicationJsConsole::EntryRole),
             QVariant(u"1000"_s));
}

// The numbers are the values of QtMsgType, in which info comes after fatal, so the order is not
// one of severity. Numbers outside 0 to 4 still make an entry, with an empty type name.
void TestApplicationJsConsole::logMessageTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addRow("debug") << 0 << u"debug"_s;
    QTest::addRow("warning") << 1 << u"warning"_s;
    QTest::addRow("critical") << 2 << u"critical"_s;
    QTest::addRow("fatal") << 3 << u"fatal"_s;
    QTest::addRow("info") << 4 << u"info"_s;
    QTest::addRow("unknown") << 5 << QString();
    QTest::addRow("negative") << -1 << QString();
}

void TestApplicationJsConsole::logMessageTypes()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    ApplicationJsConsole console(&engine);
    // Taken before the call and compared with >= below, because both times may fall in the same
    // millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    // The markup is stored as it came. Escaping is a separate step, through escapeHtml.
    console.onLogMessage(type, u"<b>raw</b>"_s);
    QCOMPARE(console.rowCount(), 1);
    const QModelIndex index = console.index(0);
    QCOMPARE(console.data(index, ApplicationJsConsole::TypeRole).toString(), name);
    QCOMPARE(console.data(index, ApplicationJsConsole::EntryRole), QVariant(u"<b>raw</b>"_s));
    QVERIFY(console.data(index, ApplicationJsConsole::TimestampRole).toDateTime() >= before);
}

void TestApplicationJsConsole::evalBeforeScope()
{
    ApplicationJsConsole console(&engine);
    // Until setScope has been called, eval gives an invalid value and adds no entry, not even a
    // warning. That differs from a scope set to null, which evalInScope shows still evaluating.
    QVERIFY(!console.eval(u"1+1"_s).isValid());
    QCoreApplication::processEvents();
    QCOMPARE(console.rowCount(), 0);
}

void TestApplicationJsConsole::evalInScope()
{
    ApplicationJsConsole console(&engine);
    QQmlComponent component(&engine);
    // The id and the property are reached in two ways below: "answer" unqualified, as a property
    // of the scope object, and "window" by its id in the component's context.
    component.setData("import QtQml\nQtObject { id: window; property int answer: 41 }", QUrl());
    // create() hands the object to the caller. Declared after the console and the component, it is
    // destroyed before both.
    std::unique_ptr<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    QSignalSpy scopeChanged(&console, &ApplicationJsConsole::scopeChanged);
    console.setScope(window.get());
    QCOMPARE(scopeChanged.size(), 1);
    QCOMPARE(console.eval(u"1+1"_s).toInt(), 2);
    QCOMPARE(console.eval(u"answer + 1"_s).toInt(), 42);
    // The value of an assignment is the value assigned, 7. The next line checks that the object
    // itself was written, not a copy.
    QCOMPARE(console.eval(u"window.answer = 7"_s).toInt(), 7);
    QCOMPARE(window->property("answer").toInt(), 7);
    // A scope without a QML context evaluates in the engine's root context.
    QObject plain;
    console.setScope(&plain);
    QCOMPARE(console.eval(u"'a' + 'b'"_s).toString(), u"ab"_s);
    // Null after an earlier scope: evaluation still works and gives 9.
    console.setScope(nullptr);
    QCOMPARE(console.eval(u"3*3"_s).toInt(), 9);
}

void TestApplicationJsConsole::evalSyntaxError()
{
    ApplicationJsConsole console(&engine);
    routedConsole = &console;
    QObject plain;
    console.setScope(&plain);
    // Matches the warning in QtTest's handler and fails the case if none comes. It does not keep
    // the line from the console, since routeToConsole queues it before forwarding.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"SyntaxError|Expected"_s));
    const QVariant result = console.eval(u"1 +* 2"_s);
    QVERIFY(!result.isValid());
    // The warning comes back as an entry on a later pass of the event loop (other log lines
    // of the engine may come with it).
    QCOMPARE(console.rowCount(), 0);
    // Picks the warnings only, so other lines from the engine do not disturb the counts.
    auto warnings = [&console] {
        QStringList texts;
        for (int row = 0; row < console.rowCount(); ++row) {
            const QModelIndex index = console.index(row);
            if (console.data(index, ApplicationJsConsole::TypeRole) == u"warning"_s)
                texts << console.data(index, ApplicationJsConsole::EntryRole).toString();
        }
        return texts;
    };
    QTRY_VERIFY(!warnings().isEmpty());
    // Leaves time for a second copy of the same error to show up before the count is checked.
    QTest::qWait(20);
    QVERIFY2(warnings().size() == 1, qPrintable(warnings().join(u'|')));
    QVERIFY2(warnings().constFirst().contains(u"SyntaxError"_s), qPrintable(warnings().join(u'|')));
    // The error was cleared: the next evaluation starts clean and warns of nothing.
    QCOMPARE(console.eval(u"1+1"_s).toInt(), 2);
    QTest::qWait(20);
    // Still one: the first warning stays in the model and the good evaluation added none.
    QCOMPARE(warnings().size(), 1);
    // If a check above fails, the function returns before this line; the QPointer then becomes
    // null when the console is destroyed.
    routedConsole = nullptr;
}

void TestApplicationJsConsole::sameScopeKeepsExpression()
{
    ApplicationJsConsole console(&engine);
    QObject plain;
    console.setScope(&plain);
    // Created after the first setScope, so it would see only a signal from the repeated call.
    QSignalSpy scopeChanged(&console, &ApplicationJsConsole::scopeChanged);
    console.setScope(&plain);
    QCOMPARE(scopeChanged.size(), 0);
    QCOMPARE(console.scope(), &plain);
}

void TestApplicationJsConsole::escapeHtml()
{
    ApplicationJsConsole console(&engine);
    // The four characters &, <, > and the double quote are replaced, while the apostrophe and é
    // stay as they are.
    QCOMPARE(console.escapeHtml(u"a < b & \"c\" > d'é"_s),
             u"a &lt; b &amp; &quot;c&quot; &gt; d'é"_s);
}

void TestApplicationJsConsole::dataBounds()
{
    ApplicationJsConsole console(&engine);
    console.log(u"result"_s, u"2"_s);
    // The roles end at UserRole + 3, the timestamp, so this is the first number past them.
    QVERIFY(!console.data(console.index(0), Qt::UserRole + 4).isValid());
    // With one entry there is no row 1: index() gives an invalid index and data() has to answer it
    // with an invalid value.
    QVERIFY(!console.data(console.index(1), ApplicationJsConsole::EntryRole).isValid());
    QCOMPARE(console.flags(console.index(0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(console.flags(QModelIndex()), Qt::NoItemFlags);
    // The role is written as a number on purpose: it ties "timestamp" to that number, so
    // reordering the roles shows up here.
    QCOMPARE(console.roleNames().value(Qt::UserRole + 3), QByteArray("timestamp"));
}

QTEST_MAIN(TestApplicationJsConsole)
#include "tst_applicationjsconsole.moc"
