// The model-to-array adapter over a standard item model and a sort proxy, with the
// model tester beside it: patches on inserts, removals and data changes, rebuilds on resets.
#include "qmlhelpers/modeltolistadapter.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Above Qt::UserRole, where an application's own roles belong, so they do not collide with Qt's.
constexpr int uidRole = Qt::UserRole + 1;
constexpr int manualRole = Qt::UserRole + 2;

class ZonesModel : public QStandardItemModel
{
public:
    ZonesModel()
    {
        // Replaces the standard names, so here "uid", "manual" and "name" are the only names the
        // adapter can find; "display" would be unknown.
        setItemRoleNames({{uidRole, "uid"}, {manualRole, "manual"}, {Qt::DisplayRole, "name"}});
    }

    void addRow(const QString &uid, bool manual, const QString &name, int at = -1)
    {
        // The item gets all its data before it joins the model. The adapter then sees one
        // insertion with a complete row instead of an insertion followed by data changes, which
        // matters to the cases that count signals. The model takes ownership of the item.
        auto *item = new QStandardItem(name);
        item->setData(uid, uidRole);
        item->setData(manual, manualRole);
        if (at < 0)
            appendRow(item);
        else
            insertRow(at, item);
    }
};

// Wraps each string in a QVariant, so the result compares directly with array() when a single role
// is chosen.
QVariantList uids(const QStringList &values)
{
    QVariantList list;
    for (const QString &value : values)
        list.append(value);
    return list;
}

} // namespace

// Cases begin with the two rows from init and make their own adapter. Most fix the roles before
// the model, so that setting the model fills the array once and in its final form.
class TestModelToListAdapter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void singleRoleMirrorsRows();
    void severalRolesGiveMaps();
    void emptyRolesTakeEveryRole();
    void unknownRole();
    void insertsPatchInRowOrder();
    void removalsAndRebuildFromEmpty();
    void dataChangeRecomputesWholeRows();
    void moveLeavesArrayUntilRebuild();
    void sortProxyLayoutChange();
    void equalRolesEmitNothing();
    void actionMapsElements();
    void nullModelKeepsRows();
    void destroyedModelIsLeftAlone();

private:
    std::unique_ptr<ZonesModel> model;
    // Declared after model, so it is destroyed first and does not outlast what it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestModelToListAdapter::init()
{
    model = std::make_unique<ZonesModel>();
    tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->addRow(u"a"_s, true, u"Hall"_s);
    model->addRow(u"b"_s, false, u"Office"_s);
}

void TestModelToListAdapter::singleRoleMirrorsRows()
{
    ModelToListAdapter adapter;
    adapter.setRoles({u"uid"_s});
    QSignalSpy arrayChanged(&adapter, &ModelToListAdapter::arrayChanged);
    QSignalSpy modelChanged(&adapter, &ModelToListAdapter::modelChanged);
    // Both lambdas write to one list, because two separate spies could count the signals but not
    // tell which came first.
    QList<int> order;
    connect(&adapter, &ModelToListAdapter::arrayChanged, this, [&order] { order << 1; });
    connect(&adapter, &ModelToListAdapter::modelChanged, this, [&order] { order << 2; });
    adapter.setModel(model.get());
    QCOMPARE(adapter.array(), uids({u"a"_s, u"b"_s}));
    // arrayChanged precedes modelChanged, so a receiver of modelChanged already finds the new rows
    // in array().
    QCOMPARE(order, QList<int>({1, 2}));
    // Setting the same model again is ignored: neither count moves from 1.
    adapter.setModel(model.get());
    QCOMPARE(modelChanged.size(), 1);
    QCOMPARE(arrayChanged.size(), 1);
}

void TestModelToListAdapter::severalRolesGiveMaps()
{
    ModelToListAdapter adapter;
    adapter.setModel(model.get());
    // Roles set after the model rebuild the array at once. With more than one role an element is a
    // map, and a role the model does not name is left out of it, not stored as an empty value.
    adapter.setRoles({u"uid"_s, u"manual"_s, u"nothing"_s});
    QCOMPARE(adapter.array().size(), 2);
    const QVariantMap first = adapter.array().at(0).toMap();
    QCOMPARE(first, QVariantMap({{u"uid"_s, u"a"_s}, {u"manual"_s, true}}));
}

