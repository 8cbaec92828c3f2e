/*
 * Drives a ButtonsController through its public methods and checks what a caller could observe
 * afterwards: buttons and states in memory, rows in storage, journal texts, signals and calls made
 * to the actions service. A Plan joins storage, journal, parts, buttons and a recording actions
 * service, and its parts are loaded before its buttons. PressLog puts four controller signals into
 * one list, so their relative order can be compared. Tests usually prepare a button, then attach
 * the log and note the journal size, so the later checks cover just the step under test.
 */
#include "state/buttonscontroller.h"
#include "state/shoppartscontroller.h"

#include "recordingactionsservice.h"
#include "statetestutils.h"
#include "tarviktest.h"

#include <QSignalSpy>

#include <algorithm>

using namespace Qt::StringLiterals;

using Call = RecordingActionsService::Call;

namespace {

// Plan parts and buttons on one site, with an actions controller that records.
struct Plan
{
    Plan()
        : parts(site.storage, site.journal)
        , buttons(parts, &actions, site.storage, site.journal)
    { }

    // Parts load first because buttons refer to them by partUid, and a failed parts load skips the
    // buttons. The empty argument brings in no legacy buttons, so the stored ones are kept.
    bool load() { return parts.load({}) && buttons.load({}); }

    // A blueprint the actions controller knows, with its own zone and value.
    Model::ActionBlueprintInstance blueprint()
    {
        // The uid is registered with the recorder before use, since activating a blueprint it does
        // not know gives a null handle. The zone is a new uid per blueprint, so zones mixed up
        // between two blueprints would show in a comparison.
        const QUuid uid = QUuid::createUuid();
        actions.putBlueprint(uid);
        return Model::ActionBlueprintInstance(
                uid, {Model::ExposedPropertyValue(u"level"_s, Model::TypedValue::fromInteger(7),
                                                  std::nullopt)},
                {QUuid::createUuid()});
    }

    // Adds a button to a part shared by this plan's calls and returns the uid the controller gave
    // it, which is null when the write is refused. Names may repeat, and zero blueprints gives a
    // button that starts nothing.
    QUuid add(const QString &name, bool toggle, int blueprints = 2)
    {
        // The part is created on the first call and reused afterwards, so plan.part stays null
        // until add() has run. That first call also puts the part's own entry in the journal,
        // ahead of the button's.
        if (part.isNull())
            part = parts.addParts(Model::ShopPart({}, u"Цех"_s));
        Model::Button button;
        button.partUid = part;
        button.name = name;
        button.toggle = toggle;
        for (int i = 0; i < blueprints; ++i)
            button.blueprints.push_back(blueprint());
        return buttons.addButtons(button);
    }

    // Sends one state with its visible field unset; for a press this leaves an existing visibility
    // override alone.
    void press(const QUuid &uid, std::optional<int> state)
    {
        Model::ButtonState pressed(uid);
        pressed.state = state;
        buttons.changeButtonPressStates({pressed});
    }

    // Counts rows in the storage file itself, so a button dropped from memory but left in the
    // table is noticed.
    int storedRows() const
    {
        return site.storageFile().value(u"SELECT COUNT(*) FROM Buttons"_s).toInt();
    }

    // Declaration order matters: members are built from top to bottom, and parts needs site, while
    // buttons needs parts, actions and site. Destruction runs the other way, so buttons goes first
    // while what it refers to still exists.
    StateTest::Site site;
    RecordingActionsService actions;
    ShopPartsController parts;
    ButtonsController buttons;
    QUuid part;
};

// Records signals in the order they arrive. The names list mixes the four kinds to show their
// order, while presses and visibility keep the values carried. Signals sent before the log is
// built are missing, which tests use to leave out their own setup.
struct PressLog
{
    explicit PressLog(ButtonsController &controller)
    {
        // The context object ties the connection to this log: once it is destroyed, Qt drops the
        // connection, and the lambda can no longer use a dangling this.
        QObject::connect(&controller, &ButtonsController::buttonPressStateChanged, &context,
                         [this](const Model::Button &button, const Model::ButtonState &state) {
                             presses.push_back({button.uid, state.state});
                             names << u"press"_s;
                         });
        QObject::connect(&controller, &ButtonsController::buttonVisibleStateChanged, &context,
                         [this](const Model::Button &, const Model::ButtonState &state) {
                             visibility.push_back(state.visible);
                             names << u"visible"_s;
                         });
        QObject::connect(&controller, &ButtonsController::buttonStatesUpdated, &context,
                         [this] { names << u"states"_s; });
        QObject::connect(&controller, &ButtonsController::buttonsUpdated, &context,
                         [this] { names << u"buttons"_s; });
    }

