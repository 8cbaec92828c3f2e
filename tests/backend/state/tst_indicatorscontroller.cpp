/*
 * Checks how the indicators controller keeps its indicators, their run-time states, its table and
 * the journal in step. Each test builds a Plan with a parts controller and an indicators
 * controller over one storage and one journal, drives it through its public calls, then compares
 * the maps held in memory, the journal texts, the signals and at times the stored rows. Parts come
 * first, because an indicator belongs to a part and is cleaned up when that part is gone. A second
 * controller over the same storage stands in for a restart. Failures are provoked in the table
 * itself, and memory must then stay as it was.
 */
#include "state/indicatorscontroller.h"
#include "state/shoppartscontroller.h"

#include "statetestutils.h"
#include "tarviktest.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Plan parts and indicators on one site, as the backend state builds them.
struct Plan
{
    // The indicators controller takes the parts controller as an argument, so the parts must be
    // built before it.
    Plan()
        : parts(site.storage, site.journal)
        , indicators(parts, site.storage, site.journal)
    { }

    // Parts load first, and a failure there skips the indicators. The empty argument to the
    // indicators means no legacy ones, so the stored rows are kept.
    bool load() { return parts.load({}) && indicators.load({}); }

    // The uid is left unset, since addIndicators gives one of its own. Tests that need a preset
    // uid assign it afterwards.
    static Model::Indicator on(const QUuid &part, const QString &label)
    {
        Model::Indicator indicator;
        indicator.partUid = part;
        indicator.label = label;
        return indicator;
    }

    // Counts the rows in the file itself, so a removal that happened only in memory would show.
    int storedRows() const
    {
        return site.storageFile().value(u"SELECT COUNT(*) FROM Indicators"_s).toInt();
    }

    // Members are built in this order and destroyed in reverse, so the storage and journal outlive
    // both controllers, and the parts outlive the indicators that refer to them.
    StateTest::Site site;
    ShopPartsController parts;
    IndicatorsController indicators;
};

// The signals of the controller in the order they came.
struct SignalLog
{
    // Made after a test's setup calls, so the lists hold just what the step under test emits.
    explicit SignalLog(IndicatorsController &controller)
    {
        // Both signals write into one list of names, which lets a test compare their order
        // relative to each other. Two separate spies could not show that.
        QObject::connect(&controller, &IndicatorsController::indicatorStateChanged, &context,
                         [this](const Model::IndicatorState &state) {
                             names << u"state"_s;
                             states.push_back(state);
                         });
        QObject::connect(&controller, &IndicatorsController::indicatorsUpdated, &context,
                         [this] { names << u"updated"_s; });
    }

    // The receiver of both connections: they end when it is destroyed, so the lambdas that
    // captured this are not called after the log is gone.
    QObject context;
    QStringList names;
    std::vector<Model::IndicatorState> states;
};

} // namespace

// The tests share no members; each builds its own Plan, so none depends on what another one
// stored.
class tst_IndicatorsController : public QObject
{
    Q_OBJECT

private slots:
    void addGivesFreshUidAndEmptyState();
    void changeJournalsLabelsAndKeepsState_data();
    void changeJournalsLabelsAndKeepsState();
    void unknownUidChangesNothing();
    void removeTakesStateAlong();
    void states();
    void removingPartRemovesItsIndicators();
    void legacyIndicatorsReplaceStoredOnes();
    void failedWriteIsRefused_data();
    void failedWriteIsRefused();
    void unreadableStoreRefusesChanges();
};

void tst_IndicatorsController::addGivesFreshUidAndEmptyState()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    SignalLog log(plan.indicators);
    Model::Indicator given = Plan::on(part, u"Температура"_s);
    // A uid set by the caller, to prove that adding ignores it and makes a fresh one.
    given.uid = QUuid::createUuid();
    given.icon = u"thermostat"_s;

    const QUuid uid = plan.indicators.addIndicators(given);

    QVERIFY(!uid.isNull() && uid != given.uid);
    // Apart from the uid, everything given must come back unchanged, the icon included.
    Model::Indicator expected = given;
    expected.uid = uid;
    QCOMPARE(plan.indicators.indicators().value(uid), expected);
    // The empty state of a known indicator still carries its uid, unlike the state answered for an
    // unknown one.
    QCOMPARE(plan.indicators.indicatorState(uid), Model::IndicatorState(uid));
    // The state comes before the update, so a listener told of the new list can already have the
    // state that goes with it.
    QCOMPARE(log.names, (QStringList{u"state"_s, u"updated"_s}));
    QCOMPARE(log.states.front(), Model::IndicatorState(uid));
    QCOMPARE(plan.site.journalTexts().last(), u"Добавлен индикатор 'Температура'"_s);

    // A restart reads it back, with an empty state again.
    IndicatorsController reloaded(plan.parts, plan.site.storage, plan.site.journal);
    QVERIFY(reloaded.load({}));
    QCOMPARE(reloaded.indicators().value(uid), expected);
    // The state entry is made again at load for each stored indicator, though states themselves
    // are not stored.
    QCOMPARE(reloaded.indicatorStates().keys(), QList<QUuid>{uid});
}

