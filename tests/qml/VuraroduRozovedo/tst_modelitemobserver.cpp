// The row observer over a QStandardItemModel behind a sorting and filtering proxy: following
// a record by its "uid" through re-sorts, filters, removals and resets, pointing by row, and
// the model going away.
#include "qml/VuraroduRozovedo/modelitemobserver.h"
#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Each test puts an observer over sorted records, changes the models and checks which row and item
// the observer then shows and which signals it sent. Changes go into the source model, pass
// through the proxy's sorting and filtering where there is one, and reach the observer as proxy
// rows, so expected indices are proxy rows and not source rows. A few tests use an unsorted model
// instead, where rows must stay put. Signal spies are made or cleared after the setup calls, so
// that they count only the step under test.
constexpr int UidRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;
constexpr int NoteRole = Qt::UserRole + 3;

// Records "a" to "d" named so that sorting by name orders them d, c, b, a.
struct Fixture
{
    QStandardItemModel source;
    QSortFilterProxyModel proxy;
    // Both testers attach to empty models, so they also check the signals sent while the
    // constructor fills and sorts them. They are declared after the models they point at and so
    // are destroyed before them.
    QAbstractItemModelTester sourceTester{&source, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};

    Fixture()
    {
        // Ties the role numbers to the names by which the observer looks fields up and keys its
        // item map.
        source.setItemRoleNames({{UidRole, "uid"}, {NameRole, "name"}, {NoteRole, "note"}});
        const QList<std::pair<QString, QString>> records = {
            {QStringLiteral("a"), QStringLiteral("4 boiler")},
            {QStringLiteral("b"), QStringLiteral("3 corridor")},
            {QStringLiteral("c"), QStringLiteral("2 hall")},
            {QStringLiteral("d"), QStringLiteral("1 attic")},
        };
        for (const auto &[uid, name] : records)
            source.appendRow(item(uid, name));
        proxy.setSourceModel(&source);
        proxy.setSortRole(NameRole);
        proxy.setFilterRole(NameRole);
        // The proxy re-sorts and re-filters by itself when a source item changes; the tests that
        // rename a record depend on this.
        proxy.setDynamicSortFilter(true);
        // Ascending text order on the single column. The leading digits decide it: "1 attic", "2
        // hall", "3 corridor", "4 boiler" put d, c, b, a in rows 0 to 3.
        proxy.sort(0);
    }

    // Returns an item without an owner; appendRow hands it to the model. All roles are set before
    // that, so the proxy sorts a new row by its final name at once.
    static QStandardItem *item(const QString &uid, const QString &name)
    {
        auto *row = new QStandardItem;
        row->setData(uid, UidRole);
        row->setData(name, NameRole);
        row->setData(QStringLiteral("-"), NoteRole);
        return row;
    }

    // Searches by uid because source rows shift when records are removed. Callers use the result
    // unchecked, so the uid must be present; the pointer dies with its row.
    QStandardItem *sourceItem(const QString &uid)
    {
        for (int row = 0; row < source.rowCount(); ++row) {
            if (source.item(row)->data(UidRole).toString() == uid)
                return source.item(row);
        }
        return nullptr;
    }

    // Gives the row the observer is expected to report, found independently of it; -1 means
    // filtered out or absent, as in the observer.
    int proxyRow(const QString &uid)
    {
        for (int row = 0; row < proxy.rowCount(); ++row) {
            if (proxy.index(row, 0).data(UidRole).toString() == uid)
                return row;
        }
        return -1;
    }
};

// A null item or a missing role gives an empty string here, so tests that expect no item check
// isNull() instead.
QString itemField(const ModelItemObserver &observer, const QString &role)
{
    return observer.item().toMap().value(role).toString();
}

} // namespace

