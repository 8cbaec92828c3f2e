/*
 * Signals of the data cache and of the users model drive the rows: the handlers copy what they
 * need into m_rows, m_states and m_devices, and data() answers from m_rows alone.
 * onIndicatorsUpdated rebuilds the row list, while the handlers for states, devices and device
 * values change rows in place. m_states and m_devices are kept apart from the rows, so the lists
 * may arrive in any order and a later handler fills in what an earlier one had to leave empty. The
 * invokable edits do not touch m_rows; they copy an indicator, change the copy and pass it to the
 * communicator.
 */
#include "models/indicatorslistmodel.h"

#include "models/saveanswer.h"

#include "models/userslistmodel.h"

#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"

#include <QColor>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An override of 0.0 counts as set, so it hides an indicator whose default is 1.0; only an unset
// override falls back to the default. VisibleRole and OpacityRole both read this result, so a
// change of the override has to announce both.
double effectiveOpacity(const IndicatorsListModel::Item &row)
{
    return row.state.opacity.value_or(row.indicator.opacity);
}

// Set and unset differ; two opacities that do not compare (a NaN among them) differ too.
bool sameOpacity(const std::optional<double> &a, const std::optional<double> &b)
{
    // Presence is compared first, because an unset override and an override that equals the
    // default are different states even while they show the same opacity.
    if (a.has_value() != b.has_value())
        return false;
    // Past the first test both are set or both are unset, so testing one of them is enough before
    // dereferencing the two.
    return !a || *a == *b;
}

} // namespace

IndicatorsListModel::IndicatorsListModel(AbstractBackendCommunicator *communicator,
                                         UsersListModel *usersModel, QObject *parent)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_usersModel(usersModel)
    , m_access(usersModel)
{
    // Only connections are made here. What the cache already holds is not read, so rows, states
    // and devices stay empty until its signals arrive.
    const BackendDataCache *cache = &communicator->cache();
    connect(cache, &BackendDataCache::indicatorsChanged, this,
            &IndicatorsListModel::onIndicatorsUpdated);
    connect(cache, &BackendDataCache::devicesStatesChanged, this,
            &IndicatorsListModel::onDeviceStatesUpdated);
    connect(cache, &BackendDataCache::indicatorStatesChanged, this,
            &IndicatorsListModel::onIndicatorStatesUpdated);
    // Which devices exist comes from one list and the units of their fields from the other, so a
    // change of either rebuilds m_devices as a whole.
    connect(cache, &BackendDataCache::devicesChanged, this, &IndicatorsListModel::onDevicesUpdated);
    connect(cache, &BackendDataCache::devicesTypesChanged, this,
            &IndicatorsListModel::onDevicesUpdated);
    connect(usersModel, &UsersListModel::usersChanged, this,
            &IndicatorsListModel::onUsersChanged);
}

int IndicatorsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant IndicatorsListModel::data(const QModelIndex &index, int role) const
{
    // An index of another model, such as a proxy above this one, counts rows in that model's
    // order, so it is refused instead of being looked up in m_rows.
    if (!index.isValid() || index.model() != this || index.row() >= int(m_rows.size()))
        return {};
    const Item &row = m_rows[std::size_t(index.row())];
    const Model::Indicator &indicator = row.indicator;
    const Model::IndicatorState &state = row.state;
    switch (role) {
    case UidRole:
        return indicator.uid.toString();
    case PartUidRole:
        return indicator.partUid.toString();
    case IndicatorTypeRole:
        return int(indicator.indicatorType);
    case VisibleRole:
        return effectiveOpacity(row) > 0.0;
    case OpacityRole:
        return effectiveOpacity(row);
    case DefaultOpacityRole:
        return indicator.opacity;
    case LabelRole:
        return indicator.label;
    case TextRole:
        return displayedText(row);
    case IconRole:
        return state.icon.value_or(indicator.icon);
    case XRole:
        return indicator.x;
    case YRole:
        return indicator.y;
    case WidthRole:
        return indicator.width;
    case HeightRole:
        return indicator.height;
    case TextColorRole:
        // A string that names no colour gives an invalid QColor, and the view receives that.
        return QColor::fromString(state.textColor.value_or(indicator.textColor));
    case IconColorRole:
        return QColor::fromString(state.iconColor.value_or(indicator.iconColor));
    case ValueDeviceRole:
        return indicator.displayValue ? QVariant(indicator.displayValue->device.toString())
                                      : QVariant();
    case ValuePropertyRole:
        return indicator.displayValue ? QVariant(indicator.displayValue->property) : QVariant();
    case SortRole:
        // The uid text comes first and has a fixed length, so sorting by this role groups the
        // indicators by part and orders them by label within each part.
        return indicator.partUid.toString() + u':' + indicator.label;
    case HorizontalAlignmentRole:
        return uint(indicator.horizontalAlignment);
    default:
        return {};
    }
}