void tst_IndicatorsController::changeJournalsLabelsAndKeepsState_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("entry");
    // With an unchanged label the entry names it once, without an arrow.
    QTest::addRow("same label") << u"Свет"_s << u"Изменен индикатор 'Свет'"_s;
    QTest::addRow("new label") << u"Мощность"_s << u"Изменен индикатор 'Свет' -> 'Мощность'"_s;
    // Labels are compared with case, so "Свет" to "свет" counts as a rename.
    QTest::addRow("case only") << u"свет"_s << u"Изменен индикатор 'Свет' -> 'свет'"_s;
}

void tst_IndicatorsController::changeJournalsLabelsAndKeepsState()
{
    QFETCH(QString, label);
    QFETCH(QString, entry);
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid uid = plan.indicators.addIndicators(Plan::on(part, u"Свет"_s));
    Model::IndicatorState state(uid);
    // A state that differs from the empty one, so a change that reset it would be noticed.
    state.text = u"42"_s;
    QVERIFY(plan.indicators.setIndicatorState(state));
    SignalLog log(plan.indicators);

    Model::Indicator changed = plan.indicators.indicators().value(uid);
    changed.label = label;
    // The position changes in every row, so the "same label" row is still a real change that must
    // be stored.
    changed.x = 33;
    QCOMPARE(plan.indicators.changeIndicators(changed), ChangeResult::Done);

    // Changing an indicator does not touch its state, so no state signal may come.
    QCOMPARE(log.names, QStringList{u"updated"_s});
    QCOMPARE(plan.indicators.indicators().value(uid), changed);
    QCOMPARE(plan.indicators.indicatorState(uid), state);
    QCOMPARE(plan.site.journalTexts().last(), entry);
    IndicatorsController reloaded(plan.parts, plan.site.storage, plan.site.journal);
    QVERIFY(reloaded.load({}));
    QCOMPARE(reloaded.indicators().value(uid), changed);
}

void tst_IndicatorsController::unknownUidChangesNothing()
{
    Plan plan;
    QVERIFY(plan.load());
    SignalLog log(plan.indicators);
    Model::Indicator stranger;
    stranger.uid = QUuid::createUuid();

    // An unknown uid is answered with NotFound, which is a different result from the Refused of a
    // failed write.
    QCOMPARE(plan.indicators.changeIndicators(stranger), ChangeResult::NotFound);
    QCOMPARE(plan.indicators.removeIndicators(stranger.uid), ChangeResult::NotFound);
    // An unknown indicator has the empty state, and writing it back changes nothing.
    const Model::IndicatorState empty = plan.indicators.indicatorState(stranger.uid);
    // The null uid tells "no such indicator" from "known, with nothing set".
    QVERIFY(empty.uid.isNull());
    QCOMPARE(empty, Model::IndicatorState());
    QVERIFY(!plan.indicators.setIndicatorState(empty));
    Model::IndicatorState strangerState(stranger.uid);
    strangerState.text = u"x"_s;
    // A state with content is refused too: a state cannot bring an indicator into being.
    QVERIFY(!plan.indicators.setIndicatorState(strangerState));

    QVERIFY(log.names.isEmpty());
    QVERIFY(plan.site.journalTexts().isEmpty());
    // Asking for the state of an unknown uid must not leave an entry behind in the map.
    QVERIFY(plan.indicators.indicatorStates().isEmpty());
}

