/*
 * Builds small graphs around the debug node and the journal node, runs them and checks what they
 * leave behind. Each test turns a NodeGraph into a CountingInstance through instantiate(), feeds
 * values in as instance variables and calls execute(). Debug lines are caught by a message handler
 * that appends to one shared list, so a capture has to exist before the run whose output is
 * compared. Journal entries go to a real SystemLogDatabase, which the host hands out only while a
 * test has set its pointer.
 */
#include "actions/actioninstancehost.h"

#include "../devices/devicetestsupport.h"
#include "nodegraph.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <memory>

using Model::TypedValue;

namespace {

// The actions controller as instances see it: no devices, only the journal.
class JournalHost final : public ActionInstanceHost
{
public:
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &) const override
    {
        return {};
    }
    Model::ActionBlueprint blueprint(const QUuid &) const override { return {}; }
    ActionsDevicePropertyQueue *propertyQueue() override { return nullptr; }
    SystemLogDatabase *systemLog() const override { return journal; }

    // Borrowed, not owned: the journal test points it at a local database and sets it back to null
    // before that database goes away.
    SystemLogDatabase *journal = nullptr;
};

// Qt takes a plain function as message handler, which cannot carry state of its own, so the caught
// lines land in this file-wide list.
QStringList capturedMessages;

// Debug lines of the default category only: the engine logs in a category of its own.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A null category counts as the default one. Messages that fail this test are dropped, not
    // passed on to the previous handler.
    if (type == QtDebugMsg && (!context.category || qstrcmp(context.category, "default") == 0))
        capturedMessages << message;
}

// Collects the debug messages written while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        // Each capture starts from an empty list. The handler found here is put back by the
        // destructor, so nested captures would have to end in the reverse order of their start.
        capturedMessages.clear();
        previous = qInstallMessageHandler(captureMessage);
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

} // namespace

// The debug node's log lines and pass-through, and the journal node's entries.
class TestActionDebugNodes : public QObject
{
    Q_OBJECT

private:
    JournalHost host;