QHash<int, QByteArray> IndicatorsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},
            {PartUidRole, "partUid"},
            {IndicatorTypeRole, "indicatorType"},
            {VisibleRole, "visible"},
            {OpacityRole, "opacity"},
            {DefaultOpacityRole, "defaultOpacity"},
            {LabelRole, "label"},
            {TextRole, "text"},
            {IconRole, "icon"},
            {XRole, "x"},
            {YRole, "y"},
            {WidthRole, "width"},
            {HeightRole, "height"},
            {TextColorRole, "textColor"},
            {IconColorRole, "iconColor"},
            {ValueDeviceRole, "valueDevice"},
            {ValuePropertyRole, "valueProperty"},
            {SortRole, "sort"},
            {HorizontalAlignmentRole, "horizontalAlignment"},
    };
    return roles;
}

QString IndicatorsListModel::displayedText(const Item &row)
{
    // A text that is set but empty still wins, so a state can blank an indicator whose label is
    // not empty.
    if (row.state.text)
        return *row.state.text;
    if (row.indicator.displayValue && row.indicator.indicatorType == ValueType) {
        // fromVariant yields a document only for maps and lists; a number or a plain string leaves
        // it empty and falls through to toString(). Only that plain form takes the unit: 21.5 with
        // "°C" shows as "21.5 °C", while an empty value shows nothing rather than a lone unit.
        const QJsonDocument document = QJsonDocument::fromVariant(row.value);
        if (!document.isEmpty())
            return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
        const QString value = row.value.toString();
        return value.isEmpty() || row.unit.isEmpty() ? value : value + u' ' + row.unit;
    }
    return row.indicator.label;
}

QString IndicatorsListModel::unitOf(const QString &description)
{
    // Searching from the end lets the name itself hold commas: "Voltage, phase A, V" gives "V".
    // The offset of 2 steps over the comma and the space, and a comma with no space after it does
    // not separate a unit.
    const qsizetype comma = description.lastIndexOf(u", "_s);
    return comma < 0 ? QString() : description.mid(comma + 2).trimmed();
}

void IndicatorsListModel::fillValue(Item &row, const QHash<QUuid, Model::DeviceState> &states) const
{
    const std::optional<Model::Indicator::DisplayValue> &display = row.indicator.displayValue;
    // A row that shows no property and a row whose device is not in m_devices both end up at
    // cend(). Value and unit are then cleared together, so neither stays behind from a binding or
    // a device that is gone.
    const auto device = display ? m_devices.constFind(display->device) : m_devices.cend();
    if (device == m_devices.cend()) {
        row.value = QVariant();
        row.unit.clear();
        return;
    }
    row.value = displayedValue(states, display->device, display->property);
    row.unit = device->value(display->property);
}

QVariant IndicatorsListModel::displayedValue(const QHash<QUuid, Model::DeviceState> &states,
                                             const QUuid &device, const QString &property)
{
    const auto found = states.constFind(device);
    if (found == states.cend())
        return {};
    return found->state.value(property);
}

