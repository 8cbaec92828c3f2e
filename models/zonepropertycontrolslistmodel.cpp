/*
 * Turns the running blueprint instances into rows of live controls and sends a changed value back
 * to the instances behind a row. Each publication of actions or blueprints rebuilds
 * m_actionControls in two passes, control nodes first and then properties with a manual-control
 * kind. updateRows filters that table by selection and mode, merges equal controls and patches
 * m_rows to match; a change of selection or mode runs this step alone. sameControl is the identity
 * of a row throughout. A write goes straight to the communicator and leaves the rows as they are
 * until a publication brings the new value.
 */
#include "models/zonepropertycontrolslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/clientcontext.h"

#include <QDebug>
#include <QMetaEnum>
#include <QtQml>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {


const QString controlNodePrefix = u"property_control/"_s;

// The node's property of that name, with the value the running instance exposes under the
// property's global name in place of the blueprint's own.
std::optional<Model::TypedValue> readProperty(const Model::NodeInstance &node,
                                              const Model::ActiveAction &action,
                                              const QString &name)
{
    const std::optional<Model::NodePropertyInstance> property = node.findProperty(name);
    // Nothing comes back only when the node lacks the property. Callers rely on this: a result
    // here means that node.findProperty(name) succeeds too.
    if (!property)
        return std::nullopt;
    if (const auto exposed = action.propertyValue(property->globalName))
        return exposed->value;
    return property->value;
}

// min, min + step, … up to max, summed step by step, at most MaxTexts of them.
QStringList steppedTexts(double min, double max, double step)
{
    // Six significant digits hide the error that repeated adding builds up: 0 plus three times 0.1
    // is 0.30000000000000004 and reads "0.3". The cap also ends the loop where v never passes max,
    // as with a negative step or one too small to change v.
    QStringList texts;
    for (double v = min; v <= max && texts.size() < ZonePropertyControlsListModel::MaxTexts;
         v += step)
        texts << QString::number(v, 'g', 6);
    return texts;
}

// A text that is no uid becomes the null uid and still makes the set non-empty; repeated uids
// collapse into one.
QSet<QUuid> uidSet(const QStringList &texts)
{
    QSet<QUuid> result;
    for (const QString &text : texts)
        result.insert(QUuid::fromString(text));
    return result;
}

} // namespace

// The doubles are compared exactly. Equal limits pass through the same arithmetic and come out
// equal, while a range that differs at all makes another control: updateRows then removes the old
// row and appends a new one.
bool ZonePropertyControlsListModel::Item::sameControl(const Item &other) const
{
    return control == other.control && min == other.min && max == other.max
            && step == other.step && enumItems == other.enumItems
            && description == other.description;
}

ZonePropertyControlsListModel::ZonePropertyControlsListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_communicator(ClientContext::communicator())
{
    // onActiveActionUpdated uses m_communicator unchecked, which holds because it is connected and
    // called only past this return. setPropertyValue can be called from QML at any time and checks
    // for itself.
    if (!m_communicator) {
        qWarning() << "Zone property controls without a connection to a server stay empty";
        return;
    }
    const BackendDataCache *cache = &m_communicator->cache();
    connect(cache, &BackendDataCache::activeActionsChanged, this,
            &ZonePropertyControlsListModel::onActiveActionUpdated);
    // Controls are read from blueprints and actions together, so new blueprints need the same
    // rebuild with the cached actions. This also picks up an action that was skipped because its
    // blueprint was not there yet.
    connect(cache, &BackendDataCache::blueprintsChanged, this, [this] {
        onActiveActionUpdated(m_communicator->cache().activeActions());
    });
    // The cache may have been filled before QML created this model, and its signals tell only of
    // later changes.
    onActiveActionUpdated(cache->activeActions());
}

int ZonePropertyControlsListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and a row has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ZonePropertyControlsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= int(m_rows.size()))
        return {};
    const Item &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case DescriptionRole:
        return row.description;
    case ValueRole:
        return row.value;
    case ControlRole:
        return int(row.control);
    case MinRole:
        return row.min;
    case MaxRole:
        return row.max;
    case StepRole:
        return row.step;
    case EnumRole:
        return row.enumItems;
    default:
        return {};
    }
}

QHash<int, QByteArray> ZonePropertyControlsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {DescriptionRole, "description"},
            {ValueRole, "value"},
            {ControlRole, "control"},
            {MinRole, "min"},
            {MaxRole, "max"},
            {StepRole, "step"},
            {EnumRole, "enum"},
    };
    return roles;
}

