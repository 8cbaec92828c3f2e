/*
 * Follows one panel button and turns its presses into runs of the owning instance. postInit()
 * looks the button up, copies it with its state and connects to the controller's signal. Each
 * press change then updates the copies and, if "signal" is true, sets a flag and asks the instance
 * to run; evaluate() puts copies and flag on the outputs. The controller is fetched anew at each
 * use and may be null. A null uid in `m_button` means that no button was found.
 */
#include "actions/actionbuttonnode.h"

#include "actions/actionpanelnodesupport.h"
#include "model/valuelimits.h"
#include "state/buttonscontroller.h"

using Model::InputDeclaration;
using Model::PropertyDeclaration;
using Model::TypedValue;

ActionButtonNode::ActionButtonNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

ActionButtonNode::~ActionButtonNode()
{
    // QObject would drop these connections too, but only after this class's members are destroyed.
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    // A node that never found its button has no override to clear.
    if (m_button.uid.isNull())
        return;
    // A state built from the uid alone is sent in place of the one that evaluate() may have sent
    // with its own `visible`.
    if (ButtonsController *buttons = buttonsController())
        buttons->changeButtonVisibleStates({Model::ButtonState(m_button.uid)});
}

Model::NodeDescription ActionButtonNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("button"), QStringLiteral("Кнопка"));
    description.category = QStringLiteral("Взаимодействие с пользователем");
    description.helpText = QStringLiteral(
            "Обрабатывает пользовательские взаимодействий с программными кнопками");
    const QString signal = QStringLiteral("Сигнализировать об изменении");
    // The default is a null uid, so a node with no button chosen finds nothing in postInit()
    // unless the table has such a key.
    description.properties.emplace_back(
            QStringLiteral("button"), QStringLiteral("Кнопка"),
            TypedValue::fromButtonUid(QUuid()),
            Model::ValueLimits::fromEntityLimits(Model::EntityKind::Button, {}, false),
            QStringLiteral("Отслеживаемая кнопка"));
    description.properties.emplace_back(
            QStringLiteral("signal"), signal, TypedValue::fromBool(true),
            Model::ValueLimits(TypedValue::Bool),
            QStringLiteral("Если истина, то действие выполняется при каждом нажатии (и "
                           "отпускании) кнопки"));
    const std::vector<TypedValue::Type> boolean = {TypedValue::Bool};
    // Shares its key with the property above and names it in the fourth argument;
    // onButtonPressStateChanged() reads the property, not this input.
    description.inputs.emplace_back(QStringLiteral("signal"), signal, boolean,
                                    QStringLiteral("signal"), TypedValue());
    description.inputs.emplace_back(
            QStringLiteral("visible"), QStringLiteral("Видимая кнопка"), boolean, QString(),
            TypedValue::fromBool(true),
            QStringLiteral("Видимость кнопки, если значение ложное, то кнопка скрывается"));
    description.outputs.emplace_back(
            QStringLiteral("activation"), QStringLiteral("Активация действия"), boolean,
            QString(), TypedValue(),
            QStringLiteral("Истинное значение, если действие было запущенно из-за кнопки"));
    description.outputs.emplace_back(
            QStringLiteral("pressed"), QStringLiteral("Нажата"), boolean, QString(),
            TypedValue(),
            QStringLiteral("Истинное значение, если кнопка в данный момент нажата"));
    description.outputs.emplace_back(
            QStringLiteral("toggle"), QStringLiteral("Залипающая"), boolean, QString(),
            TypedValue(),
            QStringLiteral("Истина, если кнопка настроена как залипающая (не отпускается после "
                           "одного нажатия)"));
    return description;
}

// Null when the node has no owning actions controller, or when that controller returns none;
// callers check before use.
ButtonsController *ActionButtonNode::buttonsController() const
{
    ActionsController *controller = owningActionsController(*this);
    return controller ? controller->buttonsController() : nullptr;
}

void ActionButtonNode::postInit()
{
    ButtonsController *buttons = buttonsController();
    if (!buttons)
        return;
    const QUuid uid = property(QStringLiteral("button")).effectiveValue().toEntity().uid;
    const QHash<QUuid, Model::Button> table = buttons->buttons();
    const auto found = table.constFind(uid);
    // Leaving here keeps `m_button` as constructed and makes no connection, so presses never start
    // a run.
    if (found == table.cend())
        return;
    m_button = *found;
    // A button without a recorded state gets one built from its uid, so that `m_buttonState` names
    // the followed button either way.
    m_buttonState = buttons->buttonStates().value(uid, Model::ButtonState(uid));
    // Queued, so the slot runs later from the event loop and tryExecute() is not entered from
    // inside the controller's emit. The handle is kept for the destructor.
    m_connections.push_back(connect(buttons, &ButtonsController::buttonPressStateChanged, this,
                                    &ActionButtonNode::onButtonPressStateChanged,
                                    Qt::QueuedConnection));
}

void ActionButtonNode::onButtonPressStateChanged(const Model::Button &button,
                                                 const Model::ButtonState &state)
{
    // The signal is not tied to one button, so changes of others are dropped here.
    if (state.uid != m_button.uid)
        return;
    // Stored before "signal" is checked: with it false no run is started, but a run started by
    // something else still sees the new state. The toggle setting is refreshed as well, since it
    // may have changed after postInit().
    m_buttonState = state;
    m_button.toggle = button.toggle;
    if (!property(QStringLiteral("signal")).effectiveValue().toBool())
        return;
    // Set before tryExecute(), so that a run made inside that call already sees it. If no run
    // follows, the flag stays until the next evaluate(), and several presses before it count as
    // one activation.
    m_activatedByButton = true;
    instance()->tryExecute();
}

void ActionButtonNode::evaluate()
{
    ButtonsController *buttons = buttonsController();
    ActionOutput &pressed = output(QStringLiteral("pressed"));
    ActionOutput &toggle = output(QStringLiteral("toggle"));
    // Asked at each run, because the button may have left the controller since postInit().
    if (buttons && buttons->contains(m_button.uid)) {
        // Read before the reset below. For a momentary button, a press that stored state 1 gives
        // true in the next run and false in the one after, unless another change arrives between
        // them.
        pressed.setValue(TypedValue::fromBool(m_buttonState.state == 1));
        toggle.setValue(TypedValue::fromBool(m_button.toggle));
        // A momentary press is reported by one run at most.
        if (!m_button.toggle)
            m_buttonState.state = 0;
        ActionInput &visible = input(QStringLiteral("visible"));
        // With no link nothing is sent, and the node leaves the button's visibility alone. The
        // declared default of true does not force the button to show.
        if (visible.isLinked()) {
            m_buttonState.visible = visible.effectiveValue().toBool();
            buttons->changeButtonVisibleStates({m_buttonState});
        }
    } else {
        // An absent button gives empty values, not false.
        pressed.setValue(TypedValue());
        toggle.setValue(TypedValue());
    }
    // Reported and then cleared, so a later run started by something else gives false.
    output(QStringLiteral("activation")).setValue(TypedValue::fromBool(m_activatedByButton));
    m_activatedByButton = false;
}