void IndicatorsListModel::onIndicatorsUpdated(const std::vector<Model::Indicator> &updated)
{
    std::vector<Item> rows;
    rows.reserve(updated.size());
    // The user is taken once, before the loop, so the whole list is filtered by the same access
    // rights.
    const Model::UserInfo user = m_access.filterUser();
    const QHash<QUuid, Model::DeviceState> &deviceStates = m_communicator->cache().deviceStates();
    for (const Model::Indicator &indicator : updated) {
        if (!user.canAccessZone(indicator.uid))
            continue;
        Item row;
        row.indicator = indicator;
        // The row holds the size that shownSize returns, not the published one. The size roles
        // report it, and the edits that copy a row's indicator start from it.
        row.indicator.width = PlanItems::shownSize(indicator.width);
        row.indicator.height = PlanItems::shownSize(indicator.height);
        fillValue(row, deviceStates);
        // The state may have arrived before the indicator did, in which case m_states already has
        // it. Otherwise the row starts with no overrides and shows the indicator's own values.
        row.state = m_states.value(indicator.uid, Model::IndicatorState(indicator.uid));
        rows.push_back(std::move(row));
    }

    // Old and new rows are matched by uid. The new rows are complete before the transform starts,
    // with value, unit and overrides, so a view told of a row can read all its roles at once.
    DiffTransform<std::vector, Item> transform(
            m_rows, std::move(rows), [](const Item &row) { return row.indicator.uid; }, this);
    transform.apply();
    finishMerge();
}

void IndicatorsListModel::onIndicatorStatesUpdated(
        const std::vector<Model::IndicatorState> &updated)
{
    // The update is the full list of states, not a set of changes, so the table is emptied first.
    // States of indicators that have no row are stored too, for onIndicatorsUpdated to use when
    // the row appears.
    m_states.clear();
    m_states.reserve(qsizetype(updated.size()));
    for (const Model::IndicatorState &state : updated)
        m_states.insert(state.uid, state);

    for (int i = 0; i < int(m_rows.size()); ++i) {
        Item &row = m_rows[std::size_t(i)];
        const auto found = m_states.constFind(row.indicator.uid);
        // A state list that no longer names the indicator lifts its overrides.
        const Model::IndicatorState stored =
                found != m_states.cend() ? *found : Model::IndicatorState(row.indicator.uid);
        // Each override is compared and copied separately, so the view hears only of the roles
        // that changed. A state whose opacity goes from unset to 0.0 while the rest stays equal
        // announces OpacityRole and VisibleRole and nothing else.
        Model::IndicatorState &state = row.state;
        QList<int> roles;
        if (!sameOpacity(state.opacity, stored.opacity)) {
            state.opacity = stored.opacity;
            roles << OpacityRole << VisibleRole;
        }
        if (state.text != stored.text) {
            state.text = stored.text;
            roles << TextRole;
        }
        if (state.textColor != stored.textColor) {
            state.textColor = stored.textColor;
            roles << TextColorRole;
        }
        if (state.icon != stored.icon) {
            state.icon = stored.icon;
            roles << IconRole;
        }
        if (state.iconColor != stored.iconColor) {
            state.iconColor = stored.iconColor;
            roles << IconColorRole;
        }
        if (roles.isEmpty())
            continue;
        const QModelIndex at = index(i, 0);
        emit dataChanged(at, at, roles);
    }
}

void IndicatorsListModel::onDeviceStatesUpdated(const QHash<QUuid, Model::DeviceState> &all,
                                                const std::vector<Model::DeviceState> &)
{
    static const QList<int> roles{TextRole};
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Item &row = m_rows[std::size_t(i)];
        const std::optional<Model::Indicator::DisplayValue> &display = row.indicator.displayValue;
        // A device without an entry in the table has brought no value, so its row keeps what it
        // shows.
        if (!display || !all.contains(display->device))
            continue;
        // The cache keeps the last state of a device the server has removed: such a row
        // stays without a value.
        const QVariant before = row.value;
        fillValue(row, all);
        // For a device missing from m_devices fillValue clears the value, so the row is announced
        // only when there was something to clear. The row of a known device is announced on each
        // update, whether or not its text changed.
        if (!m_devices.contains(display->device) && row.value == before)
            continue;
        const QModelIndex at = index(i, 0);
        emit dataChanged(at, at, roles);
    }
}