    QObject context;
    QStringList names;
    // Holds the values as signalled, which can differ from the stored state: a momentary press is
    // signalled as 1 while the stored state stays 0.
    std::vector<std::pair<QUuid, std::optional<int>>> presses;
    std::vector<std::optional<bool>> visibility;
};

// Reads the stored press state, not the last one signalled. A uid without an entry gives the state
// of a default-constructed ButtonState rather than an error.
std::optional<int> pressState(const Plan &plan, const QUuid &uid)
{
    return plan.buttons.buttonStates().value(uid).state;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for the test of the same name. The tests build their own Plan, so none depends on what another
// left behind.
class tst_ButtonsController : public QObject
{
    Q_OBJECT

private slots:
    void addChangeRemove();
    void unknownUidChangesNothing();
    void removingPartRemovesItsButtons();
    void legacyButtonsReplaceStoredOnes();
    void failedWriteIsRefused_data();
    void failedWriteIsRefused();
    void momentaryPress();
    void momentaryRelease();
    void blueprintThatIsGoneJournalledAsNotStarted_data();
    void blueprintThatIsGoneJournalledAsNotStarted();
    void togglePresses();
    void changingSwitchedOnToggle();
    void skippedStates();
    void visibility();
    void blueprintsMayReadButtons();
};

void tst_ButtonsController::addChangeRemove()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    PressLog log(plan.buttons);
    Model::Button given;
    // A uid is filled in here to show that addButtons() replaces it with one of its own; the
    // caller has to use the returned value.
    given.uid = QUuid::createUuid();
    given.partUid = part;
    given.name = u"Свет"_s;
    given.blueprints.push_back(plan.blueprint());

    const QUuid uid = plan.buttons.addButtons(given);

    QVERIFY(!uid.isNull() && uid != given.uid);
    Model::Button expected = given;
    expected.uid = uid;
    QCOMPARE(plan.buttons.button(uid), std::optional<Model::Button>(expected));
    QVERIFY(plan.buttons.contains(uid));
    // A new button starts released, with press state 0 and no visibility override.
    QCOMPARE(plan.buttons.buttonStates().value(uid), Model::ButtonState(uid, 0));
    QCOMPARE(log.names, (QStringList{u"buttons"_s, u"states"_s}));

    // The state survives a change, and a name that differs in case is a new name.
    plan.buttons.changeButtonVisibleStates({[&] {
        Model::ButtonState hidden(uid);
        hidden.visible = false;
        return hidden;
    }()});
    Model::Button changed = expected;
    // Changing the width alone is journaled with the single name, while the rename below is
    // journaled as old name -> new name.
    changed.width = 120;
    QCOMPARE(plan.buttons.changeButtons(changed), ChangeResult::Done);
    changed.name = u"свет"_s;
    QCOMPARE(plan.buttons.changeButtons(changed), ChangeResult::Done);
    QCOMPARE(plan.buttons.button(uid)->width, 120.0);
    QCOMPARE(plan.buttons.buttonStates().value(uid).visible, std::optional<bool>(false));

    // A second controller on the same storage shows what was really written. It gets a null
    // actions service, which is enough here because no button is pressed.
    ButtonsController reloaded(plan.parts, nullptr, plan.site.storage, plan.site.journal);
    QVERIFY(reloaded.load({}));
    QCOMPARE(reloaded.button(uid), std::optional<Model::Button>(changed));
    // After a start every button is released and shown as configured.
    QCOMPARE(reloaded.buttonStates().value(uid), Model::ButtonState(uid, 0));

    QCOMPARE(plan.buttons.removeButtons(uid), ChangeResult::Done);
    QVERIFY(!plan.buttons.contains(uid));
    QVERIFY(plan.buttons.buttonStates().isEmpty());
    QCOMPARE(plan.storedRows(), 0);
    // The first entry belongs to the added part and is cut off. The four left are the add, two
    // changes and the removal, so neither the visibility change nor the reload was journaled.
    QCOMPARE(plan.site.journalTexts().mid(1),
             (QStringList{u"Добавлена кнопка 'Свет'"_s, u"Изменена кнопка 'Свет'"_s,
                          u"Изменена кнопка 'Свет' -> 'свет'"_s, u"Удалена кнопка 'свет'"_s}));
    QVERIFY(plan.actions.takeCalls().empty());
}

void tst_ButtonsController::unknownUidChangesNothing()
{
    Plan plan;
    QVERIFY(plan.load());
    PressLog log(plan.buttons);
    Model::Button stranger;
    stranger.uid = QUuid::createUuid();

    // NotFound is returned before anything visible happens: no signal and no journal entry follow,
    // unlike a successful change.
    QCOMPARE(plan.buttons.changeButtons(stranger), ChangeResult::NotFound);
    QCOMPARE(plan.buttons.removeButtons(stranger.uid), ChangeResult::NotFound);

    QVERIFY(!plan.buttons.button(stranger.uid));
    QVERIFY(log.names.isEmpty());
    QVERIFY(plan.site.journalTexts().isEmpty());
}

void tst_ButtonsController::removingPartRemovesItsButtons()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid toggle = plan.add(u"Двойник"_s, true);
    // Two buttons share a name, so the journal entry must list the name twice, once per removed
    // button.
    plan.add(u"Двойник"_s, false);
    const QUuid stays = plan.parts.addParts(Model::ShopPart({}, u"Остаётся"_s));
    Model::Button own;
    own.partUid = stays;
    own.name = u"Своя"_s;
    const QUuid kept = plan.buttons.addButtons(own);
    plan.press(toggle, 1);
    QCOMPARE(plan.actions.running().size(), 2);
    PressLog log(plan.buttons);
    const int entries = plan.site.journalTexts().size();

