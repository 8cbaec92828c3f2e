#include "state/buttonscontroller.h"

#include "state/actionsservice.h"
#include "state/plantable.h"
#include "state/shoppartscontroller.h"
#include "storage/journalscope.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <QTimer>

namespace {

// The state a button has after a start and after being added: released, shown as
// configured.
Model::ButtonState releasedButtonState(const QUuid &uid)
{
    return Model::ButtonState(uid, 0);
}

} // namespace

ButtonsController::ButtonsController(ShopPartsController &shopParts, ActionsService *actions,
                                     StorageDatabase &storage, SystemLogDatabase &journal)
    : m_storage(storage.dbManager())
    , m_shopParts(shopParts)
    , m_actions(actions)
    , m_journal(journal)
{
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &ButtonsController::cleanupDanglingButtons);
}

void ButtonsController::setActionsService(ActionsService *actions)
{
    QMutexLocker locker(&m_actionsMutex);
    m_actions = actions;
}

bool ButtonsController::load(const QHash<QUuid, Model::Button> &legacy)
{
    {
        QMutexLocker buttonsLocker(&m_buttonsMutex);
        QMutexLocker statesLocker(&m_statesMutex);
        m_loaded = PlanTable::load(m_storage, legacy, m_buttons);
        m_states.clear();
        for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
            m_states.insert(it.key(), releasedButtonState(it.key()));
        if (!m_loaded)
            qWarning() << "Buttons could not be loaded; changes are refused until they are";
    }
    cleanupDanglingButtons();
    return isLoaded();
}

bool ButtonsController::isLoaded() const
{
    QMutexLocker locker(&m_buttonsMutex);
    return m_loaded;
}

QHash<QUuid, Model::Button> ButtonsController::buttons() const
{
    QMutexLocker locker(&m_buttonsMutex);
    return m_buttons;
}

std::optional<Model::Button> ButtonsController::button(const QUuid &uid) const
{
    QMutexLocker locker(&m_buttonsMutex);
    const auto it = m_buttons.constFind(uid);
    if (it == m_buttons.cend())
        return std::nullopt;
    return *it;
}

bool ButtonsController::contains(const QUuid &uid) const
{
    QMutexLocker locker(&m_buttonsMutex);
    return m_buttons.contains(uid);
}

QHash<QUuid, Model::ButtonState> ButtonsController::buttonStates() const
{
    QMutexLocker locker(&m_statesMutex);
    return m_states;
}

QUuid ButtonsController::addButtons(const Model::Button &button)
{
    Model::Button added = button;
    added.uid = QUuid::createUuid();
    {
        QMutexLocker buttonsLocker(&m_buttonsMutex);
        QMutexLocker statesLocker(&m_statesMutex);
        if (!m_loaded || !m_storage.add(added))
            return {};
        m_buttons.insert(added.uid, added);
        m_states.insert(added.uid, releasedButtonState(added.uid));
    }
    // A new button has no running actions, so there is nothing to bring in line.
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлена кнопка '%1'")),
                        {added.name}, JournalScope::about(added.uid));
    emit buttonsUpdated();
    emit buttonStatesUpdated();
    return added.uid;
}

ChangeResult ButtonsController::changeButtons(const Model::Button &button)
{
    QString oldName;
    {
        QMutexLocker actionsLocker(&m_actionsMutex);
        {
            QMutexLocker buttonsLocker(&m_buttonsMutex);
            const auto it = m_buttons.find(button.uid);
            if (it == m_buttons.end())
                return ChangeResult::NotFound;
            if (!m_loaded || !m_storage.change(button))
                return ChangeResult::Refused;
            oldName = it->name;
            *it = button;
        }
        refreshButtonActions({button.uid, button});
    }
    if (oldName == button.name) {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменена кнопка '%1'")),
                {button.name}, JournalScope::about(button.uid));
    } else {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменена кнопка '%1' -> '%2'")),
                {oldName, button.name}, JournalScope::about(button.uid));
    }
    emit buttonsUpdated();
    emit buttonStatesUpdated();
    return ChangeResult::Done;
}