void IndicatorsListModel::onDevicesUpdated()
{
    const BackendDataCache &cache = m_communicator->cache();
    // Devices refer to their type by url, so the units are gathered per url first and then handed
    // to each device of that type.
    QHash<QUrl, QHash<QString, QString>> typeUnits;
    for (const Model::DeviceTypeInfo &type : cache.deviceTypes()) {
        QHash<QString, QString> &units = typeUnits[type.url];
        for (const Model::DeviceTypeInfo::Parameter &field : type.state) {
            const QString unit = unitOf(field.description);
            if (!unit.isEmpty())
                units.insert(field.identificator, unit);
        }
    }
    m_devices.clear();
    // A device whose type is not listed is inserted as well, with an empty table of units: a key
    // in m_devices means that the device exists, and fillValue blanks the rows of devices that
    // have none. The table must be complete before the loop below refills the rows.
    for (const Model::DeviceDescriptor &device : cache.deviceDescriptors())
        m_devices.insert(device.uid, typeUnits.value(device.url));

    static const QList<int> roles{TextRole};
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Item &row = m_rows[std::size_t(i)];
        if (!row.indicator.displayValue)
            continue;
        // The shown text is compared, not the value and the unit, because a text override hides
        // both. A row that goes from "21.5" to "21.5 °C" when the types arrive is announced; one
        // whose state sets its own text is not.
        const QString before = displayedText(row);
        fillValue(row, cache.deviceStates());
        if (displayedText(row) == before)
            continue;
        const QModelIndex at = index(i, 0);
        emit dataChanged(at, at, roles);
    }
}

void IndicatorsListModel::onUsersChanged()
{
    // A new whitelist hides indicators at once, a lifted one shows them again.
    if (m_access.isStale())
        onIndicatorsUpdated(m_communicator->cache().indicators());
}

// ---------------------------------------------------------------------------------------
// Edits: requests only; the rows follow the server's next lists.

const IndicatorsListModel::Item *IndicatorsListModel::findRow(const QUuid &uid) const
{
    // The result points into m_rows and is good only until the rows next change, so a caller has
    // to copy what it needs at once, as changeIndicator does.
    for (const Item &row : m_rows) {
        if (row.indicator.uid == uid)
            return &row;
    }
    return nullptr;
}

void IndicatorsListModel::addIndicator(const QJSValue &value, const QJSValue &callback)
{
    Model::Indicator indicator;
    indicator.label = QCoreApplication::translate("QObject", "Индикатор");
    indicator.width = PlanItems::numberOr(value, u"width"_s, indicator.width);
    indicator.height = PlanItems::numberOr(value, u"height"_s, indicator.height);
    indicator.partUid = QUuid::fromString(value.property(u"partUid"_s).toString());
    // The size and the part go into this call, so they have to be set before it. The neighbours
    // come from the cache and not from m_rows, so indicators that this user may not see count as
    // well.
    const QPointF position =
            PlanItems::positionFor(value, m_communicator->cache().indicators(),
                                   indicator.partUid, indicator.width, indicator.height);
    indicator.x = position.x();
    indicator.y = position.y();
    indicator.textColor = PlanItems::textOr(value, u"textColor"_s, indicator.textColor);
    indicator.iconColor = PlanItems::textOr(value, u"iconColor"_s, indicator.iconColor);
    // A missing property reads as undefined and becomes 0 here, whereas a missing size or colour
    // keeps the default of a new indicator.
    indicator.horizontalAlignment = value.property(u"horizontalAlignment"_s).toUInt();
    m_communicator->addIndicators({indicator}, deferUidCallbackUntilRows(callback, m_communicator->clock()));
}

