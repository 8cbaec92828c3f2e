/*
 * Runs ZonesController against a ShopPartsController, a storage file and a journal, and compares
 * what a call returns with the signals, stored rows and journal texts it leaves. Plan wires the
 * three together; its load() must succeed before parts and zones are added, and parts come first
 * because zones refer to them by uid. Changes follow one pattern: copy a zone out of the
 * controller, edit the copy, hand it back. Restarts are played by building new controllers on the
 * same Site, and refused writes by making one kind of SQL statement fail.
 */
#include "state/shoppartscontroller.h"
#include "state/zonescontroller.h"

#include "statetestutils.h"
#include "tarviktest.h"

#include <QCryptographicHash>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Plan parts and zones on one site, as the backend state builds them.
struct Plan
{
    Plan()
        : parts(site.storage, site.journal)
        , zones(parts, site.storage, site.journal, site.translator)
    { }

    // Parts go first, since loading zones drops those whose part is not known. If the parts fail
    // to load, && skips the zones, so a test of that case must call the two loads itself.
    bool load() { return parts.load({}) && zones.load({}); }

    // The uid stays unset because addZone gives its own. An empty name asks addZone for a default
    // one.
    Model::Zone zoneOn(const QUuid &part, const QString &name) const
    {
        Model::Zone zone;
        zone.partUid = part;
        zone.name = name;
        return zone;
    }

    // A stored zone on a new part, turned into an image zone that names the picture.
    Model::Zone imageZone(const QString &name, const Model::ImageItem::Image &image)
    {
        // The part and the zone leave one journal entry each, so a test that uses this helper
        // finds its own entries from index 2 on.
        const QUuid part = parts.addParts(Model::ShopPart({}, u"1"_s));
        Model::Zone zone = *zones.zone(zones.addZone(zoneOn(part, name)));
        // Only the returned copy becomes an image zone. The controller's zone keeps its Rect shape
        // until setZoneImage accepts the copy.
        zone.shape = Model::ZoneShape::Image;
        zone.shapeParams.insert(u"hash"_s, QString::fromLatin1(hashOf(image).toHex()));
        return zone;
    }

    // Gives the 32 raw digest bytes, the form zoneImage and hasZoneImage take. A zone's "hash"
    // parameter holds the same digest as 64 lowercase hex characters, so callers convert with
    // toHex.
    static QByteArray hashOf(const Model::ImageItem::Image &image)
    {
        return QCryptographicHash::hash(image.data, QCryptographicHash::Sha256);
    }

    // The order of these members matters: they are constructed from top to bottom, and the
    // controllers take references to what stands above them. Destruction runs the other way, so
    // the site goes last.
    StateTest::Site site;
    ShopPartsController parts;
    ZonesController zones;
};

// An unset optional means the field was not given, which differs from an empty string. Leaving out
// the text gives a state with a colour only.
Model::ZoneState state(const QUuid &uid, std::optional<QString> color,
                       std::optional<QString> text = std::nullopt)
{
    Model::ZoneState state(uid);
    state.color = std::move(color);
    state.statusText = std::move(text);
    return state;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot of the same
// name with "_data" added. The class has no fields, so tests hand nothing to each other: they
// build their own Plan or Site.
class tst_ZonesController : public QObject
{
    Q_OBJECT

private slots:
    void defaultNames_data();
    void defaultNames();
    void defaultNameInServerLanguage();
    void defaultNameInTheAskersLanguage();
    void addGivesFreshUidAndJournals();
    void changeJournalsNamesAndKeepsState();
    void unknownUidChangesNothing();
    void removingPartRemovesItsZones();
    void failedPartLoadRemovesNoZones();
    void legacyZonesReplaceStoredOnes();
    void legacyZonesKeepThePicturesTheyName();
    void failedWriteIsRefused_data();
    void failedWriteIsRefused();
    void zoneStates_data();
    void zoneStates();
    void removalDropsState();
    void zoneImage();
    void zoneImageRefusals();
    void zoneImageMustBeNamedByItsZone_data();
    void zoneImageMustBeNamedByItsZone();
};

void tst_ZonesController::defaultNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::addRow("empty table") << QStringList{} << u"Зона 01"_s;
    // The lowest free number is taken, not the highest plus one: with 01 and 03 in use the answer
    // is 02.
    QTest::addRow("gap") << QStringList{u"Зона 01"_s, u"Зона 03"_s} << u"Зона 02"_s;
    // Fills 01 to 09, so the next number needs no leading zero: numbers are padded to two digits,
    // giving "10" and not "010".
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine << u"Зона 0%1"_s.arg(i);
    QTest::addRow("tenth") << nine << u"Зона 10"_s;
    // Three zones exist, yet the number is still 01: names that do not fit the pattern use up no
    // number, so it is not a count of zones.
    QTest::addRow("other names") << QStringList{u"A"_s, u"B"_s, u"C"_s} << u"Зона 01"_s;
    // Names are compared with regard to case, so the lower-case name leaves "Зона 01" free.
    QTest::addRow("case counts") << QStringList{u"зона 01"_s} << u"Зона 01"_s;
}

