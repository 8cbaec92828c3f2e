// The shop controller through the in-process communicator: editing switched off as a
// connection of a user who is not an administrator comes up (and only then), the editing
// property as QML writes it, and an action sequence from JavaScript reaching the server as
// one request to run it once.
#include "fakecommunicator.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "models/shopcontroller.h"

#include "tarviktest.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

namespace {

QUuid numberedUid(quint32 number)
{
    return QUuid(0x5e000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

} // namespace

// The members build on one another: the context gets the engine, the controller gets the
// communicator. init() creates them in that order for each data row, and the tests then act either
// on the controller directly or through the global object "shopController" in JavaScript.
class tst_ShopController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editingOffForNonAdministrators_data();
    void editingOffForNonAdministrators();
    void editingProperty();
    void runActionSequence_data();
    void runActionSequence();
    void knownAsItsBases();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<ShopController> m_controller;
};

void tst_ShopController::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_controller = std::make_unique<ShopController>(m_comm.get());
    // newQObject() would otherwise let the JavaScript engine own an object without a parent, and
    // the garbage collector could delete what m_controller owns too.
    QJSEngine::setObjectOwnership(m_controller.get(), QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("shopController"),
                                         m_engine->newQObject(m_controller.get()));
}

// Taken down in the reverse of init(): the controller uses the communicator, and the context
// refers to the engine.
void tst_ShopController::cleanup()
{
    m_controller.reset();
    m_comm.reset();
    m_context.reset();
    m_engine.reset();
}

void tst_ShopController::editingOffForNonAdministrators_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("editingAfter");
    // The emissions of isEditingEnabledChanged on the connection, each with false.
    QTest::addColumn<int>("emitted");

    QTest::addRow("user, editing on") << "user" << true << false << 1;
    // Editing is off already, and the signal still comes once with false. On the connection of
    // such a user the switch-off is announced whatever the value was.
    QTest::addRow("user, editing off") << "user" << false << false << 1;
    // The group is compared with case, so "Admin" counts as a user who is not an administrator. So
    // does the empty group in the next row.
    QTest::addRow("a group in another case") << "Admin" << true << false << 1;
    QTest::addRow("no group") << "" << true << false << 1;
    QTest::addRow("admin, editing on") << "admin" << true << true << 0;
    // For an administrator the connection leaves the value alone: off stays off, it is not
    // switched on.
    QTest::addRow("admin, editing off") << "admin" << false << false << 0;
}

void tst_ShopController::editingOffForNonAdministrators()
{
    QFETCH(QString, group);
    QFETCH(bool, editing);
    QFETCH(bool, editingAfter);
    QFETCH(int, emitted);

    // A first connection as this group, then a reconnect as it, with editing set between.
    for (int connection = 0; connection < 2; ++connection) {
        // Set before the spy exists, so this write is not counted. In the second round it also
        // puts back what the first connection switched off.
        m_controller->setProperty("isEditingEnabled", editing);
        QSignalSpy changed(m_controller.get(), &ShopController::isEditingEnabledChanged);
        // Connecting passes first: nothing changes then.
        m_comm->init(QStringLiteral("127.0.0.1:1"), QStringLiteral("op"), QStringLiteral("pw"));
        QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
        QCOMPARE(m_controller->isEditingEnabled(), editing);
        QVERIFY(changed.isEmpty());
        // The login is what brings the status to Connected, and only at this step may the value
        // change.
        m_comm->login(group, QStringLiteral("op"));
        QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
        QCOMPARE(m_controller->isEditingEnabled(), editingAfter);
        QCOMPARE(changed.size(), emitted);
        for (const QList<QVariant> &arguments : changed)
            QCOMPARE(arguments.front().toBool(), false);

        // Falling back to Disconnected changes nothing either.
        changed.clear();
        m_comm->disconnectFromServer();
        QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Disconnected));
        // The disconnect does not give back the earlier value. In the row "user, editing on" it
        // stays false until the next round sets it again.
        QCOMPARE(m_controller->isEditingEnabled(), editingAfter);
        QVERIFY(changed.isEmpty());
    }
}

void tst_ShopController::editingProperty()
{
    QSignalSpy changed(m_controller.get(), &ShopController::isEditingEnabledChanged);
    // As QML writes it.
    m_engine->evaluate("shopController.isEditingEnabled = false");
    // A new controller starts with editing off, so writing false changes nothing and stays silent.
    QVERIFY(changed.isEmpty());
    m_engine->evaluate("shopController.isEditingEnabled = true");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.front().front().toBool(), true);
    QCOMPARE(m_engine->evaluate("shopController.isEditingEnabled").toBool(), true);
    m_engine->evaluate("shopController.isEditingEnabled = true");
    // The second true equals the value held, so the count stays at 1. The property emits on a
    // change only, unlike the switch-off on a connection.
    QCOMPARE(changed.size(), 1);
    m_engine->evaluate("shopController.isEditingEnabled = false");
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.back().front().toBool(), false);
}

void tst_ShopController::runActionSequence_data()
{
    QTest::addColumn<int>("count");
    QTest::addRow("three actions") << 3;
    QTest::addRow("one action") << 1;
    // An empty sequence is sent too: the test expects one request for it, with no entities.
    QTest::addRow("empty") << 0;
}

void tst_ShopController::runActionSequence()
{
    QFETCH(int, count);

    m_comm->login();
    // Drops whatever the login has sent, so that the count below is that of the sequence alone.
    m_comm->requests.clear();
    Model::ActionSequence sequence;
    for (int i = 0; i < count; ++i) {
        // The three values differ between actions: the third one has uid number 3, power 20 and
        // target 102. Actions swapped or mixed up on the way would not compare equal.
        sequence.emplace_back(numberedUid(quint32(i + 1)),
                              std::vector<Model::ExposedPropertyValue>{Model::ExposedPropertyValue(
                                      QStringLiteral("power"),
                                      Model::TypedValue::fromInteger(10 * i), std::nullopt)},
                              QSet<QUuid>{numberedUid(quint32(100 + i))});
    }
    // Handed over as QML hands over the builder's result.
    const QJSValue value = m_engine->toScriptValue(QVariant::fromValue(sequence));
    // evaluate() returns the function itself, so the sequence can be passed as an argument. An
    // exception inside comes back as an error value, which the check after the call turns into a
    // failure with its text.
    QJSValue run = m_engine->evaluate(
            "(function(sequence) { shopController.runActionSequence(sequence); })");
    const QJSValue result = run.call({value});
    QVERIFY2(!result.isError(), qPrintable(result.toString()));

    // One request for the whole sequence, not one per action.
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("oneshot_blueprint"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    Model::ActionSequence sent;
    // The entities are turned back into instances in the order sent, so the comparison is made on
    // the model's own form and not on JSON.
    for (const JsonAPI::Entity &entity : request.document.data)
        sent.push_back(JsonAPI::ActionBlueprintInstance::fromVariant(entity));
    QVERIFY(Model::sameInstances(sent, sequence));
}

void tst_ShopController::knownAsItsBases()
{
    // inherits() goes by the class names in the meta-object, so it holds only while each class in
    // the chain declares Q_OBJECT.
    QVERIFY(m_controller->inherits("ShopController"));
    QVERIFY(m_controller->inherits("AbstractQmlController"));
    QVERIFY(m_controller->inherits("AbstractController"));
    // The builder's result reaches the invokable under the name QML knows it by.
    QCOMPARE(QMetaType::fromName("Model::ActionSequence"),
             QMetaType::fromType<Model::ActionSequence>());
}

TARVIK_TEST_MAIN(tst_ShopController)
#include "tst_shopcontroller.moc"
