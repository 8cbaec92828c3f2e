/*
 * Lists the buttons the current user may access, each joined with its live state and the part it
 * belongs to. Button, part and user changes lead to one merge that rebuilds the rows from the
 * communicator's data, while state changes touch single rows. Edits copy a row's button, change
 * the copy and send it through the communicator. A press is sent too, and the model then works out
 * from cached blueprints, zones and device modes whether to tell the user that it changed nothing.
 */
#include "models/buttonslistmodel.h"

#include "models/saveanswer.h"

#include "models/userslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/backenddatacache.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/nodeinstance.h"
#include "model/zone.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

// Only connects; the rows stay empty until a signal triggers the first merge. Both pointers are
// kept and used later, so the communicator and the users model must outlive this model's use of
// them.
ButtonsListModel::ButtonsListModel(AbstractBackendCommunicator *communicator,
                                   UsersListModel *usersModel, QObject *parent)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_usersModel(usersModel)
    , m_access(usersModel)
{
    connect(communicator, &AbstractBackendCommunicator::buttonsReceived, this,
            &ButtonsListModel::onButtonsReceived);
    connect(communicator, &AbstractBackendCommunicator::shopPartsReceived, this,
            &ButtonsListModel::onPartsReceived);
    connect(&communicator->cache(), &BackendDataCache::buttonStatesChanged, this,
            &ButtonsListModel::onButtonStatesChanged);
    connect(usersModel, &UsersListModel::usersChanged, this, &ButtonsListModel::onUsersChanged);
}

int ButtonsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ButtonsListModel::data(const QModelIndex &index, int role) const
{
    // The model check turns away an index of a proxy on top of this model, whose row number would
    // pick the wrong button.
    if (!index.isValid() || index.model() != this || index.row() >= int(m_rows.size()))
        return {};
    const ButtonItem &row = m_rows[std::size_t(index.row())];
    const Model::Button &button = row.button;
    switch (role) {
    case UidRole:
        return button.uid.toString();
    case NameRole:
        return button.name;
    case ToggleRole:
        return button.toggle;
    case AffectedZonesNamesRole:
        return row.affectedZonesNames;
    case XRole:
        return button.x;
    case YRole:
        return button.y;
    case HeightRole:
        return button.height;
    case WidthRole:
        return button.width;
    case StateRole:
        // A button whose state has not been reported shows as 0.
        return row.state.state.value_or(0);
    case OnColorRole:
        return button.onColor;
    case OffColorRole:
        return button.offColor;
    case ActionsRole:
        return row.actions;
    case PartUidRole:
        return row.partUid;
    case PartNameRole:
        return row.partName;
    case SortRole:
        return sortKey(row);
    case VisibleRole:
        // The reported visibility overrides the button's own setting. DefaultVisibleRole gives
        // that setting without the override, and it is the value changeButton writes back.
        return row.state.visible.value_or(button.visible);
    case DefaultVisibleRole:
        return button.visible;
    default:
        return {};
    }
}

QHash<int, QByteArray> ButtonsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},
            {NameRole, "name"},
            {ToggleRole, "toggle"},
            {AffectedZonesNamesRole, "affectedZonesNames"},
            {XRole, "x"},
            {YRole, "y"},
            {HeightRole, "height"},
            {WidthRole, "width"},
            {StateRole, "state"},
            {OnColorRole, "onColor"},
            {OffColorRole, "offColor"},
            {ActionsRole, "actions"},
            {PartUidRole, "partUid"},
            {PartNameRole, "partName"},
            {SortRole, "sort"},
            {VisibleRole, "visible"},
            {DefaultVisibleRole, "defaultVisible"},
    };
    return roles;
}

// The part's uid stands between the two names so that buttons of two parts with the same name do
// not mix; within a part the button name decides.
QString ButtonsListModel::sortKey(const ButtonItem &row)
{
    // One substitution pass: a name holding "%2" stays as it is.
    return u"%1:%2:%3"_s.arg(PlanItems::paddedPartName(row.partName, SortPartWidth),
                             row.partUid, row.button.name);
}