ChangeResult ButtonsController::removeButtons(const QUuid &uid)
{
    QString name;
    {
        QMutexLocker actionsLocker(&m_actionsMutex);
        {
            QMutexLocker buttonsLocker(&m_buttonsMutex);
            const auto it = m_buttons.find(uid);
            if (it == m_buttons.end())
                return ChangeResult::NotFound;
            if (!m_loaded || !m_storage.remove(uid))
                return ChangeResult::Refused;
            name = it->name;
            m_buttons.erase(it);
            QMutexLocker statesLocker(&m_statesMutex);
            m_states.remove(uid);
        }
        refreshButtonActions({uid, std::nullopt});
    }
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалена кнопка '%1'")),
                        {name}, JournalScope::about(uid));
    emit buttonsUpdated();
    emit buttonStatesUpdated();
    return ChangeResult::Done;
}

void ButtonsController::cleanupDanglingButtons()
{
    std::vector<JournalScope::Named> removed;
    // A plan parts table that could not be read says nothing about which parts are gone.
    if (m_shopParts.isLoaded()) {
        const QHash<QUuid, Model::ShopPart> parts = m_shopParts.parts();
        QMutexLocker actionsLocker(&m_actionsMutex);
        std::vector<QUuid> gone;
        {
            QMutexLocker buttonsLocker(&m_buttonsMutex);
            QMutexLocker statesLocker(&m_statesMutex);
            if (m_loaded) {
                PlanTable::removeDangling(m_buttons, parts, m_storage,
                                          [&](const Model::Button &button) {
                                              removed.push_back({{button.uid}, button.name});
                                              gone.push_back(button.uid);
                                              m_states.remove(button.uid);
                                          });
            }
        }
        for (const QUuid &uid : gone)
            refreshButtonActions({uid, std::nullopt});
    }
    if (!removed.empty()) {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены кнопки [%1]")),
                {JournalScope::joined(removed)}, JournalScope::listing(0, removed));
    }
    emit buttonsUpdated();
    emit buttonStatesUpdated();
}

void ButtonsController::changeButtonPressStates(const std::vector<Model::ButtonState> &states)
{
    struct Applied
    {
        Model::Button button;
        Model::ButtonState state;
        const char *journalText = nullptr;
        // The blueprints the press was to start that the server does not have.
        QStringList missing;
    };
    std::vector<Applied> applied;
    {
        QMutexLocker actionsLocker(&m_actionsMutex);
        {
            QMutexLocker buttonsLocker(&m_buttonsMutex);
            QMutexLocker statesLocker(&m_statesMutex);
            for (const Model::ButtonState &state : states) {
                const auto found = m_buttons.constFind(state.uid);
                if (found == m_buttons.cend() || !state.state)
                    continue;
                applied.push_back({*found, state});
                // A momentary button falls back to released by itself.
                const int stored = found->toggle ? *state.state : 0;
                const auto it = m_states.find(state.uid);
                if (it != m_states.end())
                    it->state = stored;
                else
                    m_states.insert(state.uid, Model::ButtonState(state.uid, stored));
            }
        }
        // The blueprints run without the buttons and states mutexes: one that reads the
        // buttons, or whose button node is destroyed by a stop, takes them itself.
        for (Applied &press : applied) {
            const Model::Button &button = press.button;
            const int pressState = *press.state.state;
            if (button.toggle) {
                if (pressState == 0) {
                    deactivateButtonActions(button.uid);
                    press.journalText = QT_TRANSLATE_NOOP("SystemMessage", "Отжата кнопка '%1'");
                } else if (pressState == 1 && !m_runningActions.contains(button.uid)) {
                    press.missing = activateButtonActions(button);
                    press.journalText = QT_TRANSLATE_NOOP("SystemMessage", "Зажата кнопка '%1'");
                }
            } else if (pressState == 1) {
                for (const Model::ActionBlueprintInstance &blueprint : button.blueprints) {
                    if (!m_actions || m_actions->blueprint(blueprint.blueprint).uid.isNull()) {
                        press.missing.append(blueprint.blueprint.toString());
                        continue;
                    }
                    m_actions->singleshot(blueprint.blueprint, blueprint.zones,
                                          ActionsService::Manual, blueprint.properties);
                }
                press.journalText = QT_TRANSLATE_NOOP("SystemMessage", "Нажата кнопка '%1'");
            }
        }
    }
    for (const Applied &press : applied) {
        if (press.journalText)
            m_journal.logSystem(QString::fromUtf8(press.journalText), {press.button.name},
                                JournalScope::about(press.button.uid));
        // A blueprint removed after the button was stored: the press started nothing of it.
        for (const QString &blueprint : press.missing) {
            const QString known = m_actions ? m_actions->lastKnownName(QUuid::fromString(blueprint)) : QString();
            if (known.isEmpty()) {
                m_journal.logSystem(
                        QStringLiteral(QT_TRANSLATE_NOOP(
                                "SystemMessage", "Кнопка '%1': схема сценария с uid %2 не найдена и не "
                                                 "запущена")),
                        {press.button.name, blueprint}, JournalScope::about(press.button.uid));
            } else {
                m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP(
                                            "SystemMessage",
                                            "Кнопка '%1': схема сценария '%2' удалена и не запущена")),
                                    {press.button.name, known}, JournalScope::about(press.button.uid));
            }
        }
        emit buttonPressStateChanged(press.button, press.state);
        if (!press.button.toggle) {
            const Model::Button button = press.button;
            QTimer::singleShot(0, Qt::PreciseTimer, this, [this, button] {
                emit buttonPressStateChanged(button, Model::ButtonState(button.uid, 0));
            });
        }
    }
    emit buttonStatesUpdated();
}

