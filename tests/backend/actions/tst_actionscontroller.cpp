/*
 * Runs an ActionsController against real SQLite stores in a temporary folder and checks each
 * operation by its return value, the controller's table, the stored rows, the journal texts and
 * the signals. Every test gets a fresh Site, then a devices controller, then the controller under
 * test, and they are torn down in the opposite order because the later ones hold pointers or
 * references to the earlier. Table changes are expected to signal before the call returns, while
 * active action reports come later through the event loop, so those are awaited with QTRY macros.
 * The controller is a subclass that counts graph builds and can run a hook in the middle of one.
 * Calls from other threads are checked twice, before and after the test's thread goes back to its
 * event loop.
 */
#include "actions/actionscontroller.h"

#include "conversion/standardblueprints.h"
#include "devices/devicescontrollerbase.h"
#include "devices/faultscontroller.h"
#include "state/shoppartscontroller.h"
#include "state/zonescontroller.h"
#include "storage/blueprintstorage.h"
#include "storage/heartbeatdatabase.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include "otherthreadprobe.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>
#include <thread>

using Model::ExposedPropertyValue;
using Model::TypedValue;
using namespace Qt::StringLiterals;

namespace {

// The server's English catalogues, as the server root loads them.
class CatalogueTranslator final : public Translator
{
public:
    // Collects the catalogues in name order, which is also the order translate() searches them. A
    // file that fails to load is dropped without a word; with no catalogue at all, English falls
    // back to the source texts and the tests that compare English strings fail.
    CatalogueTranslator()
    {
        const QDir folder(u":/i18n"_s);
        for (const QString &name : folder.entryList({u"*_en.qm"_s}, QDir::Files, QDir::Name)) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(folder.filePath(name)))
                catalogues.push_back(std::move(translator));
        }
    }
    // Only en_GB is looked up; every other locale, ru_RU included, gets the source text, which for
    // this program's messages is Russian. That is why the tests can expect Russian without a
    // Russian catalogue.
    QString translate(const QString &locale, const char *context, const char *sourceText,
                      const char *disambiguation, int n) const override
    {
        if (locale == u"en_GB"_s) {
            for (const auto &catalogue : catalogues) {
                const QString text = catalogue->translate(context, sourceText, disambiguation, n);
                // A null string means the catalogue does not know the text, so the next one is
                // asked. An empty but non-null translation would be returned as it is.
                if (!text.isNull())
                    return text;
            }
        }
        return QString::fromUtf8(sourceText);
    }
    std::vector<std::unique_ptr<QTranslator>> catalogues;
};

// Every graph build asks its host for the zones' devices: counting those asks counts
// builds and rebuilds.
class CountingController final : public ActionsController
{
public:
    using ActionsController::ActionsController;
    // Counts first, then runs the hook, then lets the base class answer. The hook therefore runs
    // on the building thread while the build is still under way, which is what the reader test
    // needs.
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &zones) const override
    {
        builds.fetchAndAddOrdered(1);
        if (duringBuild)
            duringBuild();
        return ActionsController::devicesInZones(zones);
    }
    // Mutable because the counted method is const. Tests compare it with a value taken just before
    // the step they check, as activations count as builds too.
    mutable QAtomicInt builds;
    // Empty by default. A test that sets it to a lambda over its own locals must clear it before
    // those locals go out of scope.
    std::function<void()> duringBuild;
};

// A blueprint of one "variable" node whose name the user may change while it runs, so
// that a running instance publishes it.
Model::ActionBlueprint variableBlueprint(const QString &name, const QString &variable = u"x"_s)
{
    // This uid matters only when the blueprint is sent as a dependency or written straight to the
    // store: addBlueprint() gives the blueprint a new one, so tests go on with the uid it returns.
    Model::ActionBlueprint blueprint(name, QUuid::createUuid());
    Model::NodeInstance node(QUuid::createUuid(), u"variable"_s);
    Model::NodePropertyInstance property(node.uid, u"name"_s);
    property.value = TypedValue::fromString(variable);
    // A manual control is what gets the property published. With ControlNone the instance still
    // runs but is not listed among the active actions.
    property.control = Model::PropertyManualControl::ControlSlider;
    node.properties.push_back(property);
    node.inputs = {Model::NodeInputInstance(u"input"_s), Model::NodeInputInstance(u"initial"_s)};
    node.outputs = {Model::NodeOutputInstance(u"output"_s)};
    blueprint.nodes.push_back(node);
    return blueprint;
}

// The key under which setActiveActionProperties() addresses the variable's name. It takes the
// first property of the first node, so it fits only blueprints shaped like those of
// variableBlueprint().
QString variableKey(const Model::ActionBlueprint &blueprint)
{
    return blueprint.nodes.front().properties.front().globalName;
}

// The published name of the only active action.
QString publishedName(const std::vector<Model::ActiveAction> &actions)
{
    // Anything but exactly one action with exactly one property gives a null string, so a
    // comparison with an expected name fails instead of reading past the end or picking one of
    // several.
    if (actions.size() != 1 || actions.front().properties.size() != 1)
        return {};
    return actions.front().properties.front().value.toString();
}