void ZonePropertyControlsListModel::registerQmlType()
{
    qmlRegisterType<ZonePropertyControlsListModel>("ZonePropertyControlsModel", 1, 0,
                                                   "ZonePropertyControlsModel");
}

void ZonePropertyControlsListModel::setSelectedZones(const QStringList &zones)
{
    // The lists are compared in order, so the same zones in another order count as a change;
    // updateRows then works on an equal set and finds the same rows.
    if (zones == m_selectedZones)
        return;
    m_selectedZones = zones;
    // Goes out before the rows change: a handler that reads the model here still sees the rows of
    // the old selection.
    emit selectedZonesChanged();
    updateRows();
}

void ZonePropertyControlsListModel::setManual(bool manual)
{
    if (manual == m_manual)
        return;
    m_manual = manual;
    emit manualChanged();
    // The mode is only a filter over the stored table, so no action has to be read again.
    updateRows();
}

// Rebuilds the whole table from the given actions. An action with a known blueprint gets one entry
// here and a second one from the compat pass, and updateRows treats both alike.
void ZonePropertyControlsListModel::onActiveActionUpdated(
        const std::vector<Model::ActiveAction> &actions)
{
    m_actionControls.clear();
    const std::vector<Model::ActionBlueprint> &blueprints = m_communicator->cache().blueprints();
    for (const Model::ActiveAction &action : actions) {
        const auto blueprint = std::find_if(blueprints.begin(), blueprints.end(),
                                            [&action](const Model::ActionBlueprint &b) {
                                                return b.uid == action.blueprintUid;
                                            });
        if (blueprint == blueprints.end())
            continue;
        ActionControls controls{action.uid, action.blueprintUid, action.manual, action.zones, {}};
        for (const Model::NodeInstance &node : blueprint->nodes) {
            if (!node.type.startsWith(controlNodePrefix))
                continue;
            // A property the node lacks leaves the default in place: range 0 to 0, step 0,
            // ControlButtons.
            Item item;
            if (node.type.endsWith(u"/number")) {
                if (const auto min = readProperty(node, action, u"min"_s))
                    item.min = min->toDouble();
                if (const auto max = readProperty(node, action, u"max"_s))
                    item.max = max->toDouble();
                if (const auto step = readProperty(node, action, u"step"_s))
                    item.step = step->toDouble();
                // With a step of 0 the sum would stay at min and give MaxTexts copies of one text,
                // so such a control gets no texts at all.
                if (std::abs(item.step) > 1e-12)
                    item.enumItems = steppedTexts(item.min, item.max, item.step);
            } else if (node.type.endsWith(u"/enum")) {
                if (const auto list = readProperty(node, action, u"list"_s)) {
                    const std::vector<Model::TypedValue> elements = list->toList();
                    // The range runs over positions in the list: three elements give 0 to 2 in
                    // steps of 1, with one text each. An empty list gives a max of -1 and no
                    // texts.
                    item.min = 0;
                    item.max = double(elements.size()) - 1;
                    item.step = 1;
                    for (const Model::TypedValue &element : elements)
                        item.enumItems << element.toString();
                }
            } else {
                continue;
            }
            if (const auto value = readProperty(node, action, u"value"_s)) {
                item.value = value->toPlainVariant();
                // The key for writing is the global name, under which readProperty also looks for
                // the action's value. The second findProperty cannot come back empty, since the
                // value was just read through the same property.
                item.targets.push_back(
                        {action.uid, action.blueprintUid, node.findProperty(u"value"_s)->globalName});
            }
            if (const auto description = readProperty(node, action, u"description"_s))
                item.description = description->toString();
            if (const auto control = readProperty(node, action, u"control"_s)) {
                switch (control->toInteger()) {
                case 1:
                    item.control = ControlSwitch;
                    break;
                case 2:
                    item.control = ControlSlider;
                    break;
                case 3:
                    item.control = ControlMenu;
                    break;
                default:
                    item.control = ControlButtons;
                    break;
                }
            }
            // A node without a "value" property has nothing to write to and is dropped. Each item
            // kept here has exactly one target, which updateRows relies on when it merges.
            if (!item.targets.empty())
                controls.controls.push_back(std::move(item));
        }
        m_actionControls.push_back(std::move(controls));
    }
    // Appends to the table cleared above, so it has to run after the clearing and before
    // updateRows.
    onActiveActionsUpdatedCompat(blueprints, actions);
    updateRows();
}

