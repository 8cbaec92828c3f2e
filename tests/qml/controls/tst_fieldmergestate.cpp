// The merge state behind every editor's FieldMerge against the client's connection: the
// records handed in while it is down, and that same record again once it is back, are no
// reading of the server; the server's own record after it is taken in as any other, against
// the record held before the connection went.
#include "fakecommunicator.h"

#include "communicator/clientcontext.h"
#include "qml/controls/fieldmergestate.h"

#include "tarviktest.h"

#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

class tst_FieldMergeState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutACommunicatorRecordsAreReadings();
    void recordsOfALostConnectionAreNoReading_data();
    void recordsOfALostConnectionAreNoReading();
    void recordRemovedIsGoneOnlyWhileConnected();
    void clashesKeptFromAPartsEditor();

private:
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<ClientContext::Scope> m_context;
};

void tst_FieldMergeState::init()
{
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    m_context = std::make_unique<ClientContext::Scope>(ClientContext::Objects{m_comm.get()});
}

void tst_FieldMergeState::cleanup()
{
    m_context.reset();
    m_comm.reset();
}

void tst_FieldMergeState::withoutACommunicatorRecordsAreReadings()
{
    const ClientContext::Scope none(ClientContext::Objects{});
    FieldMergeState merge;
    QVERIFY(merge.connected());
    merge.begin({{u"name"_s, u"A"_s}}, {{u"name"_s, u"A"_s}});
    QCOMPARE(merge.take({{u"name"_s, u"C"_s}}, {{u"name"_s, u"A"_s}}), (QVariantMap{{u"name"_s, u"C"_s}}));
}

void tst_FieldMergeState::recordsOfALostConnectionAreNoReading_data()
{
    QTest::addColumn<QVariantMap>("offline");
    // What the server holds once the connection is back, and what the fields then take.
    QTest::addColumn<QVariantMap>("back");
    QTest::addColumn<QVariantMap>("taken");

    const QVariantMap stored{{u"name"_s, u"A"_s}, {u"size"_s, 1}};
    QTest::addRow("emptied, back as it was") << QVariantMap() << stored << QVariantMap();
    QTest::addRow("emptied, changed elsewhere meanwhile")
            << QVariantMap() << QVariantMap{{u"name"_s, u"A"_s}, {u"size"_s, 2}}
            << QVariantMap{{u"size"_s, 2}};
    QTest::addRow("a default record, back as it was")
            << QVariantMap{{u"name"_s, QString()}, {u"size"_s, 0}} << stored << QVariantMap();
}

void tst_FieldMergeState::recordsOfALostConnectionAreNoReading()
{
    QFETCH(QVariantMap, offline);
    QFETCH(QVariantMap, back);
    QFETCH(QVariantMap, taken);

    FieldMergeState merge;
    QSignalSpy connected(&merge, &FieldMergeState::connectedChanged);
    QSignalSpy elsewhere(&merge, &FieldMergeState::changedElsewhere);
    QVERIFY(merge.connected());
    const QVariantMap stored{{u"name"_s, u"A"_s}, {u"size"_s, 1}};
    const QVariantMap shown{{u"name"_s, u"B"_s}, {u"size"_s, 1}};
    merge.begin(stored, stored);

    m_comm->disconnectFromServer();
    QVERIFY(!merge.connected());
    QCOMPARE(connected.size(), 1);
    QCOMPARE(merge.take(offline, shown), QVariantMap());
    // Connecting again, the login not yet answered: the lists hold what they held while down.
    QVERIFY(m_comm->init(u"127.0.0.1:1"_s, u"admin"_s, u"rpjda"_s));
    QCOMPARE(m_comm->status(), AbstractBackendCommunicator::Connecting);
    QVERIFY(!merge.connected());
    QCOMPARE(merge.take(offline, shown), QVariantMap());
    QCOMPARE(elsewhere.size(), 0);
    // Again once connected, while the lists are not filled yet.
    m_comm->login();
    QVERIFY(merge.connected());
    QCOMPARE(connected.size(), 2);
    QCOMPARE(merge.take(offline, shown), QVariantMap());
    QCOMPARE(elsewhere.size(), 0);
    QVERIFY(merge.edited(shown));
    QCOMPARE(merge.serverRecord(), stored);

    QCOMPARE(merge.take(back, shown), taken);
    QCOMPARE(elsewhere.size(), taken.isEmpty() ? 0 : 1);
    // The fields with what they took: the name is the one edit still.
    QVariantMap after = shown;
    after.insert(taken);
    QCOMPARE(merge.edits(after), (QVariantMap{{u"name"_s, u"B"_s}}));
}

