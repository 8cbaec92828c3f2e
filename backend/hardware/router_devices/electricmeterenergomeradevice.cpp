/*
 * Runs the meter exchange as a small state machine whose state is the current request code. A poll
 * starts it at the powers request; each accepted reply is written to the state data and moves it
 * to the next code, until the energy reply closes the cycle and logs a record. The reply timer
 * repeats a request while few polls have failed, and a poll that finds a request still open counts
 * a failure. The request table drives both directions: the command to send and how to read its
 * reply.
 */
#include "hardware/router_devices/electricmeterenergomeradevice.h"

#include "devices/deviceproperties.h"
#include "hardware/router_devices/routedmeterenergomera301.h"
#include "model/fault.h"

#include <QDebug>

namespace {

struct RequestRow
{
    // Published as the component's "state" value while this request is open.
    const char *letter;
    const char *command;
    const char *key;
    // The exact number of values a reply must carry to be accepted; 1 is written as a single
    // number, more as a list.
    std::size_t values;
    // Multiplies each value before it is written: a power of 1.2 in the reply becomes 1200.
    double scale;
    const char *property;
};

// By request code 1 to 5.
const RequestRow requestTable[] = {
        {"p", "GROUP(4003(7))", "4003", 3, 1000.0, "powers"},
        {"u", "GROUP(4001(7))", "4001", 3, 1.0, "voltages"},
        {"i", "GROUP(4002(7))", "4002", 3, 1.0, "amperages"},
        {"c", "GROUP(4007(7))", "4007", 3, 1.0, "cosines"},
        {"e", "GROUP(1001(1))", "1001", 1, 1.0, "energy"},
};

// Gives null for RequestNone and any code outside the table, which callers use as the test for an
// open request.
const RequestRow *rowOf(int request)
{
    if (request < RoutedMeterBase::RequestPower
        || request > RoutedMeterBase::RequestEnergy)
        return nullptr;
    return &requestTable[request - 1];
}

QVariantList zeros()
{
    return {0, 0, 0};
}

} // namespace

ElectricMeterEnergomeraDevice::ElectricMeterEnergomeraDevice(QObject *parent)
    : EndDevice(parent)
{
    m_replyTimer.setInterval(replyTimeoutMs);
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &ElectricMeterEnergomeraDevice::onReplyTimeout,
            Qt::QueuedConnection);
}

// The frames are those the gateways' Energomera meters speak.
QByteArray ElectricMeterEnergomeraDevice::buildRequestFrame(const QByteArray &address,
                                                            const QByteArray &command)
{
    return RoutedMeterEnergomera301::buildFrame(address, command);
}

bool ElectricMeterEnergomeraDevice::checkReplyFrame(const QByteArray &reply)
{
    return RoutedMeterEnergomera301::isChecksumValid(reply);
}

std::vector<double> ElectricMeterEnergomeraDevice::parseGroupValues(const QByteArray &reply,
                                                                    const QByteArray &key)
{
    const QList<double> values = RoutedMeterEnergomera301::readValues(reply, key);
    return std::vector<double>(values.cbegin(), values.cend());
}

void ElectricMeterEnergomeraDevice::onPollingTimerTriggered()
{
    if (!persistentData() || !stateData())
        return;
    // A request still open means that the previous cycle never got its energy reply.
    if (m_currentRequest != RoutedMeterBase::RequestNone) {
        ++m_failureCount;
        writeState(QStringLiteral("errors"), m_failureCount);
        logFault(Model::Fault::FaultCommunication, 0);
        // Tested for equality, so a long outage zeroes and records the phase values once, at the
        // 40th failure, and not again until a completed cycle resets the count. The energy is not
        // among them and keeps its last reading.
        if (m_failureCount == zeroingFailureCount) {
            for (const char *name : {"amperages", "voltages", "cosines", "powers"})
                writeState(QLatin1String(name), zeros());
            saveStatistics();
        }
    }
    // Every poll starts a new cycle, abandoning an unfinished one.
    sendRequest(RoutedMeterBase::RequestPower, address());
}

// Only logs the frame. Until a derived type sends it and hands the reply to onReplyReceived(), no
// cycle can complete and later polls count failures.
void ElectricMeterEnergomeraDevice::sendFrame(const QByteArray &frame)
{
    qDebug() << "Energomera meter" << uid() << "has no transport for" << frame;
}