void tst_ZonesController::defaultNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    Plan plan;
    QVERIFY(plan.load());
    // Existing names alternate between the parts, index 0 on the second and index 1 on the first.
    // In the "gap" row 01 sits on the second part and 03 on the first, so a search of the first
    // part alone would wrongly answer 01.
    const QUuid first = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid second = plan.parts.addParts(Model::ShopPart({}, u"2"_s));
    // Names count on every plan part.
    for (qsizetype i = 0; i < existing.size(); ++i)
        QVERIFY(!plan.zones.addZone(plan.zoneOn(i % 2 ? first : second, existing.at(i))).isNull());

    const QUuid uid = plan.zones.addZone(plan.zoneOn(first, {}));

    QCOMPARE(plan.zones.zone(uid)->name, expected);
    // The entry carries the name that was chosen, not the empty one that was passed in.
    QCOMPARE(plan.site.journalTexts().last(), u"Добавлена зона '%1'"_s.arg(expected));
    // A name of one blank is a name.
    const QUuid blank = plan.zones.addZone(plan.zoneOn(first, u" "_s));
    QCOMPARE(plan.zones.zone(blank)->name, u" "_s);
}

void tst_ZonesController::defaultNameInServerLanguage()
{
    Plan plan;
    // The server's texts are its own, whatever a client reads: an English pattern is used
    // only when the server's language has one.
    plan.site.translator.table.insert({u"en_GB"_s, u"Зона %1"_s}, u"Zone %1"_s);
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    // No locale is passed here, so the ru_RU server text applies and the en_GB entry in the table
    // has no effect.
    QCOMPARE(plan.zones.zone(plan.zones.addZone(plan.zoneOn(part, {})))->name, u"Зона 01"_s);

    // A server text without its number: the suffixes accumulate.
    plan.site.translator.table.insert({u"ru_RU"_s, u"Зона %1"_s}, u"Зона"_s);
    // Without a %1 in the pattern each number gives the same text. The earlier "Зона 01" does not
    // clash with it, so the bare word is free the first time.
    QCOMPARE(plan.zones.zone(plan.zones.addZone(plan.zoneOn(part, {})))->name, u"Зона"_s);
    // The bare word is now taken and gets "(1)". On the next call that is taken as well, and "(2)"
    // is added to the already suffixed text instead of replacing the suffix.
    QCOMPARE(plan.zones.zone(plan.zones.addZone(plan.zoneOn(part, {})))->name, u"Зона(1)"_s);
    QCOMPARE(plan.zones.zone(plan.zones.addZone(plan.zoneOn(part, {})))->name, u"Зона(1)(2)"_s);
}

// A zone added without a name is named in the language of the one who asked for it: an
// operator of an English client reads "Zone 01" where a Russian one reads "Зона 01", and the
// numbers of each language count on their own names.
void tst_ZonesController::defaultNameInTheAskersLanguage()
{
    Plan plan;
    plan.site.translator.table.insert({u"en_GB"_s, u"Зона %1"_s}, u"Zone %1"_s);
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    // Passes the locale as addZone's second argument and reads the name back from the controller,
    // so the stored name is compared.
    const auto added = [&](const QString &locale) {
        return plan.zones.zone(plan.zones.addZone(plan.zoneOn(part, {}), locale))->name;
    };
    QCOMPARE(added(u"en_GB"_s), u"Zone 01"_s);
    QCOMPARE(added(u"en_GB"_s), u"Zone 02"_s);
    // Two zones exist by now, but "Zone 01" and "Zone 02" do not occupy Russian numbers, so this
    // count starts at 01.
    QCOMPARE(added(u"ru_RU"_s), u"Зона 01"_s);
    // A language without a catalogue, and none given: the server's own.
    QCOMPARE(added(u"de_DE"_s), u"Зона 02"_s);
    QCOMPARE(added(QString()), u"Зона 03"_s);
    // The three Russian names added in between did not move the English count on from 02.
    QCOMPARE(added(u"en_GB"_s), u"Zone 03"_s);
    // The journal keeps the name as given.
    QCOMPARE(plan.site.journalTexts().last(), u"Добавлена зона 'Zone 03'"_s);
}