// A record whose row is gone from the lists is gone only while connected: an emptied list is
// no reading then, and the record of the lost connection is the emptied one; once the
// connection is back and the row still is not, the record as last held stands for it, until
// the server's lists hold it again.
void tst_FieldMergeState::recordRemovedIsGoneOnlyWhileConnected()
{
    FieldMergeState merge;
    QSignalSpy gone(&merge, &FieldMergeState::goneChanged);
    const QVariantMap stored{{u"name"_s, u"A"_s}, {u"size"_s, 1}};
    merge.hold(stored);
    merge.begin(stored, stored);
    QVERIFY(!merge.gone());

    m_comm->disconnectFromServer();
    merge.hold(QVariant::fromValue(nullptr));
    QVERIFY(!merge.gone());
    QCOMPARE(merge.heldRecord(), QVariantMap());
    QCOMPARE(gone.size(), 0);

    m_comm->login();
    QVERIFY(merge.connected());
    QVERIFY(merge.gone());
    QCOMPARE(gone.size(), 1);
    QCOMPARE(merge.heldRecord(), stored);

    // Removed for good while connected, then the connection lost: said no more.
    m_comm->disconnectFromServer();
    QVERIFY(!merge.gone());
    QCOMPARE(gone.size(), 2);
    m_comm->login();
    QVERIFY(merge.gone());

    merge.hold(stored);
    QVERIFY(!merge.gone());
    QCOMPARE(gone.size(), 4);
    // Undefined is no row either, and the end lets go of the record held.
    merge.hold(QVariant());
    QVERIFY(merge.gone());
    merge.end();
    QVERIFY(!merge.gone());
    QCOMPARE(merge.heldRecord(), QVariantMap());
}

// A field's dialog named another station's change of the part it edits, and the fields took
// its edit in (the server's value of that part had been taken in beneath the dialog): the
// save of that edit writes over the other station's change, and says so; once the fields hold
// what the server does, no clash is left. Before the merge begins there is nothing to keep.
void tst_FieldMergeState::clashesKeptFromAPartsEditor()
{
    FieldMergeState merge;
    merge.keepClashes({u"list"_s});
    QVERIFY(merge.clashes().isEmpty());
    merge.begin({{u"name"_s, u"A"_s}, {u"list"_s, QVariantList{1}}}, {{u"name"_s, u"A"_s}, {u"list"_s, QVariantList{1}}});
    // The other station's list, taken in while the dialog held the edit.
    QCOMPARE(merge.take({{u"name"_s, u"A"_s}, {u"list"_s, QVariantList{2}}},
                        {{u"name"_s, u"A"_s}, {u"list"_s, QVariantList{1}}}),
             (QVariantMap{{u"list"_s, QVariantList{2}}}));
    const QVariantMap edited{{u"name"_s, u"A"_s}, {u"list"_s, QVariantList{3}}};
    QVERIFY(merge.clashesIn(edited).isEmpty());
    QSignalSpy told(&merge, &FieldMergeState::clashesChanged);
    merge.keepClashes({u"list"_s, QString()});
    QCOMPARE(merge.clashes(), QStringList{u"list"_s});
    QCOMPARE(told.size(), 1);
    QCOMPARE(merge.clashesIn(edited), QStringList{u"list"_s});
    // Kept once, however often it is named.
    merge.keepClashes({u"list"_s});
    QCOMPARE(merge.clashes(), QStringList{u"list"_s});
    QCOMPARE(told.size(), 1);
    // The fields back at the server's list: nothing is written over it.
    QVERIFY(merge.clashesIn({{u"name"_s, u"A"_s}, {u"list"_s, QVariantList{2}}}).isEmpty());
    merge.end();
    QVERIFY(merge.clashes().isEmpty());
}

TARVIK_TEST_MAIN(tst_FieldMergeState)
#include "tst_fieldmergestate.moc"