    // The part is removed through the parts controller, and the buttons controller has to follow
    // by itself. Its journal entry comes after the part's.
    QCOMPARE(plan.parts.removeParts(plan.part), ChangeResult::Done);

    QCOMPARE(plan.buttons.buttons().keys(), QList<QUuid>{kept});
    QCOMPARE(plan.buttons.buttonStates().keys(), QList<QUuid>{kept});
    // The switched-on toggle button's instances were stopped with it.
    QVERIFY(plan.actions.running().isEmpty());
    QCOMPARE(log.names, (QStringList{u"buttons"_s, u"states"_s}));
    // Stopping the instances is not reported as a press, even though the toggle button was on.
    QVERIFY(log.presses.empty());
    QCOMPARE(plan.site.journalTexts().mid(entries),
             (QStringList{u"Удален объект 'Цех'"_s, u"Удалены кнопки [Двойник, Двойник]"_s}));
    // Three buttons were stored and two went with their part, so one row is left.
    QCOMPARE(plan.storedRows(), 1);

    // Nothing dangling: no entry, but both signals all the same.
    QCOMPARE(plan.parts.removeParts(plan.parts.addParts(Model::ShopPart({}, u"Пусто"_s))),
             ChangeResult::Done);
    QCOMPARE(log.names, (QStringList{u"buttons"_s, u"states"_s, u"buttons"_s, u"states"_s}));
    QCOMPARE(plan.site.journalTexts().last(), u"Удален объект 'Пусто'"_s);
}

// A non-empty map given to load() takes the place of the stored buttons: the old row goes, the
// legacy button is stored, and a button whose part is unknown is dropped with a journal entry.
void tst_ButtonsController::legacyButtonsReplaceStoredOnes()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid old = plan.add(u"Старая"_s, true);
    Model::Button legacy;
    legacy.uid = QUuid::createUuid();
    legacy.partUid = plan.part;
    legacy.name = u"Из проекта"_s;
    legacy.toggle = true;
    legacy.blueprints.push_back(plan.blueprint());
    Model::Button orphan;
    orphan.uid = QUuid::createUuid();
    // No part has this uid, which is what makes the button an orphan.
    orphan.partUid = QUuid::createUuid();
    orphan.name = u"Сирота"_s;
    plan.actions.takeCalls();

    ButtonsController reloaded(plan.parts, &plan.actions, plan.site.storage, plan.site.journal);
    PressLog log(reloaded);
    QVERIFY(reloaded.load({{legacy.uid, legacy}, {orphan.uid, orphan}}));

    // A legacy button keeps the uid it came with, unlike one passed to addButtons().
    QCOMPARE(reloaded.buttons().keys(), QList<QUuid>{legacy.uid});
    QVERIFY(!reloaded.contains(old));
    QCOMPARE(reloaded.buttonStates().value(legacy.uid), Model::ButtonState(legacy.uid, 0));
    QCOMPARE(log.names, (QStringList{u"buttons"_s, u"states"_s}));
    QCOMPARE(plan.site.journalTexts().last(), u"Удалены кнопки [Сирота]"_s);
    QCOMPARE(plan.storedRows(), 1);
    // Loading starts nothing.
    QVERIFY(plan.actions.takeCalls().empty());
}