void tst_IndicatorsController::removeTakesStateAlong()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid uid = plan.indicators.addIndicators(Plan::on(part, u"Дверь"_s));
    // A second indicator on the same part shows that the removal goes by uid and not by part.
    const QUuid other = plan.indicators.addIndicators(Plan::on(part, u"Окно"_s));
    SignalLog log(plan.indicators);

    QCOMPARE(plan.indicators.removeIndicators(uid), ChangeResult::Done);

    QCOMPARE(log.names, QStringList{u"updated"_s});
    QCOMPARE(plan.indicators.indicators().keys(), QList<QUuid>{other});
    // The states must have the same keys as the indicators; a leftover state would belong to
    // nothing.
    QCOMPARE(plan.indicators.indicatorStates().keys(), QList<QUuid>{other});
    QCOMPARE(plan.site.journalTexts().last(), u"Удален индикатор 'Дверь'"_s);
    QCOMPARE(plan.storedRows(), 1);
}

void tst_IndicatorsController::states()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid uid = plan.indicators.addIndicators(Plan::on(part, u"A"_s));
    SignalLog log(plan.indicators);

    Model::IndicatorState full(uid);
    // Three fields are set here, so the text-only state further down can show that opacity and
    // colour are dropped and not merged.
    full.opacity = 0.5;
    full.text = u"Открыто"_s;
    full.iconColor = u"#ff0000"_s;
    QVERIFY(plan.indicators.setIndicatorState(full));
    // The same state again: no change, no signal.
    QVERIFY(!plan.indicators.setIndicatorState(full));
    // A state replaces the stored one as a whole: the text alone is left.
    Model::IndicatorState textOnly(uid);
    textOnly.text = u"Открыто"_s;
    QVERIFY(plan.indicators.setIndicatorState(textOnly));
    // An empty text is a set text, not an unset one.
    Model::IndicatorState emptyText(uid);
    // The field is assigned, though with an empty string, so the state must differ from one whose
    // text was not set.
    emptyText.text = QString();
    QVERIFY(plan.indicators.setIndicatorState(emptyText));

    QCOMPARE(plan.indicators.indicatorState(uid), emptyText);
    // Four calls but three signals: the repeated state in the middle adds none.
    QCOMPARE(log.names, (QStringList{u"state"_s, u"state"_s, u"state"_s}));
    QCOMPARE(log.states, (std::vector<Model::IndicatorState>{full, textOnly, emptyText}));
    // States are run-time only: nothing journaled.
    QCOMPARE(plan.site.journalTexts().last(), u"Добавлен индикатор 'A'"_s);
}

void tst_IndicatorsController::removingPartRemovesItsIndicators()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid gone = plan.parts.addParts(Model::ShopPart({}, u"Уходит"_s));
    const QUuid stays = plan.parts.addParts(Model::ShopPart({}, u"Остаётся"_s));
    plan.indicators.addIndicators(Plan::on(gone, u"Двойник"_s));
    // The same label twice on one part: both must go, and the journal must list both and not merge
    // them.
    plan.indicators.addIndicators(Plan::on(gone, u"Двойник"_s));
    const QUuid kept = plan.indicators.addIndicators(Plan::on(stays, u"Свой"_s));
    SignalLog log(plan.indicators);
    // The journal already holds the entries of the setup, so the comparison below starts after
    // them.
    const int entries = plan.site.journalTexts().size();

    // No event loop runs between this call and the checks, so the indicators are cleaned up before
    // removeParts returns.
    QCOMPARE(plan.parts.removeParts(gone), ChangeResult::Done);

    // Two indicators went, but the update is announced once for the whole clean-up.
    QCOMPARE(log.names, QStringList{u"updated"_s});
    QCOMPARE(plan.indicators.indicators().keys(), QList<QUuid>{kept});
    QCOMPARE(plan.indicators.indicatorStates().keys(), QList<QUuid>{kept});
    // The part's own entry comes first, then one entry for all its indicators.
    QCOMPARE(plan.site.journalTexts().mid(entries),
             (QStringList{u"Удален объект 'Уходит'"_s, u"Удалены индикаторы [Двойник, Двойник]"_s}));
    QCOMPARE(plan.storedRows(), 1);

    // Nothing dangling: no entry, no signal.
    QCOMPARE(plan.parts.removeParts(plan.parts.addParts(Model::ShopPart({}, u"Пусто"_s))),
             ChangeResult::Done);
    // Still the one signal from the first removal, as the log was not cleared.
    QCOMPARE(log.names, QStringList{u"updated"_s});
    QCOMPARE(plan.site.journalTexts().last(), u"Удален объект 'Пусто'"_s);
}