void tst_ZonesController::addGivesFreshUidAndJournals()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    QSignalSpy added(&plan.zones, &ZonesController::zonesAdded);
    Model::Zone given = plan.zoneOn(part, u"Склад"_s);
    // A caller's uid must not be taken over, so a real one is set here to show that it is
    // replaced.
    given.uid = QUuid::createUuid();
    given.shape = Model::ZoneShape::Dot;
    given.x = 12.5;

    const QUuid uid = plan.zones.addZone(given);
    // Adding the same record again is no error: it becomes a second zone with its own uid, and a
    // name may occur twice.
    const QUuid duplicate = plan.zones.addZone(given);

    QVERIFY(uid != given.uid && duplicate != uid);
    QCOMPARE(added.count(), 2);
    // Differs from the given record in the uid alone, so the shape, the position and the name have
    // to come through unchanged.
    Model::Zone expected = given;
    expected.uid = uid;
    QVERIFY(plan.zones.zone(uid)->sameContent(expected));
    // A new zone has no state entry until setZoneState names it.
    QVERIFY(plan.zones.zoneStates().isEmpty());
    QVERIFY(!plan.zones.contains(given.uid));
    // Index 0 is the entry for the added part, so the comparison starts after it.
    QCOMPARE(plan.site.journalTexts().mid(1),
             (QStringList{u"Добавлена зона 'Склад'"_s, u"Добавлена зона 'Склад'"_s}));
    // A restart reads the stored zones back.
    ZonesController reloaded(plan.parts, plan.site.storage, plan.site.journal,
                             plan.site.translator);
    // An empty hand-over makes load read the stored zones. A filled one would replace them.
    QVERIFY(reloaded.load({}));
    QVERIFY(reloaded.zone(uid)->sameContent(expected));
    QCOMPARE(reloaded.zones().size(), 2);
}

void tst_ZonesController::changeJournalsNamesAndKeepsState()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid uid = plan.zones.addZone(plan.zoneOn(part, u"Холл"_s));
    // Set before the edits, to show at the end that changing a zone leaves its state alone.
    plan.zones.setZoneState({state(uid, u"#ff0000"_s)});
    QSignalSpy changed(&plan.zones, &ZonesController::zonesChanged);

    Model::Zone zone = *plan.zones.zone(uid);
    zone.width = 7;
    // The name is unchanged here, so the journal entry shows it once, without an arrow.
    QCOMPARE(plan.zones.changeZones(zone), ChangeResult::Done);
    // Differs from the old name in case only. That still counts as a rename and is journalled as
    // old -> new.
    zone.name = u"холл"_s;
    QCOMPARE(plan.zones.changeZones(zone), ChangeResult::Done);

    QCOMPARE(changed.count(), 2);
    QCOMPARE(plan.zones.zone(uid)->width, 7.0);
    // Skips the entries for the added part and the added zone.
    QCOMPARE(plan.site.journalTexts().mid(2),
             (QStringList{u"Изменена зона 'Холл'"_s, u"Изменена зона 'Холл' -> 'холл'"_s}));
    QCOMPARE(plan.zones.zoneStates().value(uid), state(uid, u"#ff0000"_s));
}

void tst_ZonesController::unknownUidChangesNothing()
{
    Plan plan;
    QVERIFY(plan.load());
    QSignalSpy changed(&plan.zones, &ZonesController::zonesChanged);
    QSignalSpy removed(&plan.zones, &ZonesController::zonesRemoved);
    Model::Zone stranger;
    stranger.uid = QUuid::createUuid();

    QCOMPARE(plan.zones.changeZones(stranger), ChangeResult::NotFound);
    QCOMPARE(plan.zones.removeZones(stranger.uid), ChangeResult::NotFound);

    QVERIFY(!plan.zones.zone(stranger.uid));
    // Counts cannot be negative, so a sum of zero proves that neither signal was sent.
    QCOMPARE(changed.count() + removed.count(), 0);
    QVERIFY(plan.site.journalTexts().isEmpty());
}