void tst_ButtonsController::failedWriteIsRefused_data()
{
    // The value is the kind of SQL statement made to fail on the Buttons table; it also selects
    // the matching operation in the test.
    QTest::addColumn<QString>("statement");
    QTest::addRow("add") << u"INSERT"_s;
    QTest::addRow("change") << u"UPDATE"_s;
    QTest::addRow("remove") << u"DELETE"_s;
}

void tst_ButtonsController::failedWriteIsRefused()
{
    QFETCH(QString, statement);
    Plan plan;
    QVERIFY(plan.load());
    // The button must be added and switched on before writes are made to fail, otherwise the
    // INSERT row would already refuse this setup.
    const QUuid uid = plan.add(u"A"_s, true);
    plan.press(uid, 1);
    const QHash<QUuid, Model::Button> before = plan.buttons.buttons();
    const QSet<QUuid> running = plan.actions.running();
    QVERIFY(plan.site.failWrites(u"Buttons"_s, statement));
    PressLog log(plan.buttons);
    const int entries = plan.site.journalTexts().size();

    if (statement == u"INSERT"_s) {
        QVERIFY(plan.add(u"B"_s, false).isNull());
    } else if (statement == u"UPDATE"_s) {
        Model::Button changed = before.value(uid);
        // An accepted change to a non-toggle button would stop the running instances, so finding
        // them still running shows that the refusal came without that side effect.
        changed.toggle = false;
        QCOMPARE(plan.buttons.changeButtons(changed), ChangeResult::Refused);
    } else {
        QCOMPARE(plan.buttons.removeButtons(uid), ChangeResult::Refused);
    }

    // After a refusal, memory, running instances, signals and journal must all be as they were
    // before the attempt.
    QCOMPARE(plan.buttons.buttons(), before);
    QCOMPARE(plan.actions.running(), running);
    QVERIFY(log.names.isEmpty());
    QCOMPARE(plan.site.journalTexts().size(), entries);
}

void tst_ButtonsController::momentaryPress()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid uid = plan.add(u"Сцена"_s, false, 3);
    const Model::Button button = *plan.buttons.button(uid);
    PressLog log(plan.buttons);

    plan.press(uid, 1);

    // Each blueprint ran once, in order, in manual mode with its zones and values.
    const std::vector<Call> calls = plan.actions.takeCalls();
    QCOMPARE(calls.size(), size_t(3));
    for (size_t i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].kind, Call::Singleshot);
        QCOMPARE(calls[i].uid, button.blueprints[i].blueprint);
        QCOMPARE(calls[i].zones, button.blueprints[i].zones);
        QCOMPARE(calls[i].mode, ActionsService::Manual);
        QCOMPARE(calls[i].values.size(), size_t(1));
    }
    QCOMPARE(plan.site.journalTexts().last(), u"Нажата кнопка 'Сцена'"_s);
    // The stored state is already 0 here although the press was signalled as 1: a momentary button
    // does not stay pressed.
    QCOMPARE(pressState(plan, uid), std::optional<int>(0));
    QCOMPARE(log.names, (QStringList{u"press"_s, u"states"_s}));
    // The release follows from the event loop, without another states signal.
    QTRY_COMPARE(log.presses.size(), size_t(2));
    QCOMPARE(log.presses[0], std::make_pair(uid, std::optional<int>(1)));
    QCOMPARE(log.presses[1], std::make_pair(uid, std::optional<int>(0)));
    QCOMPARE(log.names, (QStringList{u"press"_s, u"states"_s, u"press"_s}));

    // Without blueprints a press is still journaled.
    const QUuid empty = plan.add(u"Пустая"_s, false, 0);
    plan.press(empty, 1);
    QCOMPARE(plan.site.journalTexts().last(), u"Нажата кнопка 'Пустая'"_s);
    QVERIFY(plan.actions.takeCalls().empty());
}