// Also called with the cached list when parts or access change, so it must build the rows from
// scratch and not count on new buttons.
void ButtonsListModel::onButtonsReceived(const std::vector<Model::Button> &buttons)
{
    std::vector<ButtonItem> rows;
    rows.reserve(buttons.size());
    const Model::UserInfo user = m_access.filterUser();
    const QHash<QUuid, Model::ButtonState> &states = m_communicator->cache().buttonStates();
    for (const Model::Button &button : buttons) {
        if (!user.canAccessZone(button.uid))
            continue;
        const Model::ShopPart part = PlanItems::partOf(m_parts, button.partUid);
        ButtonItem row;
        row.button = button;
        // The row keeps the sizes shownSize returns, so the size roles and the edits that copy
        // row.button work with these.
        row.button.width = PlanItems::shownSize(button.width);
        row.button.height = PlanItems::shownSize(button.height);
        row.state = states.value(button.uid, Model::ButtonState(button.uid));
        row.actions = Model::ActionBlueprintInstance::listToVariant(button.blueprints);
        row.partUid = part.uid.toString();
        row.partName = part.name;
        rows.push_back(std::move(row));
    }

    // Rows are matched by button uid, not by position. The new rows are moved in, so the local
    // vector must not be used after this.
    DiffTransform<std::vector, ButtonItem> transform(
            m_rows, std::move(rows), [](const ButtonItem &row) { return row.button.uid; }, this);
    transform.apply();

    // Compares the merged rows with the cache once more, so that a row whose state still differs
    // gets the current one and its own signal.
    onButtonStatesChanged(m_communicator->cache().buttonStates());
    finishMerge();
}

// Rows hold copies of the part's uid and name, so a new parts list has to run the button merge
// again, on the cached buttons.
void ButtonsListModel::onPartsReceived(const std::vector<Model::ShopPart> &parts)
{
    m_parts.clear();
    m_parts.reserve(qsizetype(parts.size()));
    for (const Model::ShopPart &part : parts)
        m_parts.insert(part.uid, part);
    onButtonsReceived(m_communicator->cache().buttons());
}

void ButtonsListModel::onButtonStatesChanged(const QHash<QUuid, Model::ButtonState> &states)
{
    static const QList<int> roles{StateRole, VisibleRole};
    for (int i = 0; i < int(m_rows.size()); ++i) {
        ButtonItem &row = m_rows[std::size_t(i)];
        const auto found = states.constFind(row.button.uid);
        // A button missing from the hash keeps its last state, and an equal state emits nothing,
        // so views update only the rows that changed.
        if (found == states.cend() || *found == row.state)
            continue;
        row.state = *found;
        const QModelIndex at = index(i, 0);
        emit dataChanged(at, at, roles);
    }
}

void ButtonsListModel::onUsersChanged()
{
    // A new whitelist hides buttons at once, a lifted one shows them again.
    if (m_access.isStale())
        onButtonsReceived(m_communicator->cache().buttons());
}

// ---------------------------------------------------------------------------------------
// Edits: requests only; the rows follow the server's next lists.

const ButtonsListModel::ButtonItem *ButtonsListModel::findRow(const QUuid &uid) const
{
    // The pointer leads into m_rows and is good only until the next merge. The edits below
    // therefore copy the button out at once.
    for (const ButtonItem &row : m_rows) {
        if (row.button.uid == uid)
            return &row;
    }
    return nullptr;
}

// The size and the part must be set before the position, because positionFor takes them as
// arguments. No row is added here.
void ButtonsListModel::addButton(const QJSValue &value, const QJSValue &callback)
{
    Model::Button button;
    button.name = QCoreApplication::translate("QObject", "Кнопка");
    button.width = PlanItems::numberOr(value, u"width"_s, button.width);
    button.height = PlanItems::numberOr(value, u"height"_s, button.height);
    // A missing partUid reads as the text "undefined", which parses to a null uid.
    button.partUid = QUuid::fromString(value.property(u"partUid"_s).toString());
    // Looks at the cached list instead of the rows, so buttons hidden from this user are taken
    // into account too.
    const QPointF position = PlanItems::positionFor(value, m_communicator->cache().buttons(),
                                                    button.partUid, button.width, button.height);
    button.x = position.x();
    button.y = position.y();
    button.onColor = PlanItems::textOr(value, u"onColor"_s, button.onColor);
    button.offColor = PlanItems::textOr(value, u"offColor"_s, button.offColor);
    m_communicator->addButtons({button}, deferUidCallbackUntilRows(callback, m_communicator->clock()));
}