void tst_ZonesController::removingPartRemovesItsZones()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid gone = plan.parts.addParts(Model::ShopPart({}, u"Уходит"_s));
    const QUuid stays = plan.parts.addParts(Model::ShopPart({}, u"Остаётся"_s));
    const QUuid drawn = plan.zones.addZone(plan.zoneOn(gone, u"Двойник"_s));
    // Both zones on the part bear the same name, so the journal text expected below does not
    // depend on the order in which a hash lists them.
    plan.zones.addZone(plan.zoneOn(gone, u"Двойник"_s));
    const QUuid kept = plan.zones.addZone(plan.zoneOn(stays, u"Своя"_s));
    // One of them is drawn as a picture, which goes with it.
    const Model::ImageItem::Image picture(QByteArray("\x89PNG gone"), u"png"_s);
    Model::Zone asPicture = *plan.zones.zone(drawn);
    asPicture.shape = Model::ZoneShape::Image;
    asPicture.shapeParams.insert(u"hash"_s, QString::fromLatin1(Plan::hashOf(picture).toHex()));
    QCOMPARE(plan.zones.setZoneImage(asPicture, picture), ChangeResult::Done);
    QSignalSpy removed(&plan.zones, &ZonesController::zonesRemoved);
    // Counted after the preparation, so that mid(entries) below holds the entries of the removal
    // alone.
    const int entries = plan.site.journalTexts().size();

    // Only the parts controller is called. The zones follow from its removal, which is why the
    // part's journal entry comes before the one for the zones.
    QCOMPARE(plan.parts.removeParts(gone), ChangeResult::Done);

    // Two zones go with one signal and one journal entry, not one of each per zone.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(plan.zones.zones().keys(), QList<QUuid>{kept});
    QCOMPARE(plan.site.journalTexts().mid(entries),
             (QStringList{u"Удален объект 'Уходит'"_s, u"Удалены зоны [Двойник, Двойник]"_s}));
    // Asks the file as well as the controller, since a zone dropped only from memory would be back
    // after a restart.
    QCOMPARE(plan.site.storageFile().value(u"SELECT COUNT(*) FROM Zones"_s).toInt(), 1);
    QVERIFY(!plan.zones.hasZoneImage(Plan::hashOf(picture)));

    // Nothing dangling: no entry, no signal.
    QCOMPARE(plan.parts.removeParts(plan.parts.addParts(Model::ShopPart({}, u"Пусто"_s))),
             ChangeResult::Done);
    // Still the count from the first removal: a part without zones adds nothing to it.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(plan.site.journalTexts().last(), u"Удален объект 'Пусто'"_s);
}

void tst_ZonesController::failedPartLoadRemovesNoZones()
{
    // Declared outside the block below, so the storage outlives the first pair of controllers and
    // the second pair finds what they stored.
    StateTest::Site site;
    {
        ShopPartsController parts(site.storage, site.journal);
        ZonesController zones(parts, site.storage, site.journal, site.translator);
        QVERIFY(parts.load({}) && zones.load({}));
        zones.addZone([&] {
            Model::Zone zone;
            zone.partUid = parts.addParts(Model::ShopPart({}, u"1"_s));
            return zone;
        }());
    }
    // With its table renamed, the parts controller cannot load, while the Zones table stays
    // readable.
    QVERIFY(site.storageFile().exec(u"ALTER TABLE ShopParts RENAME TO Elsewhere"_s));
    ShopPartsController parts(site.storage, site.journal);
    ZonesController zones(parts, site.storage, site.journal, site.translator);
    QVERIFY(!parts.load({}));

    // The parts controller knows no parts now, so each stored zone looks as if its part were gone.
    // A failed load must not be taken for an empty plan, or the zones would be deleted from the
    // store.
    QVERIFY(zones.load({}));

    QCOMPARE(zones.zones().size(), 1);
    QCOMPARE(site.storageFile().value(u"SELECT COUNT(*) FROM Zones"_s).toInt(), 1);
}