void tst_ButtonsController::blueprintThatIsGoneJournalledAsNotStarted_data()
{
    QTest::addColumn<bool>("toggle");
    // The name the blueprint had when it was removed; none known gives its uid.
    QTest::addColumn<QString>("name");
    QTest::addRow("momentary, its name known") << false << u"Полив"_s;
    QTest::addRow("toggle, its name known") << true << u"Полив"_s;
    QTest::addRow("momentary, no name known") << false << QString();
    QTest::addRow("toggle, no name known") << true << QString();
}

// A blueprint removed after the button was stored: the press runs the others and the journal
// names the one that did not start, by the name it had where one is known, else by its uid.
void tst_ButtonsController::blueprintThatIsGoneJournalledAsNotStarted()
{
    QFETCH(bool, toggle);
    QFETCH(QString, name);
    Plan plan;
    QVERIFY(plan.load());
    const QUuid uid = plan.add(u"Сцена"_s, toggle, 2);
    const Model::Button button = *plan.buttons.button(uid);
    const QUuid gone = button.blueprints[1].blueprint;
    // The same uid is registered again with the row's name and then removed, so the service had a
    // name to remember, or an empty one that leaves just the uid to journal.
    Model::ActionBlueprint named(name, QUuid());
    named.uid = gone;
    plan.actions.putBlueprint(named);
    QVERIFY(plan.actions.removeBlueprints(gone));

    plan.press(uid, 1);

    const std::vector<Call> calls = plan.actions.takeCalls();
    const QUuid kept = button.blueprints[0].blueprint;
    // Counts real starts. A failed activation is still recorded, but with a null handle, so for a
    // toggle button the handle decides; for a momentary one the Singleshot kind does.
    const auto ran = [&](const QUuid &blueprint) {
        return std::count_if(calls.cbegin(), calls.cend(), [&](const Call &call) {
            return call.uid == blueprint
                   && (toggle ? !call.handle.isNull() : call.kind == Call::Singleshot);
        });
    };
    QCOMPARE(ran(kept), 1);
    QCOMPARE(ran(gone), 0);
    const QStringList journal = plan.site.journalTexts();
    QVERIFY(journal.contains(toggle ? u"Зажата кнопка 'Сцена'"_s : u"Нажата кнопка 'Сцена'"_s));
    const QString notStarted = name.isEmpty()
            ? u"Кнопка 'Сцена': схема сценария с uid %1 не найдена и не запущена"_s.arg(gone.toString())
            : u"Кнопка 'Сцена': схема сценария '%1' удалена и не запущена"_s.arg(name);
    QVERIFY2(journal.filter(notStarted).size() == 1, qPrintable(journal.join(u" | "_s)));
    // Both wordings share this phrase, so a second not-started entry in the other form would raise
    // the count to 2.
    QCOMPARE(journal.filter(u"схема сценария"_s).size(), 1);
    QCOMPARE(journal.filter(kept.toString()).size(), 0);
}

// On a momentary button the values 0 and 5 run no blueprint and are not journaled, yet they are
// still signalled.
void tst_ButtonsController::momentaryRelease()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid uid = plan.add(u"Сцена"_s, false);
    PressLog log(plan.buttons);
    const int entries = plan.site.journalTexts().size();

    plan.press(uid, 0);
    plan.press(uid, 5);

    QVERIFY(plan.actions.takeCalls().empty());
    QCOMPARE(plan.site.journalTexts().size(), entries);
    QCOMPARE(pressState(plan, uid), std::optional<int>(0));
    // Two presses give four signals: 0 and 5 straight away, then a release for each from the event
    // loop.
    QTRY_COMPARE(log.presses.size(), size_t(4));
    QCOMPARE(log.presses[0].second, std::optional<int>(0));
    QCOMPARE(log.presses[1].second, std::optional<int>(5));
}