void ButtonsListModel::changeButtonGeometry(const QString &uid, double x, double y,
                                            double width, double height)
{
    const ButtonItem *row = findRow(QUuid::fromString(uid));
    // There is no answer callback here, so a button that is already gone is passed over silently.
    if (!row)
        return;
    Model::Button button = row->button;
    button.x = x;
    button.y = y;
    button.width = width;
    button.height = height;
    m_communicator->changeButtons({button});
}

void ButtonsListModel::moveButtonsByOffset(const QStringList &uids, double offsetX,
                                           double offsetY)
{
    // The set makes a uid listed twice move its button only once.
    QSet<QUuid> wanted;
    for (const QString &uid : uids)
        wanted.insert(QUuid::fromString(uid));
    // All moved buttons go out in one request. An offset of 5 takes buttons at x 10 and 50 to 15
    // and 55, so the group keeps its shape.
    std::vector<Model::Button> moved;
    for (const ButtonItem &row : m_rows) {
        if (!wanted.contains(row.button.uid))
            continue;
        Model::Button button = row.button;
        button.x += offsetX;
        button.y += offsetY;
        moved.push_back(std::move(button));
    }
    if (!moved.empty())
        m_communicator->changeButtons(moved);
}

// True means the request was sent, not that it was saved; the outcome comes through answer.
// Without a uid it returns false and does not call answer.
bool ButtonsListModel::changeButton(const QJSValue &value, const QJSValue &answer)
{
    if (!value.hasOwnProperty(u"uid"_s))
        return false;
    const ButtonItem *row = findRow(QUuid::fromString(value.property(u"uid"_s).toString()));
    if (!row) {
        // Gone from the server's list meanwhile: the editor keeps its edits and says why.
        if (answer.isCallable())
            SaveAnswer::callScript(answer, {SaveAnswer::missingRecord(*m_communicator, tr("Не сохранено: кнопка удалена на сервере"))});
        return false;
    }
    // Position, size and part come from the row. The fields below are read without a fallback, so
    // the script must supply them all: a missing toggle would be stored as false.
    Model::Button button = row->button;
    button.name = value.property(u"name"_s).toString();
    button.toggle = value.property(u"toggle"_s).toBool();
    button.onColor = value.property(u"onColor"_s).toString();
    button.offColor = value.property(u"offColor"_s).toString();
    // Takes the stored setting, not the shown visibility, so that a temporary override from the
    // button's state is not saved as the default.
    button.visible = value.property(u"defaultVisible"_s).toBool();
    button.blueprints = Model::ActionBlueprintInstance::listFromVariant(
            value.property(u"actions"_s).toVariant());
    m_communicator->changeButtons({button}, SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

// The request goes out whatever the check below finds. The message rests on what is cached at this
// moment, not on the server's reply, and a uid without a row gets none.
void ButtonsListModel::setButtonState(const QUuid &uid, int state)
{
    m_communicator->changeButtonStates({Model::ButtonState(uid, state)});
    const ButtonItem *row = findRow(uid);
    if (const QString said = row ? pressWithoutEffect(row->button, state) : QString();
        !said.isEmpty())
        emit pressChangedNothing(said);
}

// Searches the blueprint and, recursively, those nested in it for a node of these types. True also
// means "cannot tell", and makes the caller stay silent.
bool ButtonsListModel::mayActBeyondZoneDevices(const QUuid &blueprint, QSet<QUuid> &seen) const
{
    // Nodes whose writes reach past the mode rule of the device property queue: they set the
    // devices' mode, or write a display state, a button or the journal straight away.
    static const QStringList directWriters{u"output_mode"_s, u"indicator"_s, u"zone_state"_s,
                                           u"button"_s, u"systemlog_output"_s};
    // The first hit ends the whole search, so a blueprint seen before has shown no such node so
    // far. This also ends the recursion when A nests B and B nests A.
    if (seen.contains(blueprint))
        return false;
    seen.insert(blueprint);
    const std::vector<Model::ActionBlueprint> &blueprints = m_communicator->cache().blueprints();
    const auto found = std::find_if(blueprints.cbegin(), blueprints.cend(),
                                    [&blueprint](const Model::ActionBlueprint &each) {
                                        return each.uid == blueprint;
                                    });
    // An unknown blueprint might do anything, so it counts as acting beyond the zones' devices.
    if (found == blueprints.cend())
        return true;
    for (const Model::NodeInstance &node : found->nodes) {
        // Matches by prefix, so a type that continues after "indicator" counts as well. A new node
        // type that writes directly must be added to the list, or presses that do have an effect
        // would be reported as having none.
        if (std::any_of(directWriters.cbegin(), directWriters.cend(),
                        [&node](const QString &type) { return node.type.startsWith(type); }))
            return true;
    }
    const QSet<QUuid> nested = found->nestedBlueprintUids();
    return std::any_of(nested.cbegin(), nested.cend(), [this, &seen](const QUuid &uid) {
        return mayActBeyondZoneDevices(uid, seen);
    });
}

// Returns the message for the user, or an empty string as soon as anything suggests that the press
// may have had an effect.
QString ButtonsListModel::pressWithoutEffect(const Model::Button &button, int state) const
{
    // Only switching on counts as a press; a release or any other state gives no message.
    if (state != 1)
        return {};
    QSet<QUuid> zones;
    // Shared by all actions of the button, so a blueprint used by several is searched once. The
    // zones are still collected from each action.
    QSet<QUuid> seen;
    for (const Model::ActionBlueprintInstance &action : button.blueprints) {
        if (mayActBeyondZoneDevices(action.blueprint, seen))
            return {};
        zones.unite(action.zones);
    }
    if (zones.isEmpty())
        return {};
    const BackendDataCache &cache = m_communicator->cache();
    for (const Model::DeviceDescriptor &device : cache.deviceDescriptors()) {
        const auto mode = cache.deviceModes().constFind(device.uid);
        // One manual device in one of the zones is enough to drop the message. A device without a
        // known mode does not count as manual.
        if (zones.contains(device.zoneUid) && mode != cache.deviceModes().cend()
            && mode->mode == Model::DeviceMode::Manual)
            return {};
    }
    QStringList names;
    const QHash<QUuid, QString> titles = PlanItems::zoneTitles(cache.zones(), cache.shopParts());
    for (const Model::Zone &zone : cache.zones()) {
        if (zones.contains(zone.uid))
            names.append(titles.value(zone.uid));
    }
    // Sorted by title, so the text does not depend on the order of the cached zones.
    names.sort();
    const QString listed = names.join(u", "_s);
    // A toggle button stays pressed, so its text speaks of a later effect, while the other one
    // states a final result. Both names are filled in with one arg call, so a "%2" in the button's
    // name is left alone.
    return button.toggle
            ? tr("Кнопка «%1» зажата, но пока ничего не изменила: зоны [%2] в автоматическом "
                 "режиме. Её действия изменят их, когда зоны перейдут в ручной режим.")
                      .arg(button.name, listed)
            : tr("Кнопка «%1» ничего не изменила: зоны [%2] в автоматическом режиме, а "
                 "действия кнопок меняют только зоны в ручном режиме.")
                      .arg(button.name, listed);
}

void ButtonsListModel::removeButtons(const QStringList &uids)
{
    std::vector<Model::Button> buttons;
    buttons.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids) {
        // Only the uid is filled in. It is not checked against the rows, so a button this model
        // does not show can be named too.
        Model::Button button;
        button.uid = QUuid::fromString(uid);
        buttons.push_back(std::move(button));
    }
    m_communicator->removeButtons(buttons);
}