void tst_ZonesController::legacyZonesReplaceStoredOnes()
{
    StateTest::Site site;
    Model::ShopPart part(QUuid::createUuid(), u"Цех"_s);
    Model::Zone legacy;
    legacy.uid = QUuid::createUuid();
    legacy.partUid = part.uid;
    legacy.name = u"Старая"_s;
    // Copies the legacy zone, then gets a part uid that belongs to no part, so loading has to drop
    // it.
    Model::Zone orphan = legacy;
    orphan.uid = QUuid::createUuid();
    orphan.partUid = QUuid::createUuid();
    orphan.name = u"Без цеха"_s;
    const QHash<QUuid, Model::Zone> handedOver{{legacy.uid, legacy}, {orphan.uid, orphan}};
    QUuid stored;
    {
        ShopPartsController parts(site.storage, site.journal);
        ZonesController zones(parts, site.storage, site.journal, site.translator);
        QVERIFY(parts.load({}) && zones.load({}));
        // Stored before the hand-over and not contained in it, so it must be gone afterwards.
        stored = zones.addZone(Model::Zone());
    }
    // The same hand-over twice: a retried import meets its own uids in the store.
    for (int round = 0; round < 2; ++round) {
        ShopPartsController parts(site.storage, site.journal);
        ZonesController zones(parts, site.storage, site.journal, site.translator);
        QVERIFY(parts.load({{part.uid, part}}));
        // The spy has to exist before load, because the signal for the dropped orphan is sent
        // during it.
        QSignalSpy removed(&zones, &ZonesController::zonesRemoved);

        QVERIFY(zones.load(handedOver));

        QCOMPARE(zones.zones().keys(), QList<QUuid>{legacy.uid});
        // The controllers are new in each round, so the count starts again at zero and both rounds
        // must report the orphan once.
        QCOMPARE(removed.count(), 1);
        // Names the orphan only. The stored zones that the hand-over replaces are not listed as
        // removed.
        QCOMPARE(site.journalTexts().last(), u"Удалены зоны [Без цеха]"_s);
    }
    ShopPartsController parts(site.storage, site.journal);
    ZonesController zones(parts, site.storage, site.journal, site.translator);
    // Loading without a hand-over shows that the replacement was written to the store and not just
    // held in memory.
    QVERIFY(parts.load({}) && zones.load({}));
    QCOMPARE(zones.zones().keys(), QList<QUuid>{legacy.uid});
    QVERIFY(!zones.contains(stored));
}

// The hand-over replaces the stored zones; a picture a handed-over zone names stays, one that
// none names goes once all are in.
void tst_ZonesController::legacyZonesKeepThePicturesTheyName()
{
    StateTest::Site site;
    Model::ShopPart part(QUuid::createUuid(), u"Цех"_s);
    const Model::ImageItem::Image named("\x89PNG named", u"png"_s);
    const Model::ImageItem::Image dropped("\x89PNG dropped", u"png"_s);
    {
        ShopPartsController parts(site.storage, site.journal);
        ZonesController zones(parts, site.storage, site.journal, site.translator);
        QVERIFY(parts.load({{part.uid, part}}) && zones.load({}));
        for (const Model::ImageItem::Image &picture : {named, dropped}) {
            Model::Zone zone;
            zone.partUid = part.uid;
            // Reads the zone back for its uid: setZoneImage answers NotFound for a zone the
            // controller does not hold.
            zone = *zones.zone(zones.addZone(zone));
            zone.shape = Model::ZoneShape::Image;
            zone.shapeParams.insert(u"hash"_s, QString::fromLatin1(Plan::hashOf(picture).toHex()));
            QCOMPARE(zones.setZoneImage(zone, picture), ChangeResult::Done);
        }
    }
    Model::Zone legacy;
    legacy.uid = QUuid::createUuid();
    legacy.partUid = part.uid;
    legacy.name = u"Старая"_s;
    legacy.shape = Model::ZoneShape::Image;
    // The hand-over carries the digest but no picture bytes, so those can only come from what was
    // stored before.
    legacy.shapeParams.insert(u"hash"_s, QString::fromLatin1(Plan::hashOf(named).toHex()));

    ShopPartsController parts(site.storage, site.journal);
    ZonesController zones(parts, site.storage, site.journal, site.translator);
    QVERIFY(parts.load({{part.uid, part}}));
    // The zone that first named the picture is replaced here. Clearing unused pictures before the
    // legacy zone is in would delete the bytes it needs.
    QVERIFY(zones.load({{legacy.uid, legacy}}));
    QCOMPARE(zones.zones().keys(), QList<QUuid>{legacy.uid});
    const std::optional<Model::ImageItem::Image> kept = zones.zoneImage(Plan::hashOf(named));
    QVERIFY(kept);
    QCOMPARE(kept->data, named.data);
    QVERIFY(!zones.hasZoneImage(Plan::hashOf(dropped)));
}

void tst_ZonesController::failedWriteIsRefused_data()
{
    // The kind of SQL statement that is made to fail on the Zones table. The test picks the
    // controller call that needs this statement.
    QTest::addColumn<QString>("statement");
    QTest::addRow("add") << u"INSERT"_s;
    QTest::addRow("change") << u"UPDATE"_s;
    QTest::addRow("remove") << u"DELETE"_s;
}

