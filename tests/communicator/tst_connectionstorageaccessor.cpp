// The per-connection storage of QML settings: an inline QML type derived from the accessor,
// in a QML engine, keeps its properties in the current saved connection's storage, takes
// another connection's values (or its declared ones) when the connection changes, and
// writes nothing for a value already stored.
#include "communicator/clientcontext.h"
#include "communicator/connectionstorageaccessor.h"

#include "connectionsfixture.h"

#include "tarviktest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

namespace {

// Names and defaults have to match Declared key for key: the tests compare whole maps, so a
// property added to one side alone breaks them.
const QByteArray StorageType = R"(
import Tarvik.Test
ConnectionStorageAccessor {
    property bool view3DEnabled: false
    property string shopUid: "declared"
    property real shopScale: 1.0
    property bool desktopEnabled: true
}
)";

const QVariantMap Declared{{"view3DEnabled", false},
                           {"shopUid", "declared"},
                           {"shopScale", 1.0},
                           {"desktopEnabled", true}};

} // namespace

class TestConnectionStorageAccessor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstActivationStoresDeclaredValues();
    void valuesFollowTheConnection();
    void equalValueWritesNothing();
    void storedValuesWinOverDeclaredOnes();
    void undeclaredKeyStaysStored();
    void withoutConnectionNothingIsStored();

private:
    // Returns null when the import never finishes loading or the type can't be instantiated, with
    // the QML errors printed in the second case. The caller owns the object and holds it as a
    // local, so it is gone before cleanup() resets the engine it was made in.
    std::unique_ptr<QObject> create()
    {
        QQmlComponent component(m_engine.get());
        component.setData(StorageType, QUrl("memory:/Storage.qml"));
        // A later engine may resolve the import asynchronously.
        if (!QTest::qWaitFor([&component] { return !component.isLoading(); }))
            return nullptr;
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errors();
        return object;
    }
    // Reads only the keys of Declared, so what every QObject has besides, objectName for one,
    // stays out of the comparison.
    QVariantMap properties(const QObject &object) const
    {
        QVariantMap values;
        for (auto it = Declared.cbegin(); it != Declared.cend(); ++it)
            values.insert(it.key(), object.property(it.key().toLatin1()));
        return values;
    }
    // Asks a second model made from the same fixture, not m_model, so a value counts as stored
    // only if a newly made model sees it too. A row without storage gives an empty map.
    QVariantMap storedOf(int row)
    {
        return m_fixture->makeModel()->get(row).toMap().value("storage").toMap();
    }

    // Released by cleanup() in its own order: plain member destruction would take the engine
    // before the context that points to it.
    std::unique_ptr<ConnectionsFixture> m_fixture;
    std::unique_ptr<ConnectionsListModel> m_model;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<QQmlEngine> m_engine;
};

void TestConnectionStorageAccessor::initTestCase()
{
    // The QML type registry is global to the process, so one registration serves the new engine of
    // each test.
    qmlRegisterType<ConnectionStorageAccessor>("Tarvik.Test", 1, 0, "ConnectionStorageAccessor");
}

void TestConnectionStorageAccessor::init()
{
    m_fixture = std::make_unique<ConnectionsFixture>();
    m_model = m_fixture->makeModel();
    // A becomes row 0 and B row 1, the numbers the tests activate. Neither is activated here, so
    // each test starts without a current connection.
    QVERIFY(m_model->add("A", "127.0.0.1", "admin", "pa"));
    QVERIFY(m_model->add("B", "127.0.0.2", "admin", "pb"));
    m_engine = std::make_unique<QQmlEngine>();
    // Holds raw pointers only, so the scope is made after the three objects it names.
    ClientContext::Objects objects;
    objects.communicator = &m_fixture->communicator;
    objects.qmlEngine = m_engine.get();
    objects.connectionsModel = m_model.get();
    m_context = std::make_unique<ClientContext::Scope>(objects);
}

void TestConnectionStorageAccessor::cleanup()
{
    // The context goes first, as it points to the rest, and the fixture last, as the model was
    // made from it.
    m_context.reset();
    m_engine.reset();
    m_model.reset();
    m_fixture.reset();
}

void TestConnectionStorageAccessor::firstActivationStoresDeclaredValues()
{
    // Made before any connection is active, so the values can reach the storage only through the
    // activation.
    auto storage = create();
    QVERIFY(storage);
    m_model->activate(0);
    QCOMPARE(properties(*storage), Declared);
    QCOMPARE(m_model->getCurrentStorage().toMap(), Declared);
    QCOMPARE(storedOf(0), Declared);
    QCOMPARE(storedOf(1), QVariantMap());
}