void tst_IndicatorsController::legacyIndicatorsReplaceStoredOnes()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid old = plan.indicators.addIndicators(Plan::on(part, u"Старый"_s));
    Model::Indicator legacy = Plan::on(part, u"Из проекта"_s);
    // Legacy indicators keep the uid they come with, so it has to be set here, unlike for
    // addIndicators.
    legacy.uid = QUuid::createUuid();
    // Its part uid is random and matches no part of the plan.
    Model::Indicator orphan = Plan::on(QUuid::createUuid(), u"Сирота"_s);
    orphan.uid = QUuid::createUuid();

    IndicatorsController reloaded(plan.parts, plan.site.storage, plan.site.journal);
    // Connected before load, because the signal is sent while loading.
    QSignalSpy updated(&reloaded, &IndicatorsController::indicatorsUpdated);
    QVERIFY(reloaded.load({{legacy.uid, legacy}, {orphan.uid, orphan}}));

    // The stored one is gone, the legacy ones came in under their own uids, and the one
    // without its plan part was cleaned up at once.
    QCOMPARE(reloaded.indicators().keys(), QList<QUuid>{legacy.uid});
    QCOMPARE(reloaded.indicatorState(legacy.uid), Model::IndicatorState(legacy.uid));
    QVERIFY(!reloaded.indicators().contains(old));
    // Replacing the stored set and dropping the orphan are announced together, in one signal.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(plan.site.journalTexts().last(), u"Удалены индикаторы [Сирота]"_s);
    // One row is left out of three indicators: the old one was replaced and the orphan deleted
    // from the table as well.
    QCOMPARE(plan.storedRows(), 1);
}

void tst_IndicatorsController::failedWriteIsRefused_data()
{
    // The kind of SQL statement to break; it also picks the operation that the test runs.
    QTest::addColumn<QString>("statement");
    QTest::addRow("add") << u"INSERT"_s;
    QTest::addRow("change") << u"UPDATE"_s;
    QTest::addRow("remove") << u"DELETE"_s;
}

void tst_IndicatorsController::failedWriteIsRefused()
{
    QFETCH(QString, statement);
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    const QUuid uid = plan.indicators.addIndicators(Plan::on(part, u"A"_s));
    // A copy taken before the failure, to compare with at the end whichever branch ran.
    const QHash<QUuid, Model::Indicator> before = plan.indicators.indicators();
    QVERIFY(plan.site.failWrites(u"Indicators"_s, statement));
    SignalLog log(plan.indicators);
    const int entries = plan.site.journalTexts().size();

    if (statement == u"INSERT"_s) {
        // Adding reports a refusal as a null uid, since it has no ChangeResult to return.
        QVERIFY(plan.indicators.addIndicators(Plan::on(part, u"B"_s)).isNull());
    } else if (statement == u"UPDATE"_s) {
        Model::Indicator changed = before.value(uid);
        changed.label = u"B"_s;
        QCOMPARE(plan.indicators.changeIndicators(changed), ChangeResult::Refused);
    } else {
        QCOMPARE(plan.indicators.removeIndicators(uid), ChangeResult::Refused);
        // A clean-up that cannot delete the row keeps the indicator too.
        QCOMPARE(plan.parts.removeParts(part), ChangeResult::Done);
    }

    // A refused write must leave memory equal to the table, so nothing may be applied before the
    // write has succeeded.
    QCOMPARE(plan.indicators.indicators(), before);
    QCOMPARE(plan.indicators.indicatorStates().keys(), before.keys());
    QVERIFY(log.names.isEmpty());
    // The stem matches both the singular and the plural entries. The entry about the removed part
    // does not contain it, so that one is allowed.
    QVERIFY(!plan.site.journalTexts().mid(entries).join(u'|').contains(u"индикатор"_s));
}

void tst_IndicatorsController::unreadableStoreRefusesChanges()
{
    Plan plan;
    QVERIFY(plan.load());
    const QUuid part = plan.parts.addParts(Model::ShopPart({}, u"1"_s));
    plan.indicators.addIndicators(Plan::on(part, u"A"_s));
    // The version table still says the table is there, so nothing makes it again.
    QVERIFY(plan.site.storageFile().exec(u"DROP TABLE Indicators"_s));

    IndicatorsController reloaded(plan.parts, plan.site.storage, plan.site.journal);
    // The failed load must be reported and remembered: the add after it is refused, not attempted
    // on an unknown set of rows.
    QVERIFY(!reloaded.load({}));
    QVERIFY(reloaded.addIndicators(Plan::on(part, u"B"_s)).isNull());
}

TARVIK_TEST_MAIN(tst_IndicatorsController)
#include "tst_indicatorscontroller.moc"