void tst_ZonesController::failedWriteIsRefused()
{
    QFETCH(QString, statement);
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid uid = plan.zones.addZone(plan.zoneOn(part, u"Есть"_s));
    const QHash<QUuid, Model::Zone> before = plan.zones.zones();
    const int entries = plan.site.journalTexts().size();
    // Comes after the zone was added, because the INSERT row would otherwise refuse the
    // preparation too.
    QVERIFY(plan.site.failWrites(u"Zones"_s, statement));
    QSignalSpy added(&plan.zones, &ZonesController::zonesAdded);
    QSignalSpy changed(&plan.zones, &ZonesController::zonesChanged);
    QSignalSpy removed(&plan.zones, &ZonesController::zonesRemoved);
    Model::Zone renamed = before.value(uid);
    renamed.name = u"Другая"_s;

    if (statement == u"INSERT"_s)
        QVERIFY(plan.zones.addZone(plan.zoneOn(part, {})).isNull());
    else if (statement == u"UPDATE"_s)
        QCOMPARE(plan.zones.changeZones(renamed), ChangeResult::Refused);
    else
        QCOMPARE(plan.zones.removeZones(uid), ChangeResult::Refused);

    // A refused write must leave memory, signals, journal and file as they were. An early change
    // in memory would show in the size or the name.
    QCOMPARE(plan.zones.zones().size(), 1);
    QCOMPARE(plan.zones.zone(uid)->name, u"Есть"_s);
    QCOMPARE(added.count() + changed.count() + removed.count(), 0);
    QCOMPARE(plan.site.journalTexts().size(), entries);
    QCOMPARE(plan.site.storageFile().value(u"SELECT name FROM Zones"_s).toString(), u"Есть"_s);
}

void tst_ZonesController::zoneStates_data()
{
    // The rows are built before any controller exists, so the zone needs a uid known in advance.
    // The test brings it in through load, since addZone would replace it.
    const QUuid zone = QUuid::fromString(u"{2f6b6d1e-0000-4000-8000-000000000001}"_s);
    const QUuid unknown = QUuid::createUuid();
    using States = std::vector<Model::ZoneState>;
    QTest::addColumn<States>("before");
    QTest::addColumn<States>("applied");
    QTest::addColumn<std::optional<Model::ZoneState>>("expected");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<QUuid>("zone");

    QTest::addRow("empty list") << States{} << States{} << std::optional<Model::ZoneState>()
                                << false << zone;
    // A state for a zone the controller does not hold is dropped: no entry and no signal.
    QTest::addRow("unknown zone only") << States{} << States{state(unknown, u"#fff"_s)}
                                       << std::optional<Model::ZoneState>() << false << zone;
    QTest::addRow("first state") << States{} << States{state(zone, u"#00ff00"_s, u"42"_s)}
                                 << std::optional(state(zone, u"#00ff00"_s, u"42"_s)) << true
                                 << zone;
    // Applying what is already there sends no signal.
    QTest::addRow("equal state") << States{state(zone, u"#00ff00"_s)}
                                 << States{state(zone, u"#00ff00"_s)}
                                 << std::optional(state(zone, u"#00ff00"_s)) << false << zone;
    // A state replaces the former one as a whole, with no merging of fields. Colour and text are
    // both unset afterwards, but the entry itself stays.
    QTest::addRow("uid only clears")
            << States{state(zone, u"#00ff00"_s, u"x"_s)} << States{Model::ZoneState(zone)}
            << std::optional(Model::ZoneState(zone)) << true << zone;
    // Even a state without colour and text creates an entry, and going from no entry to an empty
    // one counts as a change.
    QTest::addRow("uid only on a zone without state")
            << States{} << States{Model::ZoneState(zone)} << std::optional(Model::ZoneState(zone))
            << true << zone;
    // Both states are for one zone: "#2" with its text remains, and the whole list causes one
    // signal, not two.
    QTest::addRow("later wins") << States{}
                                << States{state(zone, u"#1"_s), state(zone, u"#2"_s, u"t"_s)}
                                << std::optional(state(zone, u"#2"_s, u"t"_s)) << true << zone;
    QTest::addRow("colour form not checked")
            << States{} << States{state(zone, u"red-ish"_s)}
            << std::optional(state(zone, u"red-ish"_s)) << true << zone;
}