void TestModelToListAdapter::emptyRolesTakeEveryRole()
{
    ModelToListAdapter adapter;
    adapter.setModel(model.get());
    // With no roles set, each element is a map of all the roles the model names, here three.
    const QVariantMap second = adapter.array().at(1).toMap();
    QCOMPARE(second, QVariantMap({{u"uid"_s, u"b"_s}, {u"manual"_s, false},
                                  {u"name"_s, u"Office"_s}}));
}

void TestModelToListAdapter::unknownRole()
{
    ModelToListAdapter adapter;
    adapter.setRoles({u"colour"_s});
    adapter.setModel(model.get());
    // A single unknown role gives invalid elements but still one per row, so array positions keep
    // matching model rows.
    QCOMPARE(adapter.array().size(), 2);
    QVERIFY(!adapter.array().at(0).isValid());
    QVERIFY(!adapter.array().at(1).isValid());
}

void TestModelToListAdapter::insertsPatchInRowOrder()
{
    ModelToListAdapter adapter;
    adapter.setRoles({u"uid"_s});
    adapter.setModel(model.get());
    QSignalSpy arrayChanged(&adapter, &ModelToListAdapter::arrayChanged);
    // Inserted in the middle, so an adapter that only appended would give a, b, m.
    model->addRow(u"m"_s, false, u"Middle"_s, 1);
    QCOMPARE(adapter.array(), uids({u"a"_s, u"m"_s, u"b"_s}));
    // Two rows in one notification: one signal; each filled row then one signal more.
    model->insertRows(0, 2);
    QCOMPARE(adapter.array().size(), 5);
    model->setData(model->index(0, 0), u"x"_s, uidRole);
    model->setData(model->index(1, 0), u"y"_s, uidRole);
    QCOMPARE(adapter.array(), uids({u"x"_s, u"y"_s, u"a"_s, u"m"_s, u"b"_s}));
    // One for "m", one for the two empty rows together and one for each of the two setData calls.
    QCOMPARE(arrayChanged.size(), 4);
}

void TestModelToListAdapter::removalsAndRebuildFromEmpty()
{
    ModelToListAdapter adapter;
    adapter.setRoles({u"uid"_s});
    adapter.setModel(model.get());
    QSignalSpy arrayChanged(&adapter, &ModelToListAdapter::arrayChanged);
    // Two rows in one call: one notification from the model and one signal from the adapter.
    model->removeRows(0, 2);
    QCOMPARE(adapter.array(), QVariantList());
    QCOMPARE(arrayChanged.size(), 1);
    // The list is empty: an insertion rebuilds from the model and its current role names.
    model->setItemRoleNames({{uidRole, "id"}, {manualRole, "uid"}});
    model->addRow(u"c"_s, true, u"Store"_s);
    // "uid" now names the manual role, so the element is true and not "c". With the names found
    // earlier it would have been "c".
    QCOMPARE(adapter.array(), QVariantList{QVariant(true)});
    QCOMPARE(arrayChanged.size(), 2);
}

void TestModelToListAdapter::dataChangeRecomputesWholeRows()
{
    ModelToListAdapter adapter;
    adapter.setRoles({u"uid"_s, u"manual"_s});
    adapter.setModel(model.get());
    QSignalSpy arrayChanged(&adapter, &ModelToListAdapter::arrayChanged);
    // Changed behind the model's back, then announced naming another role only.
    model->blockSignals(true);
    // Two roles of row 1 change while the model is mute, so the adapter can learn of them only
    // through the signal emitted below.
    model->setData(model->index(1, 0), true, manualRole);
    model->setData(model->index(1, 0), u"b2"_s, uidRole);
    model->blockSignals(false);
    // Names just the display role, yet both silent changes must appear: the adapter reads the row
    // again in full and does not rely on the role list.
    emit model->dataChanged(model->index(1, 0), model->index(1, 0), {Qt::DisplayRole});
    QCOMPARE(adapter.array().at(1).toMap(),
             QVariantMap({{u"uid"_s, u"b2"_s}, {u"manual"_s, true}}));
    QCOMPARE(arrayChanged.size(), 1);
}