// A server instance's pieces around the controller: storage, journal (written on the
// caller's thread), plan parts and zones, and a devices controller.
struct Site
{
    // Members are built in the order they are declared, not in the order of this list, and each
    // takes only members declared above it: the folder comes first because all the databases lie
    // in it, and zones come last because they need parts, storage, journal and translator.
    Site()
        : storage(dir.filePath(u"backend"_s))
        , journal(translator, dir.filePath(u"db"_s), nullptr)
        , heartbeat(dir.path(), nullptr)
        , faults(translator, QDir(dir.path()), heartbeat, nullptr)
        , parts(storage, journal)
        , zones(parts, storage, journal, translator)
    { }

    // The texts of all entries, in the order the journal returns them and rendered for the given
    // locale. The range runs from the epoch to tomorrow, so entries written during the test cannot
    // fall outside it.
    QStringList journalTexts(const QString &locale = u"en_GB"_s)
    {
        // Without this wait an entry still on its way to the database could be left out of the
        // list.
        journal.waitForWrites();
        QStringList texts;
        for (const Model::LogEntry &entry : journal.get(locale, QDateTime::fromMSecsSinceEpoch(0),
                                                        QDateTime::currentDateTime().addDays(1)))
            texts.append(entry.action);
        return texts;
    }

    // Reads through a new BlueprintStorage, so the result shows what is in the database and not
    // what the controller holds in memory. Standard blueprints do not appear here, as they are not
    // stored.
    std::vector<Model::ActionBlueprint> stored()
    {
        BlueprintStorage reader(storage.dbManager());
        return reader.load();
    }

    // Makes each later INSERT or DELETE on ActionBlueprints abort, whichever is named. Both places
    // of %1 take the same word, so "INSERT" creates the trigger fail_INSERT, BEFORE INSERT.
    // Returns whether the trigger was created, which tests must check, or a write that goes
    // through would be misread.
    bool failWrites(const QString &statement) const
    {
        return SqliteFile(dir.filePath(u"backend/storage.sqlite"_s))
                .exec(u"CREATE TRIGGER fail_%1 BEFORE %1 ON ActionBlueprints BEGIN"
                      " SELECT RAISE(ABORT, 'injected failure'); END"_s.arg(statement));
    }

    // Declared first so that it is destroyed last: the folder is removed only after the databases
    // inside it are gone.
    QTemporaryDir dir;
    CatalogueTranslator translator;
    StorageDatabase storage;
    SystemLogDatabase journal;
    HeartbeatDatabase heartbeat;
    FaultsController faults;
    ShopPartsController parts;
    ZonesController zones;
};

} // namespace