void ButtonsController::changeButtonVisibleStates(const std::vector<Model::ButtonState> &states)
{
    std::vector<std::pair<Model::Button, Model::ButtonState>> changed;
    {
        QMutexLocker buttonsLocker(&m_buttonsMutex);
        QMutexLocker statesLocker(&m_statesMutex);
        for (const Model::ButtonState &state : states) {
            const auto found = m_buttons.constFind(state.uid);
            if (found == m_buttons.cend())
                continue;
            const auto it = m_states.find(state.uid);
            if (it == m_states.end()) {
                m_states.insert(state.uid, state);
            } else {
                if (it->visible == state.visible)
                    continue;
                it->visible = state.visible;
            }
            changed.emplace_back(*found, state);
        }
    }
    for (const auto &[button, state] : changed)
        emit buttonVisibleStateChanged(button, state);
    emit buttonStatesUpdated();
}

QStringList ButtonsController::activateButtonActions(const Model::Button &button)
{
    std::vector<QUuid> handles;
    handles.reserve(button.blueprints.size());
    QStringList missing;
    for (const Model::ActionBlueprintInstance &blueprint : button.blueprints) {
        const QUuid handle
                = m_actions ? m_actions->activate(blueprint.blueprint, blueprint.zones,
                                                  ActionsService::Manual, blueprint.properties)
                            : QUuid();
        if (handle.isNull())
            missing.append(blueprint.blueprint.toString());
        handles.push_back(handle);
    }
    m_runningActions.insert(button.uid, std::move(handles));
    return missing;
}

void ButtonsController::deactivateButtonActions(const QUuid &uid)
{
    const auto it = m_runningActions.find(uid);
    if (it == m_runningActions.end())
        return;
    // Taken out first: a stop may destroy nodes that call back into this controller.
    const std::vector<QUuid> handles = std::move(*it);
    m_runningActions.erase(it);
    for (const QUuid &handle : handles) {
        if (m_actions)
            m_actions->deactivate(handle);
    }
}

void ButtonsController::refreshButtonActions(const Refresh &refresh)
{
    if (refresh.button && refresh.button->toggle) {
        // A toggle button that is off stays off; one that is on follows its new list.
        if (m_runningActions.contains(refresh.uid)) {
            deactivateButtonActions(refresh.uid);
            activateButtonActions(*refresh.button);
        }
        return;
    }
    deactivateButtonActions(refresh.uid);
}
