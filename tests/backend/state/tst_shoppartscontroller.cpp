/*
 * Exercises adding, renaming, removing and loading shop parts, and compares four views after the
 * calls: the controller's memory, its signals, the journal and the stored table. A controller has
 * to load before it takes changes; an empty map makes it read the table, a filled one replaces the
 * table's content. When a write fails, none of the four views may move. A restart is a second
 * controller on the same storage.
 */
#include "state/shoppartscontroller.h"

#include "statetestutils.h"
#include "tarviktest.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

class tst_ShopPartsController : public QObject
{
    Q_OBJECT

private slots:
    void addGivesFreshUids();
    void changeJournalsNames_data();
    void changeJournalsNames();
    void unknownUidChangesNothing();
    void removalIsVisibleToReceivers();
    void legacyPartsReplaceStoredOnes();
    void storedPartsReloadAfterRestart();
    void failedWriteKeepsMemoryAndStoreInStep_data();
    void failedWriteKeepsMemoryAndStoreInStep();
    void unreadableTableRefusesChanges();
};

void tst_ShopPartsController::addGivesFreshUids()
{
    StateTest::Site site;
    ShopPartsController parts(site.storage, site.journal);
    QVERIFY(parts.load({}));
    QSignalSpy added(&parts, &ShopPartsController::partsAdded);

    // Carries a uid of its own to show that addParts() does not use it: the returned uid is new
    // even when the same part is added twice, and equal names are allowed.
    const Model::ShopPart given(QUuid::createUuid(), u"Цех 1"_s);
    const QUuid first = parts.addParts(given);
    const QUuid second = parts.addParts(given);

    QVERIFY(!first.isNull());
    QVERIFY(first != given.uid && second != given.uid && first != second);
    QCOMPARE(added.count(), 2);
    QVERIFY(parts.contains(first) && parts.contains(second) && !parts.contains(given.uid));
    QCOMPARE(parts.parts().value(first), Model::ShopPart(first, u"Цех 1"_s));
    QCOMPARE(site.journalTexts(),
             (QStringList{u"Добавлен объект 'Цех 1'"_s, u"Добавлен объект 'Цех 1'"_s}));
    // The journal can be read in another language too; each addition has its entry there as well.
    QCOMPARE(site.journalTexts(u"en_GB"_s).size(), 2);
}

void tst_ShopPartsController::changeJournalsNames_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("entry");
    QTest::addRow("same name") << u"Склад"_s << u"Изменен объект 'Склад'"_s;
    QTest::addRow("new name") << u"Цех"_s << u"Изменен объект 'Склад' -> 'Цех'"_s;
    // Names are compared exactly, so a change of the first letter's case is a rename and gets the
    // form with the arrow.
    QTest::addRow("letter case counts") << u"склад"_s << u"Изменен объект 'Склад' -> 'склад'"_s;
}

void tst_ShopPartsController::changeJournalsNames()
{
    QFETCH(QString, newName);
    QFETCH(QString, entry);
    StateTest::Site site;
    ShopPartsController parts(site.storage, site.journal);
    QVERIFY(parts.load({}));
    // A null uid is enough for adding, since addParts() gives out its own. The change below must
    // use the returned one.
    const QUuid uid = parts.addParts(Model::ShopPart({}, u"Склад"_s));
    QSignalSpy changed(&parts, &ShopPartsController::partsChanged);

    QCOMPARE(parts.changeParts(Model::ShopPart(uid, newName)), ChangeResult::Done);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(parts.parts().value(uid).name, newName);
    QCOMPARE(site.journalTexts().last(), entry);
}

void tst_ShopPartsController::unknownUidChangesNothing()
{
    StateTest::Site site;
    ShopPartsController parts(site.storage, site.journal);
    QVERIFY(parts.load({}));
    const QUuid uid = parts.addParts(Model::ShopPart({}, u"A"_s));
    QSignalSpy changed(&parts, &ShopPartsController::partsChanged);
    QSignalSpy removed(&parts, &ShopPartsController::partsRemoved);
    // A freshly created uid cannot match the stored part, so both calls take the path for a
    // missing part.
    const QUuid unknown = QUuid::createUuid();

    QCOMPARE(parts.changeParts(Model::ShopPart(unknown, u"B"_s)), ChangeResult::NotFound);
    QCOMPARE(parts.removeParts(unknown), ChangeResult::NotFound);

    QCOMPARE(changed.count() + removed.count(), 0);
    QCOMPARE(parts.parts().size(), 1);
    QCOMPARE(parts.parts().value(uid).name, u"A"_s);
    // The one entry comes from addParts() above; the two rejected calls write none.
    QCOMPARE(site.journalTexts().size(), 1);
}

void tst_ShopPartsController::removalIsVisibleToReceivers()
{
    StateTest::Site site;
    ShopPartsController parts(site.storage, site.journal);
    QVERIFY(parts.load({}));
    const QUuid uid = parts.addParts(Model::ShopPart({}, u"Гараж"_s));
    // Three states are needed: empty if the slot never ran, true if it ran while the part was
    // still listed, false if the part was already gone. A plain bool would let a missing signal
    // pass as success.
    std::optional<bool> seenInside;
    // Both objects live in one thread, so the slot runs inside removeParts(), at the moment of the
    // signal, and sees what a receiver would see.
    connect(&parts, &ShopPartsController::partsRemoved, this,
            [&] { seenInside = parts.contains(uid); });

    QCOMPARE(parts.removeParts(uid), ChangeResult::Done);

    QCOMPARE(seenInside, std::optional<bool>(false));
    QCOMPARE(site.journalTexts().last(), u"Удален объект 'Гараж'"_s);
    QCOMPARE(site.storageFile().value(u"SELECT COUNT(*) FROM ShopParts"_s).toInt(), 0);
}