// The blueprint table over the store with its journal, the standard blueprints, and the
// instances started, run and stopped under handles with their coalesced reports.
class TestActionsController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Site> site;
    std::unique_ptr<DevicesControllerBase> devices;
    std::unique_ptr<CountingController> controller;

    // Also used by tests as a restart over the same store. They reset the old controller first,
    // because the assignment would otherwise build the new one while the old one still exists.
    void makeController()
    {
        controller = std::make_unique<CountingController>(
                &site->translator, site->storage.dbManager(), devices.get(), &site->zones, nullptr,
                nullptr, &site->journal);
        // Fills the table from the store and adds the standard blueprints; until then the
        // controller has nothing to run or change.
        controller->loadBlueprints();
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no blueprint, trigger
    // or journal entry passes from one to the next.
    void init()
    {
        site = std::make_unique<Site>();
        // Parts and zones start empty and are loaded before the controller that is given the
        // zones.
        QVERIFY(site->parts.load({}));
        QVERIFY(site->zones.load({}));
        devices = std::make_unique<DevicesControllerBase>(u"Devices"_s, QList<QString>(),
                                                          site->journal, site->storage, nullptr,
                                                          site->faults);
        makeController();
    }

    // Runs after failed tests too. The controller goes first since it holds raw pointers to the
    // devices controller and to parts of the site; the devices controller in turn refers to the
    // site's journal, storage and faults.
    void cleanup()
    {
        controller.reset();
        devices.reset();
        site.reset();
    }

    // Follows one blueprint through add, two changes and removal, comparing the store, the signal
    // count and the journal at each stage. The signals add up as 1 after the add, 3 after both
    // changes and 4 after the removal.
    void addChangeRemoveReachStoreAndJournal()
    {
        QSignalSpy updated(controller.get(), &ActionsController::blueprintsUpdated);
        Model::ActionBlueprint given = variableBlueprint(u"X"_s);
        given.system = true; // a client cannot make a standard blueprint
        const QUuid uid = controller->addBlueprint(given);
        QVERIFY(!uid.isNull());
        // The controller picks the uid itself, so a client cannot choose the place its blueprint
        // takes in the table.
        QVERIFY(uid != given.uid);
        QCOMPARE(updated.size(), 1);
        std::vector<Model::ActionBlueprint> stored = site->stored();
        QCOMPARE(stored.size(), size_t(1));
        QCOMPARE(stored.front().uid, uid);
        QVERIFY(!stored.front().system);
        QVERIFY(!controller->blueprint(uid).system);

        Model::ActionBlueprint renamed = controller->blueprint(uid);
        renamed.name = u"Y"_s;
        QCOMPARE(controller->changeBlueprint(renamed), ChangeResult::Done);
        QCOMPARE(site->stored().front().name, u"Y"_s);
        // A change that keeps the name is still a full change: it signals again and is journalled
        // as 'Y' alone, without the arrow that a rename gets.
        QVERIFY(controller->changeBlueprints(renamed)); // same name
        QCOMPARE(updated.size(), 3);
        QCOMPARE(controller->lastKnownName(uid), u"Y"_s);

        QVERIFY(controller->removeBlueprints(uid));
        QVERIFY(site->stored().empty());
        QVERIFY(controller->blueprint(uid).uid.isNull());
        QCOMPARE(updated.size(), 4);
        // The journal names what still runs it by the name it had when it went.
        QCOMPARE(controller->lastKnownName(uid), u"Y"_s);

        QCOMPARE(site->journalTexts(),
                 (QStringList{u"Action added 'X'"_s, u"Action changed 'X' -> 'Y'"_s,
                              u"Action changed 'Y'"_s, u"Action removed 'Y'"_s}));
        // The same entry reads in either language, so the journal renders its text for the locale
        // at reading time and does not keep a finished English sentence.
        QCOMPARE(site->journalTexts(u"ru_RU"_s).first(), u"Добавлено действие 'X'"_s);

        // The table survives a restart as it was left.
        const QUuid kept = controller->addBlueprint(variableBlueprint(u"Kept"_s));
        controller.reset();
        makeController();
        QCOMPARE(controller->blueprint(kept).name, u"Kept"_s);
    }

    // The entry points differ on a uid that is not in the table: a change returns NotFound and
    // stays silent, a removal returns false but still signals, and an activation gives a null
    // handle. None of them writes to the journal.
    void unknownUids()
    {
        QSignalSpy updated(controller.get(), &ActionsController::blueprintsUpdated);
        Model::ActionBlueprint unknown = variableBlueprint(u"nobody"_s);
        QCOMPARE(controller->changeBlueprint(unknown), ChangeResult::NotFound);
        QCOMPARE(updated.size(), 0);
        QVERIFY(!controller->removeBlueprints(unknown.uid));
        QCOMPARE(updated.size(), 1); // a removal always reports
        QVERIFY(controller->lastKnownName(unknown.uid).isEmpty());
        QVERIFY(site->journalTexts().isEmpty());
        QVERIFY(controller->activate(unknown.uid, {}, ActionsController::Automatic, {}).isNull());
    }

    // The system flag is the controller's: a client can neither change a standard
    // blueprint nor turn its own into one, and nothing it sends is reported done.
    void systemFlagChangesAreRefused_data()
    {
        // The fourth combination, a user blueprint with the flag left clear, is an ordinary change
        // and is covered by the add and change test.
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("flag");
        QTest::addRow("standard blueprint, flag kept") << true << true;
        QTest::addRow("standard blueprint, flag cleared") << true << false;
        QTest::addRow("user blueprint, flag set") << false << true;
    }

    void systemFlagChangesAreRefused()
    {
        QFETCH(bool, standard);
        QFETCH(bool, flag);
        // The user row has to add its blueprint first; the standard one is in the table from
        // loadBlueprints().
        const QUuid uid = standard ? Model::standardBlueprintUid2()
                                   : controller->addBlueprint(variableBlueprint(u"mine"_s));
        const Model::ActionBlueprint before = controller->blueprint(uid);
        // Taken after the add, as the user row already has an "added" entry by now. Comparing with
        // this copy lets both rows share one check.
        const QStringList journalBefore = site->journalTexts();
        QSignalSpy updated(controller.get(), &ActionsController::blueprintsUpdated);

        Model::ActionBlueprint changed = before;
        changed.name = u"changed"_s;
        changed.system = flag;
        // Each ignoreMessage() takes up one message, and Qt Test fails the test if that message
        // never comes. So the two refused calls need one each, and the warning itself is checked
        // as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"standard blueprint"_s));
        QCOMPARE(controller->changeBlueprint(changed), ChangeResult::Invalid);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"standard blueprint"_s));
        QVERIFY(!controller->changeBlueprints(changed));
        QCOMPARE(controller->blueprint(uid).name, before.name);
        QCOMPARE(controller->blueprint(uid).system, standard);
        QCOMPARE(updated.size(), 0);
        QCOMPARE(site->journalTexts(), journalBefore);
        // Only the user row has anything in the store; for the standard row the list is empty and
        // front() would have no element to return.
        if (!standard)
            QCOMPARE(site->stored().front().name, u"mine"_s);
    }

    // Buttons, schedules and panels of every site run the standard blueprints: a removal
    // would take them away until the next start.
    void standardBlueprintsCannotBeRemoved()
    {
        const QUuid uid = Model::standardBlueprintUid2();
        const Model::ActionBlueprint before = controller->blueprint(uid);
        QVERIFY(before.system);
        const QStringList journalBefore = site->journalTexts();
        QSignalSpy updated(controller.get(), &ActionsController::blueprintsUpdated);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"standard blueprint"_s));
        QCOMPARE(controller->removeBlueprint(uid), ChangeResult::Invalid);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"standard blueprint"_s));
        // The bool form must refuse in the same way as the form that returns a ChangeResult.
        QVERIFY(!controller->removeBlueprints(uid));
        QCOMPARE(controller->blueprint(uid).name, before.name);
        QVERIFY(controller->blueprint(uid).system);
        QCOMPARE(updated.size(), 0);
        QCOMPARE(site->journalTexts(), journalBefore);
        // Still being listed is not enough: the blueprint must also start, which a non-null handle
        // shows.
        QVERIFY(!controller->activate(uid, {}, ActionsController::Automatic, {}).isNull());
    }

    void refusedStoreWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addRow("insert") << u"INSERT"_s;
        QTest::addRow("delete") << u"DELETE"_s;
    }

    // When SQLite refuses a write, the table in memory must stay equal to the store, with no
    // signal and no journal entry. The change is expected to be refused under either trigger, so
    // it relies on both a delete and an insert in ActionBlueprints.
    void refusedStoreWritesChangeNothing()
    {
        QFETCH(QString, statement);
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"first"_s));
        // Installed after the first add, which would otherwise be refused itself in the INSERT
        // row.
        QVERIFY(site->failWrites(statement));
        QSignalSpy updated(controller.get(), &ActionsController::blueprintsUpdated);
        // The table holds the standard blueprints as well, so the size is compared with its
        // earlier value and not with 1.
        const qsizetype tableSize = controller->blueprintsByUid().size();

        Model::ActionBlueprint changed = controller->blueprint(uid);
        changed.name = u"second"_s;
        QCOMPARE(controller->changeBlueprint(changed), ChangeResult::Refused);
        if (statement == u"INSERT"_s) {
            QVERIFY(controller->addBlueprint(variableBlueprint(u"other"_s)).isNull());
            // A bundle must fail as a whole: the null uid tells the caller, and the size check
            // below shows that neither the main blueprint nor its dependency stayed in the table.
            Model::BlueprintWithDependencies withDependencies;
            withDependencies.blueprint = variableBlueprint(u"main"_s);
            withDependencies.dependencies = {variableBlueprint(u"dependency"_s)};
            QVERIFY(controller->addBlueprints(withDependencies).isNull());
        } else {
            QCOMPARE(controller->removeBlueprint(uid), ChangeResult::Refused);
        }
        QCOMPARE(controller->blueprintsByUid().size(), tableSize);
        QCOMPARE(controller->blueprint(uid).name, u"first"_s);
        QCOMPARE(updated.size(), 0);
        QCOMPARE(site->journalTexts(), QStringList{u"Action added 'first'"_s});
    }

    // When the stored list cannot be read, the controller must not take the store for empty.
    // Otherwise a save based on its empty view could wipe or replace rows that are still there.
    void unreadBlueprintsAreNeitherDeletedNorWrittenOver()
    {
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"kept"_s));
        // Closed before the table is altered, so that the broken list is met by a new controller
        // at load.
        controller.reset();
        // Every read of the list fails while deletions still work: a column that cannot be
        // computed stands in for a damaged page.
        const SqliteFile file(site->dir.filePath(u"backend/storage.sqlite"_s));
        // The real column is renamed out of the way so that the name "system", which reading the
        // list needs, can go to a column that fails.
        QVERIFY(file.exec(u"ALTER TABLE ActionBlueprints RENAME COLUMN system TO kept_system"_s));
        // json('not json') raises an error whenever it is evaluated. A VIRTUAL column is computed
        // only when read, so adding it succeeds, and a DELETE or count(*) that does not touch it
        // still works.
        QVERIFY(file.exec(u"ALTER TABLE ActionBlueprints ADD COLUMN system BOOLEAN"
                          " GENERATED ALWAYS AS (json('not json')) VIRTUAL"_s));
        // Counted before the new controller loads, so a loss caused by the load itself would show
        // below as well.
        const int nodes = file.value(u"SELECT count(*) FROM NodeInstances"_s).toInt();
        makeController();

        // NotFound and not Refused: the blueprint never reached the table, so the removal stops
        // before the store.
        QCOMPARE(controller->removeBlueprint(uid), ChangeResult::NotFound);
        QVERIFY(controller->addBlueprint(variableBlueprint(u"new"_s)).isNull());
        // The blueprint's row and its nodes are counted separately, because nodes live in a table
        // of their own and could be lost while the row stays.
        QCOMPARE(file.value(u"SELECT count(*) FROM ActionBlueprints"_s).toInt(), 1);
        QCOMPARE(file.value(u"SELECT count(*) FROM NodeInstances"_s).toInt(), nodes);
        QVERIFY(!site->journalTexts().contains(u"Action added 'new'"_s));
    }

    // The main blueprint of a bundle gets a new uid, but dependencies keep theirs, since other
    // blueprints may refer to them by it. One whose uid is already in the table is skipped, not
    // overwritten.
    void dependenciesKeepTheirUidsAndSkipKnownOnes()
    {
        const QUuid known = controller->addBlueprint(variableBlueprint(u"known"_s));
        // Same uid under another name, so the name found afterwards tells which of the two was
        // kept.
        Model::ActionBlueprint knownAgain = variableBlueprint(u"known again"_s);
        knownAgain.uid = known;
        const Model::ActionBlueprint fresh = variableBlueprint(u"fresh"_s);
        Model::BlueprintWithDependencies bundle;
        bundle.blueprint = variableBlueprint(u"main"_s);
        bundle.dependencies = {knownAgain, fresh};

        const QUuid main = controller->addBlueprints(bundle);
        QVERIFY(!main.isNull());
        QVERIFY(main != bundle.blueprint.uid);
        QCOMPARE(controller->blueprint(known).name, u"known"_s);
        QCOMPARE(controller->blueprint(fresh.uid).name, u"fresh"_s);
        // Known, main and fresh make three rows; a fourth would mean that the skipped dependency
        // was stored after all.
        QCOMPARE(site->stored().size(), size_t(3));
        // mid(1) leaves out the entry for "known", added before the bundle. The dependency list
        // names only fresh, as the skipped one was not added.
        QCOMPARE(site->journalTexts().mid(1),
                 (QStringList{u"Action added 'main'"_s,
                              u"Action main dependencies added [fresh]"_s}));
    }

    void standardBlueprintsWinAndAreTranslated()
    {
        // A user blueprint stored under a standard uid gives way at load.
        Model::ActionBlueprint impostor = variableBlueprint(u"impostor"_s);
        impostor.uid = Model::standardBlueprintUid2();
        {
            // Written straight to the store because addBlueprint() would replace the uid, and the
            // clash with the standard blueprint would never arise.
            BlueprintStorage writer(site->storage.dbManager());
            QVERIFY(writer.add(impostor));
        }
        // Loads again into the same controller, which must put the standard blueprint in place of
        // the stored one.
        controller->loadBlueprints();

        const QHash<QUuid, Model::ActionBlueprint> table = controller->blueprintsByUid();
        const QList<QUuid> expected
                = {Model::standardBlueprintUid1(), Model::standardBlueprintUid2(),
                   Model::standardBlueprintUid3(), Model::standardBlueprintUid4(),
                   Model::standardBlueprintUid5(), Model::standardBlueprintUid7(),
                   Model::standardBlueprintUid8()};
        for (const QUuid &uid : expected) {
            // value() gives a default blueprint for a uid that is not in the table, so the message
            // carries the uid to show which one failed.
            QVERIFY2(table.value(uid).system, qPrintable(uid.toString()));
        }
        // Uids 1 to 5, 7 and 8 are in use; the number 6 is skipped and must not turn up in the
        // table.
        QVERIFY(!table.contains(Model::standardBlueprintUid(6)));
        QVERIFY(!table.contains(QUuid()));
        const Model::ActionBlueprint setPower = table.value(Model::standardBlueprintUid2());
        QCOMPARE(setPower.name, u"Установить мощность"_s);

        const Model::ActionBlueprint english
                = controller->blueprints(u"en_GB"_s).value(Model::standardBlueprintUid2());
        QCOMPARE(english.name, u"Set power"_s);
        QCOMPARE(english.propertyByGlobalName(u"power"_s)->userDescription, u"Power, %"_s);
        // Translation changes texts only; the graph must come out with the same number of nodes.
        QCOMPARE(english.nodes.size(), setPower.nodes.size());
        QCOMPARE(controller->blueprints(u"en_GB"_s).value(Model::standardBlueprintUid8()).name,
                 u"Set power by astronomical timer"_s);
        QCOMPARE(controller->blueprints(u"ru_RU"_s).value(Model::standardBlueprintUid2()).name,
                 u"Установить мощность"_s);
        // The table itself keeps the source texts; user blueprints are never translated.
        QCOMPARE(controller->blueprint(Model::standardBlueprintUid2()).name,
                 u"Установить мощность"_s);
        // The user's name equals a text the catalogue can translate, so only the system flag can
        // keep it from turning into "Set power".
        const QUuid mine = controller->addBlueprint(variableBlueprint(u"Установить мощность"_s));
        QCOMPARE(controller->blueprints(u"en_GB"_s).value(mine).name, u"Установить мощность"_s);
    }

    // Starts two instances of one blueprint and ends the first, to show that handles, not
    // blueprint uids, tell instances apart.
    void activateListsAndDeactivateEnds()
    {
        const Model::ActionBlueprint blueprint = variableBlueprint(u"test"_s);
        const QUuid uid = controller->addBlueprint(blueprint);
        const QUuid part = site->parts.addParts(Model::ShopPart({}, u"1"_s));
        Model::Zone hall;
        hall.partUid = part;
        hall.name = u"Hall"_s;
        const QUuid zone = site->zones.addZone(hall);
        QVERIFY(!zone.isNull());
        QSignalSpy reports(controller.get(), &ActionsController::activeActionsUpdated);

        // One uid belongs to a real zone and the other to none. The active action keeps both,
        // hence the size of 2 below, while the journal can name only Hall.
        const QUuid handle = controller->activate(uid, {zone, QUuid::createUuid()},
                                                  ActionsController::Manual, {});
        QVERIFY(!handle.isNull());
        // In the controller's thread the instance exists and has run once on return.
        std::vector<Model::ActiveAction> actions = controller->activeActions();
        QCOMPARE(actions.size(), size_t(1));
        QCOMPARE(actions.front().uid, handle);
        QCOMPARE(actions.front().blueprintUid, uid);
        QVERIFY(actions.front().manual);
        QCOMPARE(actions.front().zones.size(), 2);
        QCOMPARE(publishedName(actions), u"x"_s);
        // The report is held back for the length of a window, so it is awaited. Letting it arrive
        // here also closes that window before the next changes.
        QTRY_COMPARE(reports.size(), 1);

        const QUuid second = controller->activate(uid, {}, ActionsController::Automatic, {});
        QVERIFY(second != handle);
        QCOMPARE(controller->activeActions().size(), size_t(2));
        controller->deactivate(handle);
        actions = controller->activeActions();
        QCOMPARE(actions.size(), size_t(1));
        QCOMPARE(actions.front().uid, second);
        QVERIFY(!actions.front().manual);
        controller->deactivate(handle); // names nothing any more
        // The second start and the end of the first instance fall into one window, so they add a
        // single report to the one already counted.
        QTRY_COMPARE(reports.size(), 2);
        // A one-off run whose only zone is unknown. Its entry reads "with zones []", whereas a run
        // given no zones at all leaves that phrase out.
        controller->singleshot(uid, {QUuid::createUuid()}, ActionsController::Manual, {});

        // The plan part and the zone wrote entries of their own.
        QCOMPARE(site->journalTexts().filter(u"executed"_s),
                 (QStringList{u"Action 'test' with zones [Hall] executed"_s,
                              u"Action 'test' executed"_s,
                              u"Action 'test' with zones [] executed"_s}));
    }

    void instanceThatPublishesNothingIsNotListed()
    {
        Model::ActionBlueprint quiet = variableBlueprint(u"quiet"_s);
        quiet.nodes.front().properties.front().control = Model::PropertyManualControl::ControlNone;
        const QUuid uid = controller->addBlueprint(quiet);
        // The build count tells an instance that ran unlisted from one that was never built; the
        // empty list alone would fit both.
        const int buildsBefore = controller->builds.loadAcquire();
        const QUuid handle = controller->activate(uid, {}, ActionsController::Automatic, {});
        QVERIFY(!handle.isNull());
        QCOMPARE(controller->builds.loadAcquire(), buildsBefore + 1);
        QVERIFY(controller->activeActions().empty());
    }

    // Two instances of the removed blueprint must both end, while the one of another blueprint
    // goes on under its handle.
    void removingABlueprintEndsItsInstances()
    {
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"doomed"_s));
        const QUuid other = controller->addBlueprint(variableBlueprint(u"other"_s));
        controller->activate(uid, {}, ActionsController::Automatic, {});
        controller->activate(uid, {}, ActionsController::Automatic, {});
        const QUuid survivor = controller->activate(other, {}, ActionsController::Automatic, {});
        QSignalSpy updated(controller.get(), &ActionsController::blueprintsUpdated);
        QVERIFY(controller->removeBlueprints(uid));
        QCOMPARE(updated.size(), 1);
        const std::vector<Model::ActiveAction> actions = controller->activeActions();
        QCOMPARE(actions.size(), size_t(1));
        QCOMPARE(actions.front().uid, survivor);
        // One entry for the blueprint, none for each instance that ended with it.
        QCOMPARE(site->journalTexts().filter(u"removed"_s),
                 QStringList{u"Action removed 'doomed'"_s});
    }

    // A standard blueprint's name in the journal reads in the reader's language, as the
    // blueprint list gives it; a blueprint of the user's keeps the name it was given, even
    // one that reads like a standard one's.
    void standardBlueprintJournalledInTheReadersLanguage()
    {
        QUuid manual;
        const QHash<QUuid, Model::ActionBlueprint> table = controller->blueprints(u"ru_RU"_s);
        for (const Model::ActionBlueprint &blueprint : table) {
            // Found by its Russian source name, and only among system blueprints, so a user
            // blueprint of the same name could not be picked.
            if (blueprint.system && blueprint.name == u"Перевести в ручной режим"_s)
                manual = blueprint.uid;
        }
        QVERIFY(!manual.isNull());
        QCOMPARE(controller->blueprints(u"en_GB"_s).value(manual).name, u"Set manual mode"_s);
        Model::ActionBlueprint mine = variableBlueprint(u"Моё действие"_s);
        const QUuid own = controller->addBlueprint(mine);
        Model::Zone hall;
        hall.partUid = site->parts.addParts(Model::ShopPart({}, u"1"_s));
        hall.name = u"Зал"_s;
        const QUuid zone = site->zones.addZone(hall);
        QVERIFY(!zone.isNull());

        // The debug line carries the source name whatever language the journal is read in. Each
        // run prints it once, so each run needs its own expectation.
        QTest::ignoreMessage(QtDebugMsg, "Executing oneshot: \"Перевести в ручной режим\"");
        controller->singleshot({Model::ActionBlueprintInstance(manual, {}, QSet<QUuid>{zone})},
                               ActionsController::Manual);
        QTest::ignoreMessage(QtDebugMsg, "Executing oneshot: \"Перевести в ручной режим\"");
        controller->singleshot({Model::ActionBlueprintInstance(manual, {}, {})},
                               ActionsController::Manual);
        QTest::ignoreMessage(QtDebugMsg, "Executing oneshot: \"Моё действие\"");
        controller->singleshot({Model::ActionBlueprintInstance(own, {}, {})},
                               ActionsController::Manual);
        // The filter drops the entries for the added blueprint, part and zone. The zone name stays
        // as the user typed it, even inside the English sentence.
        QCOMPARE(site->journalTexts().filter(u"executed"_s),
                 (QStringList{u"Action 'Set manual mode' with zones [Зал] executed"_s,
                              u"Action 'Set manual mode' executed"_s,
                              u"Action 'Моё действие' executed"_s}));
        // The Russian text is worded and quoted differently from the English, so it is filtered by
        // a word of its own.
        QCOMPARE(site->journalTexts(u"ru_RU"_s).filter(u"Выполнение"_s),
                 (QStringList{u"Выполнение действия \"Перевести в ручной режим\" с зонами [Зал]"_s,
                              u"Выполнение действия \"Перевести в ручной режим\""_s,
                              u"Выполнение действия \"Моё действие\""_s}));
    }

    void singleshotRunsOnceAndStaysUnlisted()
    {
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"once"_s));
        QSignalSpy reports(controller.get(), &ActionsController::activeActionsUpdated);
        const int buildsBefore = controller->builds.loadAcquire();
        QTest::ignoreMessage(QtDebugMsg, "Executing oneshot: \"once\"");
        controller->singleshot({Model::ActionBlueprintInstance(uid, {}, {})},
                               ActionsController::Manual);
        // Exactly one build and an empty list: the instance existed for its run and was gone when
        // the call returned.
        QCOMPARE(controller->builds.loadAcquire(), buildsBefore + 1);
        QVERIFY(controller->activeActions().empty());
        // A uid that is not in the table is passed over: the journal check below finds only the
        // run of "once".
        controller->singleshot(QUuid::createUuid(), {}, ActionsController::Manual, {});
        QCOMPARE(site->journalTexts().mid(1), QStringList{u"Action 'once' executed"_s});
        // Negative check: nothing may arrive within a few report windows.
        QVERIFY(!reports.wait(3 * ActionsController::reportDelayMs));
    }

    // Changes inside one report window fold into one report; the next change opens a
    // new window.
    void reportsAreCoalesced()
    {
        // Walks through three windows: the start, ten quick changes, and a later single change,
        // for three reports in all.
        const Model::ActionBlueprint blueprint = variableBlueprint(u"coalesced"_s);
        const QUuid uid = controller->addBlueprint(blueprint);
        const QString key = variableKey(controller->blueprint(uid));
        QSignalSpy reports(controller.get(), &ActionsController::activeActionsUpdated);
        const QUuid handle = controller->activate(uid, {}, ActionsController::Automatic, {});
        // Waits for the report of the start, or the changes below could fold into that same window
        // and the count would stay at 1.
        QTRY_COMPARE(reports.size(), 1);

        // Sets v0 to v9 in turn. The queued calls run in order, so v9 is the value left at the
        // end, with one report for all ten.
        for (int i = 0; i < 10; ++i) {
            controller->setActiveActionProperties(
                    handle, {ExposedPropertyValue(key, TypedValue::fromString(u"v%1"_s.arg(i)),
                                                  std::nullopt)});
        }
        // Always queued, also from the controller's own thread.
        QCOMPARE(publishedName(controller->activeActions()), u"x"_s);
        QTRY_COMPARE(publishedName(controller->activeActions()), u"v9"_s);
        QTRY_COMPARE(reports.size(), 2);
        // wait() returns true as soon as a signal comes, so this passes only by running its full
        // time: no late report follows for the changes already folded.
        QVERIFY(!reports.wait(2 * ActionsController::reportDelayMs));

        controller->setActiveActionProperties(
                handle,
                {ExposedPropertyValue(key, TypedValue::fromString(u"later"_s), std::nullopt)});
        QTRY_COMPARE(reports.size(), 3);
        QCOMPARE(publishedName(controller->activeActions()), u"later"_s);
        // An unknown handle changes nothing.
        controller->setActiveActionProperties(QUuid::createUuid(), {});
    }

    // A call from a foreign thread returns at once; the work is done when the controller's thread,
    // here the test's own, next handles events. activate() still gives its handle straight away,
    // so the caller can use it before the instance exists.
    void callsFromAnotherThreadAreQueued()
    {
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"remote"_s));
        QUuid handle;
        std::thread caller([&] {
            handle = controller->activate(uid, {}, ActionsController::Automatic, {});
            controller->singleshot(uid, {}, ActionsController::Manual, {});
        });
        // join() blocks without handling events, so the queued calls are still waiting afterwards.
        // It also guarantees that the handle written by the other thread can be read here.
        caller.join();
        QVERIFY(!handle.isNull());
        // Nothing ran yet: the controller's thread has not been back to its event loop.
        QVERIFY(controller->activeActions().empty());
        // Only the "added" entry so far. The queued activation and the one-off run bring it to 3
        // below.
        QCOMPARE(site->journalTexts().size(), 1);
        QTRY_COMPARE(controller->activeActions().size(), size_t(1));
        QCOMPARE(controller->activeActions().front().uid, handle);
        QTRY_COMPARE(site->journalTexts().size(), 3);

        std::thread stopper([&] { controller->deactivate(handle); });
        stopper.join();
        // The queued end has not run yet, so the instance is still listed until QTRY_VERIFY lets
        // events through.
        QCOMPARE(controller->activeActions().size(), size_t(1));
        QTRY_VERIFY(controller->activeActions().empty());
    }

    void changedBlueprintRebuildsOnlyItsInstances()
    {
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"changing"_s));
        const QUuid other = controller->addBlueprint(variableBlueprint(u"steady"_s));
        controller->activate(uid, {}, ActionsController::Automatic, {});
        const QUuid steady = controller->activate(other, {}, ActionsController::Automatic, {});
        const int buildsBefore = controller->builds.loadAcquire();

        Model::ActionBlueprint changed = controller->blueprint(uid);
        // The new value becomes the published name, so the active actions show which instances
        // were rebuilt from the changed blueprint.
        changed.nodes.front().properties.front().value = TypedValue::fromString(u"renamed"_s);
        QVERIFY(controller->changeBlueprints(changed));
        // Two instances are running but the count rises by one: the instance of "steady" is left
        // alone and keeps its "x".
        QTRY_COMPARE(controller->builds.loadAcquire(), buildsBefore + 1);
        for (const Model::ActiveAction &action : controller->activeActions()) {
            QCOMPARE(action.properties.front().value.toString(),
                     action.uid == steady ? u"x"_s : u"renamed"_s);
        }
    }

    void devicesUpdatedRebuildsEveryInstance()
    {
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"rebuilt"_s));
        controller->activate(uid, {}, ActionsController::Automatic, {});
        controller->activate(uid, {}, ActionsController::Manual, {});
        const int buildsBefore = controller->builds.loadAcquire();
        emit devices->devicesUpdated();
        // Queued: nothing happens inside the emitter's call.
        QCOMPARE(controller->builds.loadAcquire(), buildsBefore);
        // One build for each instance, the automatic and the manual one alike. Both must still be
        // listed afterwards.
        QTRY_COMPARE(controller->builds.loadAcquire(), buildsBefore + 2);
        QCOMPARE(controller->activeActions().size(), size_t(2));
    }

    // The API's threads read the active actions while the controller's thread rebuilds
    // and runs instances: they read a snapshot and never wait for a rebuild or a run.
    void readersDoNotWaitForRebuilds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("devices changed") << u"devices"_s;
        QTest::addRow("blueprint changed") << u"blueprint"_s;
    }
    void readersDoNotWaitForRebuilds()
    {
        QFETCH(QString, change);
        const QUuid uid = controller->addBlueprint(variableBlueprint(u"busy"_s));
        const QUuid handle = controller->activate(uid, {}, ActionsController::Automatic, {});
        OtherThreadProbe probe;
        // One answer per build: true if the reading thread got its result while the build was held
        // up in the hook. A reader waiting for a lock held by the rebuild could not return, as the
        // rebuild goes on only after the hook.
        std::vector<bool> answered;
        size_t listed = 0;
        const auto readFromAnotherThread = [&] {
            answered.push_back(probe.returnsWithin([&] {
                listed = controller->activeActions().size();
                controller->instanceZones(handle);
            }));
        };
        // Set after activate(), so the first build is not probed and only the rebuild counts.
        controller->duringBuild = readFromAnotherThread;
        if (change == u"devices"_s) {
            emit devices->devicesUpdated();
        } else {
            Model::ActionBlueprint changed = controller->blueprint(uid);
            changed.nodes.front().properties.front().value = TypedValue::fromString(u"y"_s);
            QVERIFY(controller->changeBlueprints(changed));
        }
        // One instance means one rebuild and so one answer. The rebuild is reached through the
        // event loop, which QTRY_COMPARE keeps running.
        QTRY_COMPARE(answered.size(), size_t(1));
        // The hook captures this function's locals by reference while the controller lives on
        // until cleanup(), so it is taken off here.
        controller->duringBuild = nullptr;
        QCOMPARE(answered, std::vector<bool>(answered.size(), true));
        // The reader saw the instance listed in the middle of its own rebuild: it does not drop
        // out of the list meanwhile.
        QCOMPARE(listed, size_t(1));
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// below, after the class is complete.
TARVIK_TEST_MAIN(TestActionsController)
#include "tst_actionscontroller.moc"