void TestConnectionStorageAccessor::valuesFollowTheConnection()
{
    auto storage = create();
    QVERIFY(storage);
    m_model->activate(0);
    storage->setProperty("shopScale", 2.5);
    storage->setProperty("shopUid", "{a}");
    QCOMPARE(m_model->getStoredValue("shopScale"), QVariant(2.5));

    m_model->activate(1);
    // B has nothing stored yet: the properties fall back to the declared values and don't carry
    // over A's 2.5 and "{a}".
    QCOMPARE(properties(*storage), Declared);
    storage->setProperty("view3DEnabled", true);

    m_model->activate(0);
    // view3DEnabled is false here as declared: the true set while B was active must not reach A.
    QVariantMap onA = Declared;
    onA["shopScale"] = 2.5;
    onA["shopUid"] = "{a}";
    QCOMPARE(properties(*storage), onA);
    QCOMPARE(storedOf(0), onA);

    m_model->activate(1);
    QCOMPARE(storage->property("view3DEnabled"), QVariant(true));
    QCOMPARE(storage->property("shopScale"), QVariant(1.0));
}

void TestConnectionStorageAccessor::equalValueWritesNothing()
{
    auto storage = create();
    QVERIFY(storage);
    m_model->activate(0);
    storage->setProperty("shopScale", 3.0);
    // Spied on only now, so the write of 3.0 above is not counted.
    QSignalSpy stored(m_model.get(), &ConnectionsListModel::storedValueChanged);
    // A property written with the value it has emits nothing; one written back to the
    // stored value after a storage change of its own finds it equal too.
    storage->setProperty("shopScale", 3.0);
    QVERIFY(m_model->setStoredValue("shopUid", "x"));
    QCOMPARE(storage->property("shopUid"), QVariant("x"));
    // The one signal is that of setStoredValue() itself; an echo from the property taking "x"
    // would make it two.
    QCOMPARE(stored.size(), 1);
}

void TestConnectionStorageAccessor::storedValuesWinOverDeclaredOnes()
{
    m_model->activate(0);
    QVERIFY(m_model->setStoredValue("shopUid", "stored"));
    auto storage = create();
    QVERIFY(storage);
    // Taken from the storage at completion; the declared value stays the default.
    QCOMPARE(storage->property("shopUid"), QVariant("stored"));
    // Never set by the test: completion also stores the declared values that the storage lacks.
    QCOMPARE(m_model->getStoredValue("desktopEnabled"), QVariant(true));
    m_model->activate(1);
    QCOMPARE(storage->property("shopUid"), QVariant("declared"));
}

void TestConnectionStorageAccessor::undeclaredKeyStaysStored()
{
    // objectName is a property of the QObject base, not of the QML type, so a stored key of that
    // name must not be applied to the object.
    QVERIFY(m_model->add("C", "127.0.0.3", "admin", "pc", QVariantMap{{"objectName", "foreign"},
                                                                       {"legacy", 5}}));
    auto storage = create();
    QVERIFY(storage);
    m_model->activate(2);
    QCOMPARE(storage->objectName(), QString());
    QCOMPARE(m_model->getStoredValue("legacy"), QVariant(5));
    QCOMPARE(storedOf(2).value("legacy"), QVariant(5));
    QCOMPARE(storedOf(2).value("objectName"), QVariant("foreign"));
}

void TestConnectionStorageAccessor::withoutConnectionNothingIsStored()
{
    auto storage = create();
    QVERIFY(storage);
    storage->setProperty("shopScale", 4.0);
    QCOMPARE(storedOf(0), QVariantMap());
    QVERIFY(!m_model->getCurrentStorage().isValid());

    // Activation replaces the unsaved 4.0 with the declared 1.0, the value expected once both
    // connections are gone.
    m_model->activate(0);
    // B goes first, so that A keeps row 0 and stays current until the last removal.
    QVERIFY(m_model->remove(1));
    QVERIFY(m_model->remove(0));
    // The last connection gone: the properties keep their values.
    QCOMPARE(storage->property("shopScale"), QVariant(1.0));
    storage->setProperty("shopUid", "kept");
    QCOMPARE(storage->property("shopUid"), QVariant("kept"));
}

TARVIK_TEST_MAIN(TestConnectionStorageAccessor)
#include "tst_connectionstorageaccessor.moc"