class TestModelItemObserver : public QObject
{
    Q_OBJECT

private slots:
    void followsRecordThroughResortFilterAndRemoval()
    {
        Fixture f;
        ModelItemObserver observer;
        observer.setFollowItemAfterSort(true);
        observer.setSourceModel(&f.proxy);
        observer.setFollowRoleName("uid");
        observer.setFollowValue(QStringLiteral("b"));
        // In the order d, c, b, a the record "b" sits in row 2, though it is row 1 of the source.
        QCOMPARE(observer.currentIndex(), 2);
        QCOMPARE(itemField(observer, "name"), QStringLiteral("3 corridor"));
        // The item carries every role of the model, whatever roles says.
        QCOMPARE(observer.item().toMap().keys(),
                 QStringList({QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("uid")}));

        // Renaming "b" moves it to the top of the sorted proxy.
        QSignalSpy indexSpy(&observer, &ModelItemObserver::currentIndexChanged);
        f.sourceItem(QStringLiteral("b"))->setData(QStringLiteral("0 boiler room"), NameRole);
        QCOMPARE(f.proxyRow(QStringLiteral("b")), 0);
        QCOMPARE(observer.currentIndex(), 0);
        // Only a lower bound: the test does not fix how many index signals one re-sort may cause.
        QVERIFY(indexSpy.count() >= 1);
        QCOMPARE(itemField(observer, "uid"), QStringLiteral("b"));
        QCOMPARE(itemField(observer, "name"), QStringLiteral("0 boiler room"));

        // A row inserted above moves it down by one.
        f.source.appendRow(Fixture::item(QStringLiteral("e"), QStringLiteral("0 aaa")));
        QCOMPARE(observer.currentIndex(), 1);
        QCOMPARE(itemField(observer, "uid"), QStringLiteral("b"));

        // Filtered out: nothing holds "b" any more; filtered in again: found anew.
        f.proxy.setFilterFixedString(QStringLiteral("hall"));
        QCOMPARE(observer.currentIndex(), -1);
        QVERIFY(observer.item().isNull());
        f.proxy.setFilterFixedString(QString());
        QCOMPARE(observer.currentIndex(), f.proxyRow(QStringLiteral("b")));
        QCOMPARE(itemField(observer, "uid"), QStringLiteral("b"));

        // Removing another record keeps it; removing the record itself gives -1.
        f.source.removeRow(f.sourceItem(QStringLiteral("e"))->row());
        QCOMPARE(observer.currentIndex(), 0);
        // Drops the signals of the earlier steps, so that the count below can come only from the
        // removal of "b".
        indexSpy.clear();
        f.source.removeRow(f.sourceItem(QStringLiteral("b"))->row());
        QCOMPARE(observer.currentIndex(), -1);
        QCOMPARE(observer.itemIndex(), -1);
        QVERIFY(observer.item().isNull());
        QVERIFY(indexSpy.count() >= 1);
    }

    // Without followItemAfterSort the observer keeps the row number, not the record.
    void pointingByRowShowsWhateverSitsThereAfterResort()
    {
        Fixture f;
        ModelItemObserver observer;
        observer.setSourceModel(&f.proxy);
        observer.setItemIndex(0);
        QCOMPARE(itemField(observer, "uid"), QStringLiteral("d"));
        QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
        // The new name sorts "a" to the top, giving a, d, c, b. Row 0 stays selected, but its item
        // changes from "d" to "a", which itemChanged must report.
        f.sourceItem(QStringLiteral("a"))->setData(QStringLiteral("0 attic"), NameRole);
        QCOMPARE(observer.itemIndex(), 0);
        QCOMPARE(itemField(observer, "uid"), QStringLiteral("a"));
        QVERIFY(itemSpy.count() >= 1);
    }