// Starts from the values an action exposes, not from the blueprint's nodes. Each exposed key that
// the blueprint knows with a kind other than ControlNone gives one item with one target; an action
// without a known blueprint gets an entry with no controls.
void ZonePropertyControlsListModel::onActiveActionsUpdatedCompat(
        const std::vector<Model::ActionBlueprint> &blueprints,
        const std::vector<Model::ActiveAction> &actions)
{
    for (const Model::ActiveAction &action : actions) {
        ActionControls controls{action.uid, action.blueprintUid, action.manual, action.zones, {}};
        const auto blueprint = std::find_if(blueprints.begin(), blueprints.end(),
                                            [&action](const Model::ActionBlueprint &b) {
                                                return b.uid == action.blueprintUid;
                                            });
        if (blueprint != blueprints.end()) {
            for (const Model::ExposedPropertyValue &exposed : action.properties) {
                const QString key = exposed.key();
                const std::optional<Model::NodePropertyInstance> property =
                        blueprint->propertyByGlobalName(key);
                if (!property || property->control == Model::PropertyManualControl::ControlNone)
                    continue;
                Item item;
                item.targets.push_back({action.uid, action.blueprintUid, key});
                item.value = exposed.value.toPlainVariant();
                item.description = property->userDescription;
                const Model::ValueLimits &limits = property->valueLimits;
                const bool isEnum = limits.type == Model::TypedValue::Enum;
                // The limits give the widest range, which the control kind may narrow further
                // down. For an Enum the range counts positions. A type not listed keeps 0 to 0 and
                // so ends without texts.
                switch (limits.type) {
                case Model::TypedValue::Integer:
                    item.min = double(limits.integerLimits().min);
                    item.max = double(limits.integerLimits().max);
                    break;
                case Model::TypedValue::Double:
                    item.min = limits.doubleLimits().min;
                    item.max = limits.doubleLimits().max;
                    break;
                case Model::TypedValue::Bool:
                    item.min = 0;
                    item.max = 1;
                    break;
                case Model::TypedValue::Enum:
                    item.min = 0;
                    item.max = double(limits.enumItems().size()) - 1;
                    break;
                default:
                    break;
                }
                // Taken before the switch, because the single-button kinds collapse min and max
                // while their step still uses the full range.
                const double range = item.max - item.min;
                // Step over the range by kind; N buttons over Enum limits show the first N.
                const auto buttons = [&item, isEnum, range](double fraction, double enumMax) {
                    // With Integer limits 0 to 100, Control5Buttons gets a step of 25 and the
                    // texts 0, 25, 50, 75 and 100. For an Enum of eight texts max drops from 7 to
                    // 4, which leaves five.
                    item.control = ControlButtons;
                    item.step = range * fraction;
                    if (isEnum)
                        item.max = std::min(item.max, enumMax);
                };
                switch (property->control) {
                case Model::PropertyManualControl::ControlSwitch:
                    item.control = ControlSwitch;
                    item.step = range;
                    break;
                case Model::PropertyManualControl::ControlSlider:
                    item.control = ControlSlider;
                    // Limits 0 to 100 give a step of 1 and 101 texts; the menu's twentieth gives a
                    // step of 5 and 21 texts.
                    item.step = range / 100;
                    break;
                case Model::PropertyManualControl::Control1ButtonMin:
                    // With max pulled down to min, one step of the full range passes max at once
                    // and a single text is left: "0" for limits 0 to 100. Control1ButtonMax leaves
                    // "100" in the same way.
                    item.control = ControlButtons;
                    item.step = range;
                    item.max = item.min;
                    break;
                case Model::PropertyManualControl::Control1ButtonMax:
                    item.control = ControlButtons;
                    item.step = range;
                    item.min = item.max;
                    break;
                case Model::PropertyManualControl::Control2Buttons:
                    buttons(1.0, 1);
                    break;
                case Model::PropertyManualControl::Control3Buttons:
                    buttons(0.5, 2);
                    break;
                case Model::PropertyManualControl::Control4Buttons:
                    buttons(1.0 / 3, 3);
                    break;
                case Model::PropertyManualControl::Control5Buttons:
                    buttons(0.25, 4);
                    break;
                case Model::PropertyManualControl::Control6Buttons:
                    buttons(0.2, 5);
                    break;
                case Model::PropertyManualControl::ControlMenu:
                    item.control = ControlMenu;
                    item.step = range / 20;
                    break;
                default:
                    break;
                }
                if (isEnum) {
                    // Enum texts are picked by position, so the step by kind gives way to 1. Four
                    // texts under Control1ButtonMax have min and max at 3: first is 3, count is 1,
                    // and the last text is taken. An empty list makes count 0, or first -1 under
                    // that kind, and no text is taken.
                    item.step = 1;
                    const QStringList all = limits.enumItems();
                    const qsizetype first = qsizetype(std::round(item.min));
                    const qsizetype count = qsizetype(std::round(item.max - item.min + 1));
                    if (first >= 0 && first < all.size() && count > 0)
                        item.enumItems = all.mid(first, count);
                } else if (item.step > 0 && item.min <= item.max) {
                    // A range of 0 has a step of 0 and does not get here, nor do limits turned
                    // around, whose step is negative.
                    item.enumItems = steppedTexts(item.min, item.max, item.step);
                }
                controls.controls.push_back(std::move(item));
            }
        }
        m_actionControls.push_back(std::move(controls));
    }
}