void tst_ZonesController::zoneStates()
{
    using States = std::vector<Model::ZoneState>;
    QFETCH(States, before);
    QFETCH(States, applied);
    QFETCH(std::optional<Model::ZoneState>, expected);
    QFETCH(bool, signalled);
    QFETCH(QUuid, zone);
    Plan plan;
    QVERIFY(plan.load());
    Model::Zone legacy;
    legacy.uid = zone;
    legacy.partUid = QUuid::createUuid();
    // The part is handed over together with its uid, because a zone on an unknown part would be
    // dropped by the next load. Unlike addParts, this leaves the journal empty, which the last
    // check relies on.
    QVERIFY(plan.parts.load({{legacy.partUid, Model::ShopPart(legacy.partUid, u"1"_s)}}));
    QVERIFY(plan.zones.load({{zone, legacy}}));
    // Applied before the spy is created, so that only the second call is counted.
    plan.zones.setZoneState(before);
    QSignalSpy changed(&plan.zones, &ZonesController::zoneStatesChanged);

    plan.zones.setZoneState(applied);

    QCOMPARE(changed.count(), signalled ? 1 : 0);
    const QHash<QUuid, Model::ZoneState> states = plan.zones.zoneStates();
    // An expected state means exactly one entry, and none means an empty table, so a state kept
    // for an unknown zone would be noticed.
    QCOMPARE(states.size(), expected ? 1 : 0);
    if (expected)
        QCOMPARE(states.value(zone), *expected);
    QVERIFY(plan.site.journalTexts().isEmpty());
}

void tst_ZonesController::removalDropsState()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid withState = plan.zones.addZone(plan.zoneOn(part, u"A"_s));
    const QUuid without = plan.zones.addZone(plan.zoneOn(part, u"B"_s));
    plan.zones.setZoneState({state(withState, u"#123456"_s)});
    QSignalSpy statesChanged(&plan.zones, &ZonesController::zoneStatesChanged);
    // The state is gone before any other receiver of the removal runs.
    std::optional<qsizetype> statesSeen;
    // Runs on both removals. The first leaves one state and records 1, the second overwrites it
    // with 0. Being optional, the value also tells a slot that never ran from one that saw 0.
    connect(&plan.zones, &ZonesController::zonesRemoved, this,
            [&] { statesSeen = plan.zones.zoneStates().size(); });

    QCOMPARE(plan.zones.removeZones(without), ChangeResult::Done);
    // The removed zone had no state, so the states did not change and no signal is due.
    QCOMPARE(statesChanged.count(), 0);
    QCOMPARE(plan.zones.removeZones(withState), ChangeResult::Done);

    QCOMPARE(statesChanged.count(), 1);
    QCOMPARE(statesSeen, std::optional<qsizetype>(0));
    QVERIFY(plan.zones.zoneStates().isEmpty());
}

void tst_ZonesController::zoneImage()
{
    Plan plan;
    QVERIFY(plan.load());
    const Model::ImageItem::Image image(QByteArray("\x89PNG picture bytes"), u"png"_s);
    const QByteArray hash = Plan::hashOf(image);
    Model::Zone zone = plan.imageZone(u"Фото"_s, image);
    const QUuid uid = zone.uid;
    // Renamed in the same copy, to show that setZoneImage saves the zone's other fields along with
    // the picture.
    zone.name = u"Фото 2"_s;
    QSignalSpy changed(&plan.zones, &ZonesController::zonesChanged);

    QCOMPARE(plan.zones.setZoneImage(zone, image), ChangeResult::Done);
    // The same picture again keeps its first stored type.
    QCOMPARE(plan.zones.setZoneImage(zone, Model::ImageItem::Image(image.data, u"jpg"_s)),
             ChangeResult::Done);

    // The repeated upload sends the signal as well, although the picture was already stored.
    QCOMPARE(changed.count(), 2);
    // Equality covers the type: the answer is still png, not the jpg of the second call, because
    // the digest depends on the bytes alone.
    QCOMPARE(plan.zones.zoneImage(hash), std::optional(image));
    QCOMPARE(plan.zones.zone(uid)->shape, Model::ZoneShape::Image);
    // Index 2 skips the part and zone entries of imageZone, and the length 2 leaves out what the
    // repeated upload may have added. The rename is journalled before the picture.
    QCOMPARE(plan.site.journalTexts().mid(2, 2),
             (QStringList{u"Изменена зона 'Фото' -> 'Фото 2'"_s,
                          u"Добавлено изображение для зоны 'Фото 2'"_s}));
    QCOMPARE(plan.site.storageFile().value(u"SELECT COUNT(*) FROM ZoneImages"_s).toInt(), 1);

    // Another picture for the zone: the one no zone names any more goes.
    const Model::ImageItem::Image other(QByteArray("\x89PNG other bytes"), u"png"_s);
    // Taken afresh from the controller, so it holds the saved name and shape and differs in the
    // digest only.
    Model::Zone redrawn = *plan.zones.zone(uid);
    redrawn.shapeParams.insert(u"hash"_s, QString::fromLatin1(Plan::hashOf(other).toHex()));
    QCOMPARE(plan.zones.setZoneImage(redrawn, other), ChangeResult::Done);
    QCOMPARE(plan.zones.zoneImage(hash), std::nullopt);
    QCOMPARE(plan.zones.zoneImage(Plan::hashOf(other)), std::optional(other));

    QCOMPARE(plan.zones.removeZones(uid), ChangeResult::Done);
    QCOMPARE(plan.zones.zoneImage(Plan::hashOf(other)), std::nullopt);
}