    // The proxy has rows 0 to 3. Row 4 is the boundary case: the write is announced through
    // itemIndexChanged, yet itemIndex() reads -1 and the item stays null without an itemChanged.
    void pointingByRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("itemIndexSignals");
        QTest::addColumn<int>("itemSignals");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<QString>("uid");
        QTest::addRow("none") << -1 << 0 << 0 << -1 << QString();
        QTest::addRow("first") << 0 << 1 << 1 << 0 << QStringLiteral("d");
        QTest::addRow("last") << 3 << 1 << 1 << 3 << QStringLiteral("a");
        QTest::addRow("one past the last") << 4 << 1 << 0 << -1 << QString();
    }

    void pointingByRow()
    {
        QFETCH(int, row);
        QFETCH(int, itemIndexSignals);
        QFETCH(int, itemSignals);
        QFETCH(int, expectedIndex);
        QFETCH(QString, uid);
        Fixture f;
        ModelItemObserver observer;
        // Set before the spies exist, so the signals of attaching the model are not counted.
        observer.setSourceModel(&f.proxy);
        QSignalSpy itemIndexSpy(&observer, &ModelItemObserver::itemIndexChanged);
        QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
        QSignalSpy currentSpy(&observer, &ModelItemObserver::currentIndexChanged);
        observer.setItemIndex(row);
        QCOMPARE(itemIndexSpy.count(), itemIndexSignals);
        QCOMPARE(itemSpy.count(), itemSignals);
        // Expected once for each row of the table, even for -1, where the index was already -1.
        QCOMPARE(currentSpy.count(), 1);
        QCOMPARE(observer.itemIndex(), expectedIndex);
        QCOMPARE(observer.item().isNull(), uid.isEmpty());
        if (!uid.isEmpty())
            QCOMPARE(itemField(observer, "uid"), uid);
    }

    void dataChangesRefreshOnlyForObservedRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("refreshes");
        QTest::addRow("observed name") << NameRole << 1;
        QTest::addRow("unobserved note") << NoteRole << 0;
    }

    void dataChangesRefreshOnlyForObservedRoles()
    {
        QFETCH(int, role);
        QFETCH(int, refreshes);
        QStandardItemModel model; // unsorted, so the row stays put
        model.setItemRoleNames({{UidRole, "uid"}, {NameRole, "name"}, {NoteRole, "note"}});
        model.appendRow(Fixture::item(QStringLiteral("a"), QStringLiteral("hall")));
        model.appendRow(Fixture::item(QStringLiteral("b"), QStringLiteral("attic")));
        ModelItemObserver observer;
        // Limits which role changes refresh the item, not which roles the item holds. "note" is
        // left out, so a change to it must send no itemChanged.
        observer.setRoles({QStringLiteral("name"), QStringLiteral("uid")});
        observer.setSourceModel(&model);
        observer.setFollowRoleName("uid");
        observer.setFollowValue(QStringLiteral("b"));
        QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
        // Row 1 is the followed "b". The new text differs from both stored values, "attic" and
        // "-"; QStandardItem sends no change for an equal value, and the test would then prove
        // nothing.
        model.item(1)->setData(QStringLiteral("changed"), role);
        QCOMPARE(itemSpy.count(), refreshes);
        // A change in another row never refreshes.
        model.item(0)->setData(QStringLiteral("other"), NameRole);
        QCOMPARE(itemSpy.count(), refreshes);
    }

    // Follows by value while the uids themselves change. The current row is kept as long as it
    // still holds the value; only when it loses it does a new search run over the model.
    void changedUidMovesTheFollow()
    {
        QStandardItemModel model;
        model.setItemRoleNames({{UidRole, "uid"}, {NameRole, "name"}});
        model.appendRow(Fixture::item(QStringLiteral("a"), QStringLiteral("hall")));
        model.appendRow(Fixture::item(QStringLiteral("b"), QStringLiteral("attic")));
        ModelItemObserver observer;
        observer.setSourceModel(&model);
        observer.setFollowRoleName("uid");
        observer.setFollowValue(QStringLiteral("b"));
        QCOMPARE(observer.currentIndex(), 1);
        // Row 0 takes "b" too: not the followed row, so nothing moves.
        model.item(0)->setData(QStringLiteral("b"), UidRole);
        QCOMPARE(observer.currentIndex(), 1);
        // The followed row gives "b" up: the search finds row 0.
        QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
        model.item(1)->setData(QStringLiteral("x"), UidRole);
        // Row 0 has held "b" since the earlier step, so the search lands there and the item
        // becomes that of "hall".
        QCOMPARE(observer.currentIndex(), 0);
        QCOMPARE(itemField(observer, "name"), QStringLiteral("hall"));
        QVERIFY(itemSpy.count() >= 1);
        // Nobody holds it any more.
        model.item(0)->setData(QStringLiteral("y"), UidRole);
        QCOMPARE(observer.currentIndex(), -1);
        QVERIFY(observer.item().isNull());
    }

    void writesThatChangeNothing()
    {
        Fixture f;
        ModelItemObserver observer;
        QCOMPARE(observer.indexByFieldId(0, QStringLiteral("a")), -1); // no model
        QCOMPARE(observer.indexByField("uid", QStringLiteral("a")), -1);
        observer.setSourceModel(&f.proxy);
        // Proxy row 3, since "4 boiler" sorts last; in the source "a" is row 0. An unknown role
        // name or role number gives -1, as does having no model.
        QCOMPARE(observer.indexByField("uid", QStringLiteral("a")), 3);
        QCOMPARE(observer.indexByField("missing", QStringLiteral("a")), -1);
        QCOMPARE(observer.indexByFieldId(-1, QStringLiteral("a")), -1);
        observer.setFollowRoleName("uid");
        observer.setFollowValue(QStringLiteral("c"));
        QSignalSpy valueSpy(&observer, &ModelItemObserver::itemSearchValueChanged);
        QSignalSpy roleSpy(&observer, &ModelItemObserver::itemSearchRoleChanged);
        QSignalSpy sortSpy(&observer, &ModelItemObserver::followItemAfterSortChanged);
        observer.setFollowValue(QStringLiteral("c"));
        QCOMPARE(valueSpy.count(), 0);
        observer.setFollowRoleName("uid");
        // Unlike the follow value, the role name is announced even when the same name is written
        // again.
        QCOMPARE(roleSpy.count(), 1);
        // The flag was not set before in this test, so false equals its starting state and no
        // signal is due.
        observer.setFollowItemAfterSort(false);
        QCOMPARE(sortSpy.count(), 0);
        observer.setFollowValue(QStringLiteral("nobody"));
        // The value counts as changed although no record holds it; the index then falls to -1 and
        // the item becomes null.
        QCOMPARE(valueSpy.count(), 1);
        QCOMPARE(observer.currentIndex(), -1);
        QVERIFY(observer.item().isNull());
    }

    void resetSearchesAgain()
    {
        Fixture f;
        ModelItemObserver observer;
        observer.setFollowItemAfterSort(true);
        observer.setSourceModel(&f.proxy);
        observer.setFollowRoleName("uid");
        observer.setFollowValue(QStringLiteral("c"));
        QCOMPARE(observer.currentIndex(), 1);
        QSignalSpy modelSpy(&observer, &ModelItemObserver::modelChanged);
        // The source is cleared and filled anew with "c" now first by name.
        f.source.setItemRoleNames({{UidRole, "uid"}, {NameRole, "name"}});
        f.source.clear();
        // "c" is absent when this row arrives and is found only with the next one, which sorts
        // above it: "0 first" takes row 0 and "9 last" moves to row 1.
        f.source.appendRow(Fixture::item(QStringLiteral("a"), QStringLiteral("9 last")));
        f.source.appendRow(Fixture::item(QStringLiteral("c"), QStringLiteral("0 first")));
        QVERIFY(modelSpy.count() >= 1);
        QCOMPARE(observer.currentIndex(), 0);
        QCOMPARE(itemField(observer, "name"), QStringLiteral("0 first"));
        // The new role names are taken: "note" is gone from the item.
        QVERIFY(!observer.item().toMap().contains(QStringLiteral("note")));
    }

    // Covers two ways of losing the model: detaching it with a null pointer, which sends each
    // signal once, and deleting it while attached. Both leave the observer without an item and
    // with index -1.
    void modelGoingAway()
    {
        Fixture f;
        ModelItemObserver observer;
        observer.setSourceModel(&f.proxy);
        observer.setItemIndex(1);
        QVERIFY(!observer.item().isNull());

        QSignalSpy currentSpy(&observer, &ModelItemObserver::currentIndexChanged);
        QSignalSpy modelSpy(&observer, &ModelItemObserver::modelChanged);
        observer.setSourceModel(nullptr);
        QVERIFY(observer.item().isNull());
        QCOMPARE(observer.itemIndex(), -1);
        QCOMPARE(currentSpy.count(), 1);
        QCOMPARE(modelSpy.count(), 1);

        // Has no parent, so the test owns it and deletes it below. It is not sorted, so it keeps
        // the source order a, b, c, d and row 2 is "c".
        auto *model = new QSortFilterProxyModel;
        model->setSourceModel(&f.source);
        observer.setSourceModel(model);
        observer.setItemIndex(2);
        QCOMPARE(itemField(observer, "uid"), QStringLiteral("c"));
        // Attaching and pointing may have signalled already; clearing leaves only what the
        // deletion sends.
        currentSpy.clear();
        modelSpy.clear();
        delete model;
        QVERIFY(observer.sourceModel() == nullptr);
        QVERIFY(observer.item().isNull());
        QCOMPARE(observer.itemIndex(), -1);
        QCOMPARE(observer.currentIndex(), -1);
        // Deletion resets the state without sending currentIndexChanged or modelChanged, unlike
        // setSourceModel(nullptr) above.
        QCOMPARE(currentSpy.count(), 0);
        QCOMPARE(modelSpy.count(), 0);
    }
};

TARVIK_TEST_MAIN(TestModelItemObserver)
#include "tst_modelitemobserver.moc"