// Brings m_rows in line with the matching actions: collect, merge, remove what is gone, then
// refresh and append. Kept rows hold their places and new ones go to the end, so the rows need not
// follow the order of m_actionControls.
void ZonePropertyControlsListModel::updateRows()
{
    const QSet<QUuid> selected = uidSet(m_selectedZones);
    std::vector<Item> collected;
    if (!selected.isEmpty()) {
        for (const ActionControls &action : m_actionControls) {
            // One zone in common with the selection is enough for an action to match.
            if (action.manual != m_manual || !action.zones.intersects(selected))
                continue;
            // Copied, not moved: the table has to serve the next change of selection or mode.
            collected.insert(collected.end(), action.controls.begin(), action.controls.end());
        }
    }
    // Equal controls of several actions become one row that writes to all of them.
    std::vector<Item> merged;
    // The first of several equal controls supplies the shown value; the later ones add only their
    // target. Two actions with the values 20 and 70 make one row that shows 20 and writes to both.
    for (Item &item : collected) {
        const auto same = std::find_if(merged.begin(), merged.end(),
                                       [&item](const Item &m) { return m.sameControl(item); });
        if (same != merged.end())
            same->targets.push_back(item.targets.front());
        else
            merged.push_back(std::move(item));
    }

    // After an erase the next row has slid into this position, so row advances only past a kept
    // one.
    for (int row = 0; row < int(m_rows.size());) {
        const Item &existing = m_rows[std::size_t(row)];
        const bool kept = std::any_of(merged.begin(), merged.end(), [&existing](const Item &m) {
            return m.sameControl(existing);
        });
        if (kept) {
            ++row;
            continue;
        }
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
    std::vector<Item> fresh;
    for (Item &item : merged) {
        const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                        [&item](const Item &r) { return r.sameControl(item); });
        if (found == m_rows.end()) {
            fresh.push_back(std::move(item));
            continue;
        }
        // No role shows the targets, so their change is not announced. It still has to come before
        // the value test, or a row with an unchanged value would go on writing to its former
        // actions.
        found->targets = item.targets;
        // Only a value that changed is told: every publication of the active actions comes
        // here, and a control being worked keeps its state through the others.
        if (found->value == item.value)
            continue;
        found->value = item.value;
        const QModelIndex at = index(int(found - m_rows.begin()), 0);
        emit dataChanged(at, at, {ValueRole});
    }
    for (Item &item : fresh) {
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.push_back(std::move(item));
        endInsertRows();
    }

    const QMetaEnum controlNames = QMetaEnum::fromType<Control>();
    for (const Item &row : m_rows)
        qDebug() << row.description << controlNames.valueToKey(row.control)
                 << row.value.toString() << row.targets.size();
}

void ZonePropertyControlsListModel::setPropertyValue(int index, const QVariant &value)
{
    if (index < 0 || index >= int(m_rows.size()) || !m_communicator)
        return;
    const Item &row = m_rows[std::size_t(index)];
    const Model::TypedValue typed = Model::TypedValue::fromPlainVariant(value);
    const QSet<QUuid> zones = uidSet(m_selectedZones);
    std::vector<Model::ActiveAction> actions;
    actions.reserve(row.targets.size());
    // A row merged from three actions gives three entries in one call, each with a single
    // property. Each entry carries the whole current selection as its zones, not the zones its
    // action had.
    for (const Target &target : row.targets)
        actions.emplace_back(target.actionUid, target.blueprintUid, m_manual, zones,
                             std::vector<Model::ExposedPropertyValue>{
                                     Model::ExposedPropertyValue(target.propertyKey, typed,
                                                                 std::nullopt)});
    m_communicator->setActiveActionProperties(actions, {});
}