void ElectricMeterEnergomeraDevice::onReplyTimeout()
{
    // From the third failed poll on, a silent meter is asked only once per poll instead of once
    // per timeout.
    if (!persistentData() || m_failureCount >= 3)
        return;
    // The timer is not stopped when a cycle ends, so a last timeout may find RequestNone, which
    // has no row, and then sends nothing.
    if (rowOf(m_currentRequest))
        sendRequest(m_currentRequest, address());
}

void ElectricMeterEnergomeraDevice::onReplyReceived(const QByteArray &reply)
{
    if (!persistentData() || !stateData())
        return;
    // A frame outside a cycle or with a wrong check character changes nothing, and the request
    // stays open for the timer to repeat.
    if (m_currentRequest == RoutedMeterBase::RequestNone || !checkReplyFrame(reply))
        return;
    // A reply with another number of values is ignored; the running reply timer repeats
    // the request.
    if (!parseReply(m_currentRequest, reply))
        return;
    // Stepping by one relies on the request codes being consecutive, with energy the last.
    if (m_currentRequest < RoutedMeterBase::RequestEnergy) {
        sendRequest(m_currentRequest + 1, address());
        return;
    }
    // Closing the request here keeps the next poll from counting this cycle as failed.
    setRequest(RoutedMeterBase::RequestNone);
    m_failureCount = 0;
    writeState(QStringLiteral("errors"), 0);
    logFault(Model::Fault::FaultNone, 0);
    saveStatistics();
}

void ElectricMeterEnergomeraDevice::sendRequest(int request, const QByteArray &address)
{
    const RequestRow *row = rowOf(request);
    if (!row)
        return;
    const QByteArray frame = buildRequestFrame(address, QByteArray(row->command));
    // The request is recorded and the timer started before the frame goes out, so a reply
    // delivered from within sendFrame() already meets the right request.
    setRequest(request);
    m_replyTimer.start();
    sendFrame(frame);
}

// The member and the published letter change together; without state data neither does.
// RequestNone publishes an empty string.
void ElectricMeterEnergomeraDevice::setRequest(int request)
{
    if (!stateData())
        return;
    m_currentRequest = request;
    const RequestRow *row = rowOf(request);
    writeState(QStringLiteral("state"), row ? QString::fromLatin1(row->letter) : QString());
}

bool ElectricMeterEnergomeraDevice::parseReply(int request, const QByteArray &reply)
{
    const RequestRow *row = rowOf(request);
    if (!row)
        return false;
    const std::vector<double> values = parseGroupValues(reply, QByteArray(row->key));
    // A reply with the wrong number of values leaves the state untouched, so the last good values
    // remain.
    if (values.size() != row->values)
        return false;
    if (row->values == 1) {
        writeState(QLatin1String(row->property), values.front() * row->scale);
    } else {
        QVariantList list;
        for (const double value : values)
            list << value * row->scale;
        writeState(QLatin1String(row->property), list);
    }
    return true;
}

// Reads the values back from the state data, so they must be written before this is called.
void ElectricMeterEnergomeraDevice::saveStatistics()
{
    const QVariantMap state = propertiesToVariantMap(stateData());
    QVariantMap record;
    const auto phases = [&state, &record](const char *property, const char *field) {
        const QVariantList list = state.value(QLatin1String(property)).toList();
        // Fields are numbered by phase, such as "voltage_0" to "voltage_2"; a phase missing from
        // the list is recorded as an invalid variant.
        for (int phase = 0; phase < 3; ++phase)
            record.insert(QStringLiteral("%1_%2").arg(QLatin1String(field)).arg(phase),
                          list.value(phase));
    };
    phases("voltages", "voltage");
    phases("amperages", "amperage");
    phases("cosines", "cosphi");
    phases("powers", "power");
    record.insert(QStringLiteral("power_accum"), state.value(QStringLiteral("energy")));
    statistics()->log(record);
}

QByteArray ElectricMeterEnergomeraDevice::address() const
{
    // Read anew for each request, so a changed "rsAddress" applies from the next frame; a missing
    // one gives empty bytes.
    return propertiesToVariantMap(persistentData())
            .value(QStringLiteral("rsAddress"))
            .toString()
            .toLatin1();
}

void ElectricMeterEnergomeraDevice::writeState(const QString &name, const QVariant &value)
{
    if (DeviceProperties *state = stateData())
        state->write(name, value);
}