void tst_ZonesController::zoneImageRefusals()
{
    Plan plan;
    QVERIFY(plan.load());
    const Model::ImageItem::Image image(QByteArray("picture"), u"png"_s);
    const QByteArray hash = Plan::hashOf(image);
    const Model::Zone zone = plan.imageZone(u"Фото"_s, image);
    const QUuid uid = zone.uid;
    // Names the right digest and differs in the uid alone, so the answer NotFound can only come
    // from the uid.
    Model::Zone stranger = zone;
    stranger.uid = QUuid::createUuid();
    QSignalSpy changed(&plan.zones, &ZonesController::zonesChanged);
    const int entries = plan.site.journalTexts().size();

    QCOMPARE(plan.zones.setZoneImage(zone, Model::ImageItem::Image({}, u"png"_s)),
             ChangeResult::Invalid);
    QCOMPARE(plan.zones.setZoneImage(stranger, image), ChangeResult::NotFound);
    // Only now do writes fail, so the two refusals above are not caused by the store.
    QVERIFY(plan.site.failWrites(u"Zones"_s, u"UPDATE"_s));
    QCOMPARE(plan.zones.setZoneImage(zone, image), ChangeResult::Refused);

    QCOMPARE(changed.count(), 0);
    QCOMPARE(plan.site.journalTexts().size(), entries);
    // The failed write hit the Zones table, yet the picture must not stay behind either: zone and
    // picture are saved together or not at all.
    QCOMPARE(plan.zones.zoneImage(hash), std::nullopt);
    QCOMPARE(plan.zones.zone(uid)->shape, Model::ZoneShape::Rect);
}

void tst_ZonesController::zoneImageMustBeNamedByItsZone_data()
{
    // What the uploaded zone says of its picture, where it does not name the uploaded bytes.
    QTest::addColumn<QString>("fault");
    // The short words select a branch in the test, and each branch spoils one thing in an
    // otherwise valid image zone.
    QTest::addRow("another digest") << u"other"_s;
    QTest::addRow("no digest") << u"none"_s;
    QTest::addRow("digest cut short") << u"short"_s;
    QTest::addRow("not an image zone") << u"rect"_s;
}

void tst_ZonesController::zoneImageMustBeNamedByItsZone()
{
    QFETCH(QString, fault);
    Plan plan;
    QVERIFY(plan.load());
    const Model::ImageItem::Image image(QByteArray("picture"), u"png"_s);
    const Model::ImageItem::Image other(QByteArray("other picture"), u"png"_s);
    Model::Zone zone = plan.imageZone(u"Фото"_s, image);
    // The correct digest, 64 hex characters long. The "short" branch keeps 62 of them, which is
    // still valid hex but only 31 of the 32 bytes.
    const QString digest = QString::fromLatin1(Plan::hashOf(image).toHex());
    if (fault == u"other"_s)
        zone.shapeParams.insert(u"hash"_s, QString::fromLatin1(Plan::hashOf(other).toHex()));
    else if (fault == u"none"_s)
        zone.shapeParams.remove(u"hash"_s);
    else if (fault == u"short"_s)
        zone.shapeParams.insert(u"hash"_s, digest.left(62));
    else
        zone.shape = Model::ZoneShape::Rect;
    // A changed name makes a partial write visible: the stored zone must still be called "Фото"
    // after the refusal.
    zone.name = u"Другое"_s;
    QSignalSpy changed(&plan.zones, &ZonesController::zonesChanged);
    const int entries = plan.site.journalTexts().size();

    // Stored, the picture would be dropped again at once as named by no zone.
    QCOMPARE(plan.zones.setZoneImage(zone, image), ChangeResult::Invalid);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(plan.site.journalTexts().size(), entries);
    QCOMPARE(plan.zones.zone(zone.uid)->name, u"Фото"_s);
    QCOMPARE(plan.site.storageFile().value(u"SELECT COUNT(*) FROM ZoneImages"_s).toInt(), 0);
}

TARVIK_TEST_MAIN(tst_ZonesController)
#include "tst_zonescontroller.moc"