void TestModelToListAdapter::moveLeavesArrayUntilRebuild()
{
    QStringListModel names({u"a"_s, u"b"_s});
    QAbstractItemModelTester namesTester(&names,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelToListAdapter adapter;
    // QStringListModel keeps Qt's standard role names, so "display" and "edit" exist here, unlike
    // in ZonesModel.
    adapter.setRoles({u"display"_s});
    adapter.setModel(&names);
    // Moves row 1, "b", in front of row 0. The model reports this as a move, not as a removal and
    // an insertion.
    QVERIFY(names.moveRows(QModelIndex(), 1, 1, QModelIndex(), 0));
    QCOMPARE(names.stringList(), QStringList({u"b"_s, u"a"_s}));
    // The array keeps the old order after a move, so its positions no longer match the model's
    // rows until something rebuilds it.
    QCOMPARE(adapter.array(), uids({u"a"_s, u"b"_s}));
    // Equal roles are ignored, so forcing a rebuild takes a real change and then a change back.
    adapter.setRoles({u"display"_s, u"edit"_s});
    adapter.setRoles({u"display"_s});
    QCOMPARE(adapter.array(), uids({u"b"_s, u"a"_s}));
}

void TestModelToListAdapter::sortProxyLayoutChange()
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    // Sorting by uid while the name is the display text shows that the array follows the proxy's
    // rows, not the source's.
    proxy.setSortRole(uidRole);
    QAbstractItemModelTester proxyTester(&proxy,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(0, Qt::DescendingOrder);
    ModelToListAdapter adapter;
    adapter.setRoles({u"uid"_s});
    adapter.setModel(&proxy);
    QCOMPARE(adapter.array(), uids({u"b"_s, u"a"_s}));
    // Appended last in the source, but the proxy sorts as rows arrive and reports it at row 0,
    // which is where the array must put it.
    model->addRow(u"c"_s, false, u"Store"_s);
    QCOMPARE(adapter.array(), uids({u"c"_s, u"b"_s, u"a"_s}));
    // Turns "a" into "z", so the row both changes and jumps from last to first in the proxy.
    // Patching the value in place would give c, b, z.
    model->setData(model->index(0, 0), u"z"_s, uidRole);
    QCOMPARE(adapter.array(), uids({u"z"_s, u"c"_s, u"b"_s}));
    // Reverses the order with no row added or removed, so the adapter has to react to the layout
    // change.
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(adapter.array(), uids({u"b"_s, u"c"_s, u"z"_s}));
    proxy.setFilterRole(uidRole);
    // "b" and "z" go, on either side of "c", so the removal is not one continuous block.
    proxy.setFilterFixedString(u"c"_s);
    QCOMPARE(adapter.array(), uids({u"c"_s}));
}

void TestModelToListAdapter::equalRolesEmitNothing()
{
    ModelToListAdapter adapter;
    adapter.setModel(model.get());
    adapter.setRoles({u"uid"_s, u"manual"_s});
    QSignalSpy arrayChanged(&adapter, &ModelToListAdapter::arrayChanged);
    QSignalSpy rolesChanged(&adapter, &ModelToListAdapter::rolesChanged);
    adapter.setRoles({u"uid"_s, u"manual"_s});
    QCOMPARE(arrayChanged.size(), 0);
    QCOMPARE(rolesChanged.size(), 0);
    // The same roles in another order count as a change: both signals come, although the maps have
    // the same content.
    adapter.setRoles({u"manual"_s, u"uid"_s});
    QCOMPARE(rolesChanged.size(), 1);
    QCOMPARE(arrayChanged.size(), 1);
}

void TestModelToListAdapter::actionMapsElements()
{
    QJSEngine engine;
    auto *adapter = new ModelToListAdapter;
    // Held for the whole test: the engine owns the adapter and lends it its script context.
    const QJSValue handle = engine.newQObject(adapter);
    adapter->setRoles({u"uid"_s, u"manual"_s});
    adapter->setModel(model.get());
    QList<int> order;
    connect(adapter, &ModelToListAdapter::actionChanged, this, [&order] { order << 1; });
    connect(adapter, &ModelToListAdapter::arrayChanged, this, [&order] { order << 2; });
    // The function gets the element built from the roles, here a map, and its result takes that
    // element's place. Where it returns undefined the row stays, as an invalid value, so "b" still
    // occupies position 1.
    adapter->setAction(engine.evaluate(
            u"(function (row) { return row.manual ? row.uid.toUpperCase() : undefined; })"_s));
    // actionChanged comes before arrayChanged, the reverse of setModel, where the array's signal
    // is first.
    QCOMPARE(order, QList<int>({1, 2}));
    QCOMPARE(adapter->array().size(), 2);
    QCOMPARE(adapter->array().at(0), QVariant(u"A"_s));
    QVERIFY(!adapter->array().at(1).isValid());
    model->addRow(u"c"_s, true, u"Store"_s);
    // A patched row passes through the function as well, not only the rows of a full rebuild.
    QCOMPARE(adapter->array().at(2), QVariant(u"C"_s));
    // The same function again is equal: nothing happens.
    order.clear();
    adapter->setAction(adapter->action());
    QCOMPARE(order, QList<int>());
    // A value that cannot be called switches the mapping off, and the plain maps come back.
    adapter->setAction(QJSValue(5));
    QCOMPARE(adapter->array().at(0).toMap().value(u"uid"_s), QVariant(u"a"_s));
    // Takes the adapter off the fixture's model before the local engine, which owns the adapter,
    // is destroyed.
    adapter->setModel(nullptr);
}

void TestModelToListAdapter::nullModelKeepsRows()
{
    ModelToListAdapter adapter;
    adapter.setRoles({u"uid"_s});
    adapter.setModel(model.get());
    QSignalSpy arrayChanged(&adapter, &ModelToListAdapter::arrayChanged);
    QSignalSpy modelChanged(&adapter, &ModelToListAdapter::modelChanged);
    // Null is a real change and is announced, but the rows already in the array stay, so no
    // arrayChanged comes.
    adapter.setModel(nullptr);
    QCOMPARE(adapter.array(), uids({u"a"_s, u"b"_s}));
    QCOMPARE(arrayChanged.size(), 0);
    QCOMPARE(modelChanged.size(), 1);
    // No longer connected.
    model->addRow(u"c"_s, false, u"Store"_s);
    // A "c" here would mean that the old model still reached the adapter.
    QCOMPARE(adapter.array().size(), 2);
}

void TestModelToListAdapter::destroyedModelIsLeftAlone()
{
    ModelToListAdapter adapter;
    adapter.setRoles({u"uid"_s});
    {
        // Destroyed at the end of the inner block while it is still the adapter's model.
        ZonesModel doomed;
        doomed.addRow(u"q"_s, false, u"Q"_s);
        adapter.setModel(&doomed);
        QCOMPARE(adapter.array(), uids({u"q"_s}));
    }
    // The adapter drops its pointer when the model goes, but keeps the last rows, as it does after
    // setModel(nullptr).
    QCOMPARE(adapter.model(), nullptr);
    QCOMPARE(adapter.array(), uids({u"q"_s}));
    // Changing the roles rebuilds nothing without a model and touches no freed memory.
    adapter.setRoles({u"uid"_s, u"manual"_s});
    // Still the plain string, although two roles would now give maps: there is no model to read
    // them from.
    QCOMPARE(adapter.array(), uids({u"q"_s}));
    // A new model fills the array afresh, and the old "q" is gone.
    adapter.setModel(model.get());
    QCOMPARE(adapter.array().size(), 2);
}

QTEST_GUILESS_MAIN(TestModelToListAdapter)
#include "tst_modeltolistadapter.moc"
