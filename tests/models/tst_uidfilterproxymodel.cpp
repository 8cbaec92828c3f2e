// The uid filter proxy as QML creates it, over a small source of uid and name rows: exact
// text matches on the named role or on any role, the switch, and the rule that writes made
// while QML creates the element filter only once it is complete.
#include "models/uidfilterproxymodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <memory>

namespace {

// Both roles lie above Qt::UserRole, so they cannot clash with Qt's own item roles. The QML bodies
// reach them by the names that init() gives them.
constexpr int UidRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;

// The number lands in the first field, so 1 gives {ab000001-0000-0000-0000-000000000000}, braced
// and in lower case. The hex letters of the prefix matter: with digits alone, toUpperCase() would
// change nothing and the upper case row would match.
QString uidText(int number)
{
    return QUuid(0xab000000u + uint(number), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).toString();
}

// A filter of the base that lets nothing pass: this proxy must not apply it.
class RejectAll : public qqsfpm::Filter
{
    Q_OBJECT
protected:
    // If the proxy applied this filter, the cases that add it would show no rows at all.
    bool filterRow(const QModelIndex &, const qqsfpm::QQmlSortFilterProxyModel &) const override
    {
        return false;
    }
};

} // namespace

class tst_UidFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filterRole_data();
    void filterRole();
    void anyRoleWithoutFilterRole();
    void switchedOff();
    void writesBeforeCompletion();
    void followsSourceChanges();
    void notifications();

private:
    // Wraps body, a run of QML property bindings, in a proxy element over the shared source. The
    // result stays owned by m_proxy and is null when the QML does not compile.
    UidFilterProxyModel *create(const QByteArray &body);
    QStringList names() const;
    void addRow(int number, const QString &name);

    // Declared in dependency order: members are destroyed in reverse, so even without cleanup()
    // the tester goes before the proxy, the proxy before the source and the source before the
    // engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QStandardItemModel> m_source;
    std::unique_ptr<UidFilterProxyModel> m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_UidFilterProxyModel::initTestCase()
{
    // QML type registration is process-wide and must precede the first component that imports
    // these modules, so it is done once here and not for each engine.
    qqsfpm::registerQmlTypes();
    qmlRegisterType<UidFilterProxyModel>("UidFilterProxyModel", 0, 1, "UidFilterProxyModel");
    qmlRegisterType<RejectAll>("TestFilters", 1, 0, "RejectAll");
}

// QtTest runs this before each data row too, so no case sees rows or filters left by another.
void tst_UidFilterProxyModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_source = std::make_unique<QStandardItemModel>();
    m_source->setItemRoleNames({{UidRole, "uid"}, {NameRole, "name"}});
    // Four rows but six uid names below: uid5 and uid6 can be allowed before a row with that uid
    // exists.
    for (int number = 1; number <= 4; ++number)
        addRow(number, QStringLiteral("row %1").arg(number));
    // The context does not take ownership of the object; m_source keeps it.
    m_engine->rootContext()->setContextProperty("source", m_source.get());
    for (int number = 1; number <= 6; ++number)
        m_engine->rootContext()->setContextProperty(QStringLiteral("uid%1").arg(number),
                                                    uidText(number));
}

void tst_UidFilterProxyModel::cleanup()
{
    // The tester watches the proxy and the proxy reads the source, so the users go before what
    // they use.
    m_tester.reset();
    m_proxy.reset();
    m_source.reset();
    m_engine.reset();
}

void tst_UidFilterProxyModel::addRow(int number, const QString &name)
{
    auto *item = new QStandardItem;
    // The role holds a QUuid while the allowed uids are strings, so a match depends on the uid's
    // text form, braces and case included.
    item->setData(QUuid::fromString(uidText(number)), UidRole);
    item->setData(name, NameRole);
    // The item is filled before it is appended, so the proxy judges a complete row on insertion.
    // The source model takes ownership of the item.
    m_source->appendRow(item);
}