void tst_ButtonsController::togglePresses()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid uid = plan.add(u"Режим"_s, true, 2);
    const Model::Button button = *plan.buttons.button(uid);
    // The second blueprint is unknown: its handle is null and stopping it does nothing.
    plan.actions.removeBlueprints(button.blueprints[1].blueprint);
    PressLog log(plan.buttons);

    plan.press(uid, 1);
    std::vector<Call> calls = plan.actions.takeCalls();
    QCOMPARE(calls.size(), size_t(2));
    QCOMPARE(calls[0].kind, Call::Activate);
    QCOMPARE(calls[0].uid, button.blueprints[0].blueprint);
    QCOMPARE(calls[0].mode, ActionsService::Manual);
    QCOMPARE(calls[1].kind, Call::Activate);
    QVERIFY(calls[1].handle.isNull());
    // The handle identifies the started instance. It is kept to check that switching off stops
    // this handle and not the blueprint's uid.
    const QUuid handle = calls[0].handle;
    QCOMPARE(pressState(plan, uid), std::optional<int>(1));
    // The press, then what it could not start.
    QCOMPARE(plan.site.journalTexts().mid(plan.site.journalTexts().size() - 2),
             (QStringList{u"Зажата кнопка 'Режим'"_s,
                          u"Кнопка 'Режим': схема сценария с uid %1 не найдена и не запущена"_s.arg(
                                  button.blueprints[1].blueprint.toString())}));
    const int entries = plan.site.journalTexts().size();

    // Already on: nothing starts and nothing is journaled, but the press is reported.
    plan.press(uid, 1);
    QVERIFY(plan.actions.takeCalls().empty());
    QCOMPARE(plan.site.journalTexts().size(), entries);
    QCOMPARE(log.presses.size(), size_t(2));

    plan.press(uid, 0);
    calls = plan.actions.takeCalls();
    QCOMPARE(calls.size(), size_t(2));
    QCOMPARE(calls[0].kind, Call::Deactivate);
    QCOMPARE(calls[0].uid, handle);
    QCOMPARE(calls[1].kind, Call::Deactivate);
    // The null handle of the blueprint that never started is passed on as well, so there are two
    // Deactivate calls, not one.
    QVERIFY(calls[1].uid.isNull());
    QCOMPARE(pressState(plan, uid), std::optional<int>(0));
    QCOMPARE(plan.site.journalTexts().last(), u"Отжата кнопка 'Режим'"_s);

    // Off already: journaled, nothing to stop; no release follows for a toggle button.
    plan.press(uid, 0);
    QVERIFY(plan.actions.takeCalls().empty());
    QCOMPARE(plan.site.journalTexts().mid(entries),
             (QStringList{u"Отжата кнопка 'Режим'"_s, u"Отжата кнопка 'Режим'"_s}));
    // Gives a queued release the chance to arrive. The count stays at 4, for the presses 1, 1, 0
    // and 0.
    QCoreApplication::processEvents();
    QCOMPARE(log.presses.size(), size_t(4));
    // An on and an off in one list leave nothing running.
    Model::ButtonState on(uid, 1);
    Model::ButtonState off(uid, 0);
    // States in one list are applied in order, so the button is switched on by the first and off
    // again by the second.
    plan.buttons.changeButtonPressStates({on, off});
    QVERIFY(plan.actions.running().isEmpty());
    QCOMPARE(pressState(plan, uid), std::optional<int>(0));
}

void tst_ButtonsController::changingSwitchedOnToggle()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid uid = plan.add(u"Режим"_s, true, 1);
    plan.press(uid, 1);
    const QSet<QUuid> first = plan.actions.running();
    QCOMPARE(first.size(), 1);

    // A new blueprint list: the old instance stops and the new ones start.
    Model::Button changed = *plan.buttons.button(uid);
    changed.blueprints = {plan.blueprint(), plan.blueprint()};
    QCOMPARE(plan.buttons.changeButtons(changed), ChangeResult::Done);
    const QSet<QUuid> second = plan.actions.running();
    QCOMPARE(second.size(), 2);
    // No overlap with the first set proves that the old instance was replaced rather than left
    // running beside the new ones.
    QVERIFY(!second.intersects(first));
    QCOMPARE(pressState(plan, uid), std::optional<int>(1));

    // No longer a toggle button: stopped, but its stored press state stays.
    changed.toggle = false;
    QCOMPARE(plan.buttons.changeButtons(changed), ChangeResult::Done);
    QVERIFY(plan.actions.running().isEmpty());
    QCOMPARE(pressState(plan, uid), std::optional<int>(1));

    // A toggle button that is off stays off when changed; a removed one stops.
    changed.toggle = true;
    // The stored press state is still 1 here while nothing runs, so becoming a toggle button again
    // must not start the blueprints from that value alone.
    QCOMPARE(plan.buttons.changeButtons(changed), ChangeResult::Done);
    QVERIFY(plan.actions.running().isEmpty());
    plan.press(uid, 0);
    plan.press(uid, 1);
    QCOMPARE(plan.actions.running().size(), 2);
    QCOMPARE(plan.buttons.removeButtons(uid), ChangeResult::Done);
    QVERIFY(plan.actions.running().isEmpty());
}