void tst_ShopPartsController::legacyPartsReplaceStoredOnes()
{
    StateTest::Site site;
    QUuid storedUid;
    {
        ShopPartsController parts(site.storage, site.journal);
        QVERIFY(parts.load({}));
        // Puts a row in the table that the later load has to displace, not merge with.
        storedUid = parts.addParts(Model::ShopPart({}, u"Старый"_s));
    }
    const Model::ShopPart legacy(QUuid::createUuid(), u"Из проекта"_s);
    ShopPartsController parts(site.storage, site.journal);
    QSignalSpy added(&parts, &ShopPartsController::partsAdded);

    // Unlike addParts(), loading keeps the uid it is given, so references to the part from
    // elsewhere stay valid. It sends no partsAdded either.
    QVERIFY(parts.load({{legacy.uid, legacy}}));

    QCOMPARE(parts.parts(), (QHash<QUuid, Model::ShopPart>{{legacy.uid, legacy}}));
    QCOMPARE(added.count(), 0);
    // Loading with an empty map reads the table, which shows that the replacement was written and
    // that the old part is gone from the disk.
    ShopPartsController reloaded(site.storage, site.journal);
    QVERIFY(reloaded.load({}));
    QCOMPARE(reloaded.parts(), parts.parts());
    QVERIFY(!reloaded.contains(storedUid));
}

void tst_ShopPartsController::storedPartsReloadAfterRestart()
{
    StateTest::Site site;
    QHash<QUuid, Model::ShopPart> before;
    {
        ShopPartsController parts(site.storage, site.journal);
        QVERIFY(parts.load({}));
        QVERIFY(parts.parts().isEmpty());
        parts.addParts(Model::ShopPart({}, u"Один"_s));
        const QUuid second = parts.addParts(Model::ShopPart({}, u"Два"_s));
        // Renames a part that is already stored, so the reload has to show the updated row and not
        // the name it was added with.
        QCOMPARE(parts.changeParts(Model::ShopPart(second, u"Три"_s)), ChangeResult::Done);
        before = parts.parts();
    }
    ShopPartsController parts(site.storage, site.journal);
    QVERIFY(parts.load({}));
    QCOMPARE(parts.parts(), before);
}

void tst_ShopPartsController::failedWriteKeepsMemoryAndStoreInStep_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addRow("add") << u"INSERT"_s;
    QTest::addRow("change") << u"UPDATE"_s;
    QTest::addRow("remove") << u"DELETE"_s;
}

void tst_ShopPartsController::failedWriteKeepsMemoryAndStoreInStep()
{
    QFETCH(QString, statement);
    StateTest::Site site;
    ShopPartsController parts(site.storage, site.journal);
    QVERIFY(parts.load({}));
    const QUuid uid = parts.addParts(Model::ShopPart({}, u"Есть"_s));
    const QHash<QUuid, Model::ShopPart> before = parts.parts();
    // The first part has left its own entry, so the check after the failure compares against this
    // count and not against zero.
    const int entries = site.journalTexts().size();
    // Blocks a single kind of statement, after the first part is stored: the change and the
    // removal need an existing row to work on.
    QVERIFY(site.failWrites(u"ShopParts"_s, statement));
    QSignalSpy added(&parts, &ShopPartsController::partsAdded);
    QSignalSpy changed(&parts, &ShopPartsController::partsChanged);
    QSignalSpy removed(&parts, &ShopPartsController::partsRemoved);

    // addParts() reports a failed write with a null uid, the other two with ChangeResult::Refused.
    if (statement == u"INSERT"_s)
        QVERIFY(parts.addParts(Model::ShopPart({}, u"Новый"_s)).isNull());
    else if (statement == u"UPDATE"_s)
        QCOMPARE(parts.changeParts(Model::ShopPart(uid, u"Другой"_s)), ChangeResult::Refused);
    else
        QCOMPARE(parts.removeParts(uid), ChangeResult::Refused);

    QCOMPARE(parts.parts(), before);
    QCOMPARE(added.count() + changed.count() + removed.count(), 0);
    QCOMPARE(site.journalTexts().size(), entries);
    // The row still has its old name, so neither the rename nor the removal left a trace in the
    // table.
    QCOMPARE(site.storageFile().value(u"SELECT name FROM ShopParts"_s).toString(), u"Есть"_s);
}

void tst_ShopPartsController::unreadableTableRefusesChanges()
{
    StateTest::Site site;
    {
        ShopPartsController parts(site.storage, site.journal);
        // This first load sets up the table and its version row, which the rename below relies on.
        QVERIFY(parts.load({}));
    }
    // The version row says the table exists, so nothing re-creates it: every read fails.
    QVERIFY(site.storageFile().exec(u"ALTER TABLE ShopParts RENAME TO Elsewhere"_s));
    ShopPartsController parts(site.storage, site.journal);

    // A failed load is not treated as an empty list: the controller stays unloaded and refuses
    // additions, so nothing is built on data it could not read.
    QVERIFY(!parts.load({}));

    QVERIFY(!parts.isLoaded());
    QVERIFY(parts.addParts(Model::ShopPart({}, u"Новый"_s)).isNull());
    QVERIFY(parts.parts().isEmpty());
    QVERIFY(site.journalTexts().isEmpty());
}

TARVIK_TEST_MAIN(tst_ShopPartsController)
#include "tst_shoppartscontroller.moc"