UidFilterProxyModel *tst_UidFilterProxyModel::create(const QByteArray &body)
{
    QQmlComponent component(m_engine.get());
    component.setData("import UidFilterProxyModel 0.1\nimport TestFilters 1.0\n"
                      "UidFilterProxyModel { sourceModel: source\n"
                              + body + "\n}",
                      QUrl("proxy.qml"));
    // create() also completes the element, so the bindings of body are applied when it returns.
    // Ownership of the new object passes to the caller, here to m_proxy.
    m_proxy.reset(qobject_cast<UidFilterProxyModel *>(component.create()));
    if (!m_proxy) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // The tester stays attached for the rest of the test, so a later write or source change that
    // breaks the model's signal rules fails that test as well.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return m_proxy.get();
}

// Reads through the proxy's own rows, so the result shows both which rows pass and in which order.
QStringList tst_UidFilterProxyModel::names() const
{
    QStringList result;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        result << m_proxy->data(m_proxy->index(row, 0), NameRole).toString();
    return result;
}

void tst_UidFilterProxyModel::filterRole_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("shown");
    // uid3 is listed before uid1, yet row 1 comes first: the list selects rows and does not order
    // them.
    QTest::addRow("two uids") << QByteArray("filterRoleName: \"uid\"; allowedUids: [uid3, uid1]")
                              << QStringList{"row 1", "row 3"};
    QTest::addRow("one twice") << QByteArray("filterRoleName: \"uid\"; allowedUids: [uid2, uid2]")
                               << QStringList{"row 2"};
    // An empty list lets nothing pass, and so does a list that was never written. Neither means
    // "no filter".
    QTest::addRow("empty list") << QByteArray("filterRoleName: \"uid\"; allowedUids: []")
                                << QStringList();
    QTest::addRow("never written") << QByteArray("filterRoleName: \"uid\"") << QStringList();
    // slice(1, -1) cuts off the first and last character, the braces. The same uid in another
    // spelling does not match.
    QTest::addRow("without braces")
            << QByteArray("filterRoleName: \"uid\"; allowedUids: [uid1.slice(1, -1)]")
            << QStringList();
    QTest::addRow("upper case") << QByteArray(
            "filterRoleName: \"uid\"; allowedUids: [uid1.toUpperCase()]")
                                << QStringList();
    // The name is not the filter role.
    QTest::addRow("other role") << QByteArray("filterRoleName: \"uid\"; allowedUids: [\"row 1\"]")
                                << QStringList();
    QTest::addRow("base filters ignored")
            << QByteArray("filterRoleName: \"uid\"; allowedUids: [uid4]; filters: [RejectAll {}]")
            << QStringList{"row 4"};
}

void tst_UidFilterProxyModel::filterRole()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, shown);
    // Stops before names(), which dereferences m_proxy without a check.
    QVERIFY(create(body));
    QCOMPARE(names(), shown);
    QCOMPARE(m_proxy->count(), shown.size());
}

void tst_UidFilterProxyModel::anyRoleWithoutFilterRole()
{
    // With no role named, one entry can match the name and another the uid: "row 2" finds the
    // second row by name, uid4 the fourth by uid.
    QVERIFY(create("allowedUids: [\"row 2\", uid4]"));
    QCOMPARE(names(), (QStringList{"row 2", "row 4"}));
    QCOMPARE(m_proxy->property("allowedUids").toStringList().size(), 2);
}

void tst_UidFilterProxyModel::switchedOff()
{
    // While the switch is off, neither the missing uids, nor the base's filterValue, nor RejectAll
    // hides a row.
    QVERIFY(create("filterRoleName: \"uid\"; filterEnabled: false; filterValue: \"nothing\";"
                   "filters: [RejectAll {}]"));
    QCOMPARE(names(), (QStringList{"row 1", "row 2", "row 3", "row 4"}));
    // allowedUids was never written, so switching on hides all four rows.
    m_proxy->setFilterEnabled(true);
    QCOMPARE(names(), QStringList());
    // The duplicate is dropped when the list is stored: two equal entries go in and allowedUids()
    // returns one.
    m_proxy->setAllowedUids({uidText(2), uidText(2)});
    QCOMPARE(names(), QStringList{"row 2"});
    QCOMPARE(m_proxy->allowedUids(), QStringList{uidText(2)});
    m_proxy->setFilterEnabled(false);
    QCOMPARE(m_proxy->rowCount(), 4);
}