bool IndicatorsListModel::changeIndicator(const QJSValue &value, const QJSValue &answer)
{
    if (!value.hasOwnProperty(u"uid"_s))
        return false;
    const Item *row = findRow(QUuid::fromString(value.property(u"uid"_s).toString()));
    if (!row) {
        // Gone from the server's list meanwhile: the editor keeps its edits and says why.
        if (answer.isCallable())
            SaveAnswer::callScript(answer, {SaveAnswer::missingRecord(*m_communicator, tr("Не сохранено: индикатор удалён на сервере"))});
        return false;
    }
    // The request carries a whole indicator, so it starts from the row's and replaces only the
    // fields that value has. The run-time overrides are in row->state, outside this copy, so a
    // passing opacity or text does not slip into the stored defaults.
    Model::Indicator indicator = row->indicator;
    const auto has = [&value](const QString &key) { return value.hasOwnProperty(key); };
    const auto get = [&value](const QString &key) { return value.property(key); };
    if (has(u"indicatorType"_s))
        indicator.indicatorType = get(u"indicatorType"_s).toUInt();
    if (has(u"label"_s))
        indicator.label = get(u"label"_s).toString();
    if (has(u"icon"_s))
        indicator.icon = get(u"icon"_s).toString();
    if (has(u"x"_s))
        indicator.x = get(u"x"_s).toNumber();
    if (has(u"y"_s))
        indicator.y = get(u"y"_s).toNumber();
    if (has(u"width"_s))
        indicator.width = get(u"width"_s).toNumber();
    if (has(u"height"_s))
        indicator.height = get(u"height"_s).toNumber();
    if (has(u"textColor"_s))
        indicator.textColor = get(u"textColor"_s).toString();
    if (has(u"iconColor"_s))
        indicator.iconColor = get(u"iconColor"_s).toString();
    if (has(u"defaultOpacity"_s))
        indicator.opacity = get(u"defaultOpacity"_s).toNumber();
    if (has(u"horizontalAlignment"_s))
        indicator.horizontalAlignment = get(u"horizontalAlignment"_s).toUInt();
    // One of the two fields without the other is ignored, and the binding stays as it is.
    if (has(u"valueDevice"_s) && has(u"valueProperty"_s)) {
        const QString device = get(u"valueDevice"_s).toString();
        const QString property = get(u"valueProperty"_s).toString();
        if (!device.isEmpty() && !property.isEmpty())
            indicator.displayValue = Model::Indicator::DisplayValue{QUuid::fromString(device),
                                                                    property};
        else
            indicator.displayValue.reset();
    }
    m_communicator->changeIndicators({indicator}, SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

void IndicatorsListModel::moveIndicatorsByOffset(const QStringList &uids, double offsetX,
                                                 double offsetY)
{
    // The set drops duplicates, so a uid listed twice is still moved once. Uids that match no row
    // are passed over, and if none is left no request goes out.
    QSet<QUuid> wanted;
    for (const QString &uid : uids)
        wanted.insert(QUuid::fromString(uid));
    std::vector<Model::Indicator> moved;
    for (const Item &row : m_rows) {
        if (!wanted.contains(row.indicator.uid))
            continue;
        Model::Indicator indicator = row.indicator;
        indicator.x += offsetX;
        indicator.y += offsetY;
        moved.push_back(std::move(indicator));
    }
    if (!moved.empty())
        m_communicator->changeIndicators(moved);
}

void IndicatorsListModel::removeIndicators(const QStringList &uids)
{
    std::vector<Model::Indicator> indicators;
    indicators.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids) {
        // Each entry carries just the uid to remove. The uids are not looked up in m_rows, so one
        // without a row is sent as well.
        Model::Indicator indicator;
        indicator.uid = QUuid::fromString(uid);
        indicators.push_back(std::move(indicator));
    }
    m_communicator->removeIndicators(indicators);
}