    // Passes no devices controller and no zones. The instance keeps using the host, a member of
    // the test object, and so has to stay a local of the test function.
    std::unique_ptr<CountingInstance> instantiate(const NodeGraph &graph)
    {
        return std::make_unique<CountingInstance>(graph.blueprint, &host, nullptr, QSet<QUuid>(),
                                                  ActionInstance::Automatic,
                                                  std::vector<Model::ExposedPropertyValue>());
    }

private slots:
    // The expected line is the comment, one space and the value, so an empty comment still leaves
    // the space in " 5". With fullType the value is printed as indented JSON that names its type
    // and ends in a line break.
    void debugNodeLogsAndPassesOn_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("fullType");
        QTest::addColumn<TypedValue>("value");
        QTest::addColumn<QString>("message");
        QTest::addRow("integer") << "lux" << false << TypedValue::fromInteger(5) << "lux 5";
        QTest::addRow("no comment") << "" << false << TypedValue::fromInteger(5) << " 5";
        QTest::addRow("bool") << "on" << false << TypedValue::fromBool(true) << "on True";
        QTest::addRow("string unquoted")
                << "name" << false << TypedValue::fromString(QStringLiteral("a \"b\""))
                << "name a \"b\"";
        QTest::addRow("list") << "l" << false
                              << TypedValue::fromList({TypedValue::fromInteger(1),
                                                       TypedValue::fromDouble(2.5)})
                              << "l [1, 2.5]";
        QTest::addRow("full type")
                << "t" << true << TypedValue::fromInteger(5)
                << "t {\n    \"type\": \"integer\",\n    \"value\": 5\n}\n";
    }

    // Chains a source, the debug node and a sink. The value enters through the variable "value"
    // and leaves through the variable the sink is named after, so one run shows both the log line
    // and the passed-on value.
    void debugNodeLogsAndPassesOn()
    {
        QFETCH(QString, comment);
        QFETCH(bool, fullType);
        QFETCH(TypedValue, value);
        QFETCH(QString, message);
        NodeGraph graph;
        const QUuid source = graph.source(QStringLiteral("value"));
        const QUuid debug = graph.add(QStringLiteral("debug"),
                                      {{QStringLiteral("comment"), TypedValue::fromString(comment)},
                                       {QStringLiteral("fullType"), TypedValue::fromBool(fullType)}});
        graph.link(source, QStringLiteral("output"), debug, QStringLiteral("input"));
        const QUuid sink = graph.sink(debug, QStringLiteral("output"));
        auto instance = instantiate(graph);
        instance->setVariable(QStringLiteral("value"), value);

        // Started after the instance is built, so that debug lines from the build do not enter the
        // comparison.
        MessageCapture capture;
        instance->execute();
        QCOMPARE(capturedMessages, QStringList{message});
        // The downstream node receives exactly the value.
        const QString stored
                = graph.node(*instance, sink)->property(QStringLiteral("name")).value().toString();
        QCOMPARE(instance->variable(stored), value);
        // Checks the type by itself, without relying on how values of different types compare.
        QCOMPARE(instance->variable(stored).type, value.type);
    }

    void debugNodeWithoutInputWritesNothing()
    {
        NodeGraph graph;
        const QUuid debug = graph.add(QStringLiteral("debug"));
        auto instance = instantiate(graph);
        MessageCapture capture;
        instance->execute();
        instance->execute();
        QVERIFY(capturedMessages.isEmpty());
        QVERIFY(graph.node(*instance, debug)->findOutput(QStringLiteral("output"))->value().isVoid());
    }

    // A void text leaves the node's input unlinked; that row expects no entry from either of its
    // two runs.
    void journalNodeWritesOneEntryPerRun_data()
    {
        QTest::addColumn<TypedValue>("text");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("entry"); // empty: no entry
        QTest::addRow("string") << TypedValue::fromString(QStringLiteral("Lights on")) << 3
                                << "Lights on";
        QTest::addRow("integer") << TypedValue::fromInteger(7) << 1 << "7";
        QTest::addRow("unlinked") << TypedValue() << 2 << "";
    }

    // The text stays the same between runs and each run is still expected to write: three runs of
    // "Lights on" give three equal entries.
    void journalNodeWritesOneEntryPerRun()
    {
        QFETCH(TypedValue, text);
        QFETCH(int, runs);
        QFETCH(QString, entry);
        QTemporaryDir folder;
        SourceTextTranslator translator;
        // Without a pool the entries are written at once.
        SystemLogDatabase journal(translator, folder.path(), nullptr);
        host.journal = &journal;
        // One second of slack before and after the runs keeps entries written right at the borders
        // inside the queried period.
        const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-1);

        NodeGraph graph;
        const QUuid node = graph.add(QStringLiteral("systemlog_output"));
        if (!text.isVoid()) {
            const QUuid source = graph.source(QStringLiteral("text"));
            graph.link(source, QStringLiteral("output"), node, QStringLiteral("text"));
        }
        auto instance = instantiate(graph);
        instance->setVariable(QStringLiteral("text"), text);
        for (int run = 0; run < runs; ++run)
            instance->execute();
        journal.waitForWrites();
        host.journal = nullptr;

        const std::vector<Model::LogEntry> entries = journal.get(
                QStringLiteral("en_GB"), from, QDateTime::currentDateTimeUtc().addSecs(1));
        QCOMPARE(int(entries.size()), entry.isEmpty() ? 0 : runs);
        for (const Model::LogEntry &written : entries) {
            QCOMPARE(written.action, entry);
            QCOMPARE(written.cause, Model::LogEntry::System);
            QVERIFY(written.username.isEmpty());
        }
    }

    // The host's pointer is null here, by its initialiser and because the journal test clears it
    // again.
    void journalNodeWithoutJournalWritesNothing()
    {
        NodeGraph graph;
        const QUuid source = graph.source(QStringLiteral("text"));
        const QUuid node = graph.add(QStringLiteral("systemlog_output"));
        graph.link(source, QStringLiteral("output"), node, QStringLiteral("text"));
        auto instance = instantiate(graph);
        instance->setVariable(QStringLiteral("text"), TypedValue::fromString(QStringLiteral("x")));
        instance->execute(); // no journal: nothing to crash on
        QCOMPARE(graph.node(*instance, node)->typeId(), QStringLiteral("systemlog_output"));
    }
};

TARVIK_TEST_MAIN(TestActionDebugNodes)
#include "tst_actiondebugnodes.moc"
