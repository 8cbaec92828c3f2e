// The server's plan buttons (on-screen buttons on plan parts that run blueprints when
// pressed), their run-time states (press state and visibility override, never stored) and
// the blueprint instances that switched-on toggle buttons keep running. Owned by the
// backend state and built in the server instance's thread, after the plan parts
// controller; every public operation may be called from any thread, and a momentary
// button's release is reported later from the thread that owns the controller.
//
// Locks, always taken in this order: the actions mutex (the table of running toggle
// actions; held while the actions controller is called), the buttons mutex, the states
// mutex. The actions controller is called, the journal written and signals emitted only
// after the buttons and states mutexes are released, so blueprints started by a press may
// read the buttons; nothing the actions controller runs may press a button or change the
// buttons table, which would wait on the actions mutex.
#pragma once

#include "model/button.h"
#include "state/changeresult.h"
#include "storage/buttonsstorage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

class ActionsService;
class ShopPartsController;
class StorageDatabase;
class SystemLogDatabase;

class ButtonsController : public QObject
{
    Q_OBJECT

public:
    // `actions` may be null and set later with setActionsService: the actions controller is
    // built after this controller, from it.
    ButtonsController(ShopPartsController &shopParts, ActionsService *actions,
                      StorageDatabase &storage, SystemLogDatabase &journal);

    // Null stops presses from starting or stopping anything; set it to null before the
    // actions controller is destroyed.
    void setActionsService(ActionsService *actions);

    // Once at start, after the plan parts: buttons handed over from a legacy project
    // replace the stored ones; without them the stored buttons are read. Every button
    // starts released with no visibility override; no blueprint is started. Then the
    // buttons whose plan part is gone are removed. False when the store could not be read
    // or the handed-over buttons not written: changes are then refused until a later load
    // succeeds.
    bool load(const QHash<QUuid, Model::Button> &legacy);
    bool isLoaded() const;

    QHash<QUuid, Model::Button> buttons() const;
    std::optional<Model::Button> button(const QUuid &uid) const;
    bool contains(const QUuid &uid) const;
    QHash<QUuid, Model::ButtonState> buttonStates() const;

    // Adds the button under a fresh uid (the given one is ignored), released; the plan
    // part is not checked here. A null uid when the button was refused.
    QUuid addButtons(const Model::Button &button);
    // Replaces the button with the same uid as a whole; its state stays. A switched-on
    // toggle button restarts its instances from the new blueprint list; one that is no
    // longer a toggle button has them stopped.
    ChangeResult changeButtons(const Model::Button &button);
    // Removes the button and its state and stops the instances it had started.
    ChangeResult removeButtons(const QUuid &uid);

    // Applies press states in order (1 pressed or switched on, 0 released or switched
    // off): a momentary button runs each of its blueprints once and is stored released; a
    // toggle button starts or stops one instance per blueprint. States of unknown buttons
    // and states without a press value are skipped.
    Q_INVOKABLE void changeButtonPressStates(const std::vector<Model::ButtonState> &states);
    // Applies visibility overrides (unset clears one); the press state stays.
    Q_INVOKABLE void changeButtonVisibleStates(const std::vector<Model::ButtonState> &states);

signals:
    // A press state was applied; a momentary button's release follows from the owning
    // thread's event loop.
    void buttonPressStateChanged(const Model::Button &button, const Model::ButtonState &state);
    void buttonVisibleStateChanged(const Model::Button &button, const Model::ButtonState &state);
    void buttonStatesUpdated();
    void buttonsUpdated();

private slots:
    void cleanupDanglingButtons();

private:
    // What the actions controller is asked after a change of the buttons table, for one
    // button: its record as now stored, or nothing when it is gone.
    struct Refresh
    {
        QUuid uid;
        std::optional<Model::Button> button;
    };

    // Under the actions mutex, with the buttons and states mutexes released. Activation
    // returns the blueprints of the button that did not start, by uid.
    QStringList activateButtonActions(const Model::Button &button);
    void deactivateButtonActions(const QUuid &uid);
    void refreshButtonActions(const Refresh &refresh);

    mutable QMutex m_actionsMutex;
    mutable QMutex m_buttonsMutex;
    mutable QMutex m_statesMutex;
    ButtonsStorage m_storage;
    ShopPartsController &m_shopParts;
    ActionsService *m_actions;
    SystemLogDatabase &m_journal;
    QHash<QUuid, Model::Button> m_buttons;
    QHash<QUuid, Model::ButtonState> m_states;
    // Per switched-on toggle button, one handle per blueprint, in the button's order (null
    // where the blueprint was unknown). Under the actions mutex.
    QHash<QUuid, std::vector<QUuid>> m_runningActions;
    bool m_loaded = false;
};