void tst_UidFilterProxyModel::writesBeforeCompletion()
{
    // create() would complete the element at once; the two-step creation leaves a gap in which C++
    // can write to it.
    QQmlComponent component(m_engine.get());
    component.setData("import UidFilterProxyModel 0.1\n"
                      "UidFilterProxyModel { filterRoleName: \"uid\" }",
                      QUrl("proxy.qml"));
    std::unique_ptr<QObject> object(component.beginCreate(m_engine->rootContext()));
    auto *proxy = qobject_cast<UidFilterProxyModel *>(object.get());
    QVERIFY2(proxy, qPrintable(component.errorString()));
    // QML evaluates bindings only while completing: the source is set here instead.
    proxy->setSourceModel(m_source.get());
    QCOMPARE(proxy->rowCount(), 0);
    // Attached before the write, to show that the signal comes at once although the rows wait for
    // completion.
    QSignalSpy uidsChanged(proxy, &UidFilterProxyModel::allowedUidsChanged);
    proxy->setAllowedUids({uidText(1), uidText(3)});
    QCOMPARE(uidsChanged.size(), 1);
    // Stored, not applied yet.
    QCOMPARE(proxy->rowCount(), 0);
    // Completion applies the stored list: uid1 and uid3 give two of the four rows.
    component.completeCreate();
    QCOMPARE(proxy->rowCount(), 2);
}

void tst_UidFilterProxyModel::followsSourceChanges()
{
    // uid5 has no row yet, so the first result is row 1 alone. The entry still takes effect once
    // its row is appended.
    QVERIFY(create("filterRoleName: \"uid\"; allowedUids: [uid1, uid5]"));
    QCOMPARE(names(), QStringList{"row 1"});
    addRow(5, "row 5");
    // Row 6 is in the source but its uid is not in the list, so it stays hidden.
    addRow(6, "row 6");
    QCOMPARE(names(), (QStringList{"row 1", "row 5"}));
    m_source->removeRow(0);
    QCOMPARE(names(), QStringList{"row 5"});
}

void tst_UidFilterProxyModel::notifications()
{
    QVERIFY(create("filterRoleName: \"uid\"; allowedUids: [uid1]"));
    // The string is the interface id of QQmlParserStatus. A non-null result means that the
    // meta-object declares the interface and qobject_cast can find it.
    QVERIFY(m_proxy->qt_metacast("org.qt-project.Qt.QQmlParserStatus"));
    // The spies start after creation, so signals from the QML bindings are not counted.
    QSignalSpy enabledChanged(m_proxy.get(), &UidFilterProxyModel::filterEnabledChanged);
    QSignalSpy uidsChanged(m_proxy.get(), &UidFilterProxyModel::allowedUidsChanged);
    // The filter is on by default, so neither call changes the value, yet both signal. The setter
    // does not compare with the old value, and setAllowedUids() below signals for an equal list
    // too.
    m_proxy->setFilterEnabled(true);
    m_proxy->setFilterEnabled(true);
    QCOMPARE(enabledChanged.size(), 2);
    m_proxy->setAllowedUids({uidText(1)});
    QCOMPARE(uidsChanged.size(), 1);
    QCOMPARE(names(), QStringList{"row 1"});
}

// The moc file is included below because this source file itself defines classes with Q_OBJECT.
TARVIK_TEST_MAIN(tst_UidFilterProxyModel)
#include "tst_uidfilterproxymodel.moc"
