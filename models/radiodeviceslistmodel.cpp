/*
 * Turns each settings publication into list rows and lays the latest queue figures over them. A
 * publication rebuilds the rows and carries their status over by kind and index; a status reply
 * only updates rows that exist, so figures for a gateway without a row are dropped. Edits leave
 * the rows alone: they copy the stored record, change the copy and post it whole, and the rows
 * move with the next publication. Losing the connection clears the record, the rows and the flag
 * that permits edits, while the port list stays.
 */
#include "models/radiodeviceslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "models/saveanswer.h"

#include <QDebug>
#include <QJSValue>
#include <QList>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

// Works for a row type with a static toVariant. The map is what ConfigRole hands out and what
// onSettingsChanged compares to find the changed rows.
template<typename Row>
QVariantMap radioRowConfig(const Row &row)
{
    return Row::toVariant(row).toMap();
}

// Appends one item per settings row, numbered by its place in its own vector, so the index
// restarts for each kind: one MRF and two LoRa rows give (MRF, 0), (LoRa, 0), (LoRa, 1). `target`
// and `current` must be different vectors, since growing the target may invalidate iterators into
// it.
template<typename Row>
void appendRadioRows(std::vector<RadioDevicesListModel::Item> &target,
                     const std::vector<RadioDevicesListModel::Item> &current,
                     const std::vector<Row> &rows, RadioDevicesListModel::DeviceType type)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Matched by kind and index, not by row number: a gateway added to an earlier kind shifts
        // the rows of the later ones.
        const auto predecessor = std::find_if(current.begin(), current.end(),
                                              [type, i](const RadioDevicesListModel::Item &item) {
                                                  return int(item.status.deviceType) == int(type)
                                                         && item.status.deviceIndex == int(i);
                                              });
        // A gateway keeps its last status figures until the next status reply.
        RadioDevicesListModel::Item item
                = predecessor != current.end() ? *predecessor : RadioDevicesListModel::Item();
        // A new item has no identity yet; without these two values indexForDevice could not find
        // the row for a status reply.
        item.status.deviceType = Model::RadioType(type);
        item.status.deviceIndex = int(i);
        item.config = radioRowConfig(rows[i]);
        target.push_back(std::move(item));
    }
}

// Compared as a signed int, so that -1, the answer of indexForDevice for no row, is refused
// instead of becoming a huge unsigned position.
template<typename Row>
bool radioRowInRange(const std::vector<Row> &rows, int index)
{
    return index >= 0 && index < int(rows.size());
}

} // namespace

RadioDevicesListModel::RadioDevicesListModel(AbstractBackendCommunicator *communicator,
                                             QObject *parent)
    : QAbstractListModel(parent)
    , m_communicator(communicator)
{
    // The communicator is kept as a plain pointer and not owned, so it has to stay alive for as
    // long as the model is used.
    connect(communicator, &AbstractBackendCommunicator::settingsReceived, this,
            &RadioDevicesListModel::onSettingsChanged);
    connect(communicator, &AbstractBackendCommunicator::radioStatusReceived, this,
            &RadioDevicesListModel::onStatusChanged);
    connect(communicator, &AbstractBackendCommunicator::availableComPortsReceived, this,
            &RadioDevicesListModel::onAvailablePortsChanged);
    connect(communicator, &AbstractBackendCommunicator::statusChanged, this,
            &RadioDevicesListModel::onConnectionStatusChanged);
    // Made while connected: the record the server published already is its own.
    if (communicator->cache().hasSettings())
        onSettingsChanged(communicator->cache().settings());
}

// Acts on any status but Connected. It may run several times while there is no connection: a
// repeat finds no rows and the flag already false, and emits nothing.
void RadioDevicesListModel::onConnectionStatusChanged()
{
    if (m_communicator->status() == AbstractBackendCommunicator::Connected)
        return;
    // Whatever server comes next publishes its own record; until then nothing may be posted.
    const bool wasReceived = m_settingsReceived;
    // Flag and record go before any signal, so a slot run by countChanged already reads received()
    // as false and an edit it tries is refused.
    m_settingsReceived = false;
    m_settings = Model::Settings();
    if (!m_items.empty()) {
        beginResetModel();
        m_items.clear();
        endResetModel();
        emit countChanged();
    }
    if (wasReceived)
        emit receivedChanged();
}

int RadioDevicesListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant RadioDevicesListModel::data(const QModelIndex &index, int role) const
{
    // A valid index has no negative row, so only the upper bound is checked. Indexes of another
    // model, such as a proxy over this one, are turned away.
    if (!index.isValid() || index.model() != this || index.row() >= int(m_items.size()))
        return {};
    const Item &item = m_items[std::size_t(index.row())];
    switch (role) {
    case DeviceTypeRole:
        return int(item.status.deviceType);
    case DeviceIndexRole:
        return item.status.deviceIndex;
    case ConfigRole:
        return item.config;
    case WorkingRole:
        return item.status.deviceOpen;
    case LowQueueLatencyRole:
        return uint(item.status.lowQueueLatency);
    case MediumQueueLatencyRole:
        return uint(item.status.normalQueueLatency);
    case HighQueueLatencyRole:
        return uint(item.status.highQueueLatency);
    case AverageLatencyRole:
        return uint(item.averageLatency);
    case MaximumLatencyRole:
        return uint(item.maximumLatency);
    // Built on each read, so there is no stored text to keep in step with the config.
    case PrettyStringRole:
        return summaryText(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> RadioDevicesListModel::roleNames() const
{
    // QML delegates read these names and get() uses them as keys; renaming one breaks both without
    // a compile error.
    static const QHash<int, QByteArray> names{
            {DeviceTypeRole, "deviceType"},
            {DeviceIndexRole, "deviceIndex"},
            {ConfigRole, "config"},
            {WorkingRole, "working"},
            {LowQueueLatencyRole, "lowQueueLatency"},
            {MediumQueueLatencyRole, "mediumQueueLatency"},
            {HighQueueLatencyRole, "highQueueLatency"},
            {AverageLatencyRole, "averageLatency"},
            {MaximumLatencyRole, "maximumLatency"},
            {PrettyStringRole, "prettyString"},
    };
    return names;
}

QVariant RadioDevicesListModel::summaryText(const Item &item)
{
    const QVariantMap &config = item.config;
    switch (int(item.status.deviceType)) {
    case MRF:
        // arg() fills the lowest-numbered marker left, so without a %1 the address takes %2 and
        // the channel %3.
        return tr("MRF: %2 Ch: %3")
                .arg(config.value(QStringLiteral("hostAddress")).toUInt())
                .arg(config.value(QStringLiteral("hostChannel")).toUInt());
    case LoRa: {
        // Megahertz with one decimal at most, the hundreds of hertz dropped.
        const quint32 tenthsOfMegahertz
                = config.value(QStringLiteral("frequency")).toUInt() / 100000u;
        // The integer division truncates: 868350000 becomes 8683 and prints as 868.3, while
        // 433000000 becomes 4330 and prints as 433, without a trailing zero.
        return tr("LoRa %1: %2 F: %3 SF: %4")
                .arg(item.status.deviceIndex)
                .arg(config.value(QStringLiteral("address")).toUInt())
                .arg(QString::number(double(tenthsOfMegahertz) / 10.0, 'g',
                                     QLocale::FloatingPointShortest))
                .arg(config.value(QStringLiteral("spreadingFactor")).toUInt());
    }
    case RS485: {
        QString port = config.value(QStringLiteral("portName")).toString();
        if (port.isEmpty())
            port = tr("Выкл");
        // The last marker touches %4 because the suffix brings its own space; a bus not in raw
        // mode ends at its speed.
        return tr("RS485 %1 (%2): %3 BAUD: %4%5")
                .arg(item.status.deviceIndex)
                .arg(port)
                .arg(config.value(QStringLiteral("address")).toUInt())
                .arg(config.value(QStringLiteral("speed")).toUInt())
                .arg(config.value(QStringLiteral("rawMode")).toBool() ? QStringLiteral(" RAW")
                                                                      : QString());
    }
    default:
        return {};
    }
}

// Reads only item.status and writes the two derived figures. With normal 40, high 20 and low 90
// the average is 30 and the maximum (90 + 30) / 2 = 60; with high 0 the average is 40 and the
// maximum 65.
void RadioDevicesListModel::computeLatencies(Item &item)
{
    const quint32 normal = item.status.normalQueueLatency;
    const quint32 high = item.status.highQueueLatency;
    const quint32 low = item.status.lowQueueLatency;
    // 32-bit arithmetic on purpose: the figures are the server's, in its width.
    item.averageLatency = high == 0 ? normal : quint32(normal + high) / 2u;
    // The larger of the two is taken so that a quiet low queue cannot pull the maximum under the
    // average: low 10 with average 30 gives 20, and 30 stays.
    item.maximumLatency = std::max(item.averageLatency, quint32(low + item.averageLatency) / 2u);
}

// Stores the record that later edits start from and rebuilds the rows out of the same record, so a
// row's deviceIndex is also its place in the matching vector of m_settings.
void RadioDevicesListModel::onSettingsChanged(const Model::Settings &settings)
{
    m_settings = settings;
    // Read before the flag is set, so that receivedChanged goes out only for the first publication
    // after a connection was lost or none had come.
    const bool wasReceived = m_settingsReceived;
    m_settingsReceived = true;

    // Built aside, because appendRadioRows still reads the old rows for their status figures.
    std::vector<Item> items;
    items.reserve(settings.mrf.size() + settings.lora.size() + settings.rs485.size());
    appendRadioRows(items, m_items, settings.mrf, MRF);
    appendRadioRows(items, m_items, settings.lora, LoRa);
    appendRadioRows(items, m_items, settings.rs485, RS485);

    // With equal counts the rows can be told one by one. One MRF replaced by one LoRa also lands
    // here, which is why kind and index are compared along with the config.
    if (items.size() == m_items.size()) {
        // Only the gateways whose settings changed are told: a publication of another
        // setting, or of none, leaves the rows and an open gateway dialog alone.
        QList<int> changed;
        for (std::size_t row = 0; row < items.size(); ++row) {
            const Item &before = m_items[row];
            const Item &after = items[row];
            if (before.status.deviceType != after.status.deviceType
                || before.status.deviceIndex != after.status.deviceIndex || before.config != after.config)
                changed.append(int(row));
        }
        // Replaced before the signals, so that a view answering dataChanged reads the new values;
        // only row numbers are carried past this point.
        m_items = std::move(items);
        for (const int row : std::as_const(changed)) {
            // Every role is named, since the row may now stand for another gateway whose status
            // differs as well.
            emit dataChanged(index(row, 0), index(row, 0),
                             {DeviceTypeRole, DeviceIndexRole, ConfigRole, WorkingRole,
                              LowQueueLatencyRole, MediumQueueLatencyRole, HighQueueLatencyRole,
                              AverageLatencyRole, MaximumLatencyRole, PrettyStringRole});
        }
    } else {
        // A different count resets the whole model instead of naming inserted or removed rows, so
        // views rebuild their delegates.
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    // Sent after every publication, even when the count is the same; a handler must not take it as
    // proof of a change.
    emit countChanged();
    if (!wasReceived)
        emit receivedChanged();
}

void RadioDevicesListModel::onStatusChanged(const std::vector<Model::RadioStatus> &status)
{
    for (const Model::RadioStatus &record : status) {
        // Without rows no record can match. Rows are looked up afresh for each record, since a
        // slot run by the dataChanged below may have changed them.
        if (m_items.empty())
            return;
        const int row = indexForDevice(DeviceType(record.deviceType), record.deviceIndex);
        if (row < 0)
            continue;
        Item &item = m_items[std::size_t(row)];
        item.status = record;
        // Has to follow the copy of the record: the derived figures would otherwise still belong
        // to the previous reply.
        computeLatencies(item);
        // Kind and index are how the row was found, and the config is untouched, so those roles
        // and the summary are not announced.
        emit dataChanged(index(row, 0), index(row, 0),
                         {WorkingRole, LowQueueLatencyRole, MediumQueueLatencyRole,
                          HighQueueLatencyRole, AverageLatencyRole, MaximumLatencyRole});
    }
}

void RadioDevicesListModel::onAvailablePortsChanged(const QStringList &ports)
{
    // Order counts: the same ports listed differently are a change. An equal list emits nothing,
    // so bindings on it are not evaluated again.
    if (ports == m_availablePorts)
        return;
    m_availablePorts = ports;
    emit availableComPortsChanged();
}

// Each edit method calls this first and gives up on false, with saveRefused already emitted by
// then. `operation` only goes into the log.
bool RadioDevicesListModel::canEdit(const char *operation)
{
    if (m_settingsReceived)
        return true;
    qWarning().noquote() << "Radio settings" << operation
                         << "refused: the connected server's settings have not arrived yet";
    emit saveRefused(SaveAnswer::notYetReceived());
    return false;
}

void RadioDevicesListModel::post(const Model::Settings &settings)
{
    // The communicator holds the callback until the answer comes, and the model may be destroyed
    // before that; the guarded pointer then reads as null and the answer is dropped.
    QPointer<RadioDevicesListModel> self(this);
    m_communicator->setSettings(settings,
                                SaveAnswer::told(*m_communicator, [self](const QString &refusal) {
                                    if (!self)
                                        return;
                                    if (refusal.isEmpty())
                                        emit self->saved();
                                    else
                                        emit self->saveRefused(refusal);
                                }));
}

void RadioDevicesListModel::addDevice(DeviceType deviceType)
{
    if (!canEdit("add"))
        return;
    // Works on a copy, as the other edits do: m_settings keeps what the server published, so a
    // refused edit leaves nothing to undo.
    Model::Settings settings = m_settings;
    switch (deviceType) {
    case MRF:
        // The new gateway goes last in its kind and takes the next index: with two LoRa modems
        // present, the added one becomes LoRa 2.
        settings.mrf.emplace_back();
        break;
    case LoRa:
        settings.lora.emplace_back();
        break;
    case RS485:
        settings.rs485.emplace_back();
        break;
    default:
        break;
    }
    post(settings);
}

// The settings record is built anew from `config` and takes the old one's place, with nothing
// merged in from the old row; a caller therefore starts from the row's full config map.
// `deviceIndex` counts within the kind: with one MRF and two LoRa rows, list row 2 is LoRa 1.
void RadioDevicesListModel::setDeviceConfig(DeviceType deviceType, int deviceIndex,
                                            const QVariant &config)
{
    if (!canEdit("change"))
        return;
    // A script object may arrive wrapped rather than as a map.
    const QVariant values = config.metaType() == QMetaType::fromType<QJSValue>()
                                    ? config.value<QJSValue>().toVariant()
                                    : config;
    Model::Settings settings = m_settings;
    switch (deviceType) {
    case MRF:
        if (radioRowInRange(settings.mrf, deviceIndex))
            settings.mrf[std::size_t(deviceIndex)] = Model::MrfSettings::fromVariant(values);
        break;
    case LoRa:
        if (radioRowInRange(settings.lora, deviceIndex))
            settings.lora[std::size_t(deviceIndex)] = Model::LoraSettings::fromVariant(values);
        break;
    case RS485:
        if (radioRowInRange(settings.rs485, deviceIndex))
            settings.rs485[std::size_t(deviceIndex)] = Model::Rs485Settings::fromVariant(values);
        break;
    default:
        break;
    }
    post(settings);
}

void RadioDevicesListModel::removeDevice(DeviceType deviceType, int deviceIndex)
{
    if (!canEdit("removal"))
        return;
    Model::Settings settings = m_settings;
    // Generic because the three vectors hold different types. Erasing moves the later gateways of
    // that kind down: after 0 of three goes, the former 1 and 2 are 0 and 1.
    const auto erase = [deviceIndex](auto &rows) {
        if (radioRowInRange(rows, deviceIndex))
            rows.erase(rows.begin() + deviceIndex);
    };
    switch (deviceType) {
    case MRF:
        erase(settings.mrf);
        break;
    case LoRa:
        erase(settings.lora);
        break;
    case RS485:
        erase(settings.rs485);
        break;
    default:
        break;
    }
    post(settings);
}

void RadioDevicesListModel::updateRadioStatus() const
{
    // Nothing is returned here: the reply comes through radioStatusReceived to onStatusChanged.
    m_communicator->getRadioStatus();
}

void RadioDevicesListModel::updateAvailablePorts() const
{
    // The reply reaches onAvailablePortsChanged, which notifies only if the list differs.
    m_communicator->getAvailableComPorts();
}

int RadioDevicesListModel::indexForDevice(DeviceType deviceType, int deviceIndex) const
{
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        const Model::RadioStatus &status = m_items[row].status;
        // DeviceType and Model::RadioType are separate enums sharing their numbers, hence the
        // comparison as int.
        if (int(status.deviceType) == int(deviceType) && status.deviceIndex == deviceIndex)
            return int(row);
    }
    return -1;
}

QVariantMap RadioDevicesListModel::get(int row) const
{
    QVariantMap map;
    // index() gives an invalid index for a row out of range, and data() answers that with an
    // invalid value, so the map still has all its keys.
    const QModelIndex at = index(row, 0);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return map;
}