void tst_ButtonsController::skippedStates()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid uid = plan.add(u"A"_s, true);
    plan.press(uid, 1);
    // Discards the calls from switching the button on, so the final check sees just what the
    // skipped states caused.
    plan.actions.takeCalls();
    PressLog log(plan.buttons);

    // A state without a press value and a uid that names no button change nothing.
    plan.buttons.changeButtonPressStates(
            {Model::ButtonState(uid), Model::ButtonState(QUuid::createUuid(), 0)});
    plan.buttons.changeButtonPressStates({});

    QCOMPARE(pressState(plan, uid), std::optional<int>(1));
    QVERIFY(log.presses.empty());
    // The states signal is sent once per call, even when the list is empty or all of its states
    // are skipped.
    QCOMPARE(log.names, (QStringList{u"states"_s, u"states"_s}));
    QVERIFY(plan.actions.takeCalls().empty());
}

void tst_ButtonsController::visibility()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid uid = plan.add(u"A"_s, true);
    PressLog log(plan.buttons);
    Model::ButtonState hidden(uid);
    hidden.visible = false;

    plan.buttons.changeButtonVisibleStates({hidden});
    // Repeating the same value sends no second visibility signal, but the states signal still
    // follows.
    plan.buttons.changeButtonVisibleStates({hidden});
    QCOMPARE(plan.buttons.buttonStates().value(uid).visible, std::optional<bool>(false));
    // A press keeps the override, and the override keeps the press state.
    plan.press(uid, 1);
    QCOMPARE(plan.buttons.buttonStates().value(uid).visible, std::optional<bool>(false));
    // A state without a visible value clears the override, so the button is shown as configured
    // again; its press state 1 stays.
    plan.buttons.changeButtonVisibleStates({Model::ButtonState(uid)});
    QCOMPARE(plan.buttons.buttonStates().value(uid), Model::ButtonState(uid, 1));
    plan.buttons.changeButtonVisibleStates({Model::ButtonState(QUuid::createUuid())});

    QCOMPARE(log.visibility,
             (std::vector<std::optional<bool>>{std::optional<bool>(false), std::nullopt}));
    // By call: hiding gives visible and states, hiding again states, the press press and states,
    // clearing visible and states, and the unknown uid states.
    QCOMPARE(log.names,
             (QStringList{u"visible"_s, u"states"_s, u"states"_s, u"press"_s, u"states"_s,
                          u"visible"_s, u"states"_s, u"states"_s}));
}

void tst_ButtonsController::blueprintsMayReadButtons()
{
    // A blueprint run directly by a press may read the buttons and change a visibility,
    // as a button node does; with the buttons locked this would never return.
    Plan plan;
    QVERIFY(plan.load());
    const QUuid momentary = plan.add(u"M"_s, false, 1);
    const QUuid toggle = plan.add(u"T"_s, true, 1);
    int seen = 0;
    // Runs inside the press, while the controller is still handling it, so these calls re-enter
    // the controller.
    plan.actions.onCall = [&](const Call &) {
        seen += plan.buttons.buttons().size() + plan.buttons.buttonStates().size();
        // A failing QVERIFY normally returns from this lambda alone; the failure is recorded, but
        // the test goes on with the presses.
        QVERIFY(plan.buttons.contains(momentary));
        Model::ButtonState hidden(toggle);
        hidden.visible = false;
        plan.buttons.changeButtonVisibleStates({hidden});
    };

    plan.press(momentary, 1);
    plan.press(toggle, 1);
    plan.press(toggle, 0);

    // One call sees 2 buttons and 2 states, which makes 4, and there are three calls: a single
    // run, an activation and a deactivation.
    QCOMPARE(seen, 3 * 4);
    // The override was set from within presses of this same button, so the press must not write
    // back a state it read before running the blueprint.
    QCOMPARE(plan.buttons.buttonStates().value(toggle).visible, std::optional<bool>(false));
}

// The test class is declared in a .cpp with Q_OBJECT, so its generated .moc has to be included
// below, after the class definition.
TARVIK_TEST_MAIN(tst_ButtonsController)
#include "tst_buttonscontroller.moc"
#include "moc_recordingactionsservice.cpp"
