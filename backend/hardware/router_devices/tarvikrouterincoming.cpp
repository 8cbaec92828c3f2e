/*
 * Turns one received packet into reports for the devices filed under the sender's radio address.
 * parseIncoming() lets the transport's matchesReply() recognise the packet and name the sender,
 * then offers the same payload to each device at that address, since several can share it. For
 * polled kinds such as lamps and sensors a reply also clears the missed-reply count. Meter replies
 * go on to handleMeterReply(), which moves the meter's request cycle forward as well. Packets
 * without a match or from an unknown address are dropped without a report.
 */
#include "hardware/router_devices/deferredreports_p.h"
#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <algorithm>

using DeviceType = Device::DeviceType;

namespace {

constexpr char replyPowerMeasurement = 0x06;
constexpr char replyStatus = 0x07;
constexpr qsizetype shortestStatusReply = 10;

// An empty measurement marks the payload corrupt but leaves the broken flag as it was, because
// unreadable bytes say nothing about the sensor's own state. The signal strength goes out in
// either case, since the packet did arrive.
void reportMeasurement(DeferredReports &reports, const QUuid &uid,
                       const std::optional<Bme280Measurement> &measurement, int rssi)
{
    if (!measurement) {
        reports.corrupt(uid, true);
        reports.rssi(uid, rssi);
        return;
    }
    reports.corrupt(uid, false);
    const QVariantMap values{{QStringLiteral("temperature"), measurement->temperature},
                             {QStringLiteral("pressure"), measurement->pressure},
                             {QStringLiteral("humidity"), measurement->humidity}};
    reports.broken(uid, false);
    reports.data(uid, QStringLiteral("tph"), values);
    reports.rssi(uid, rssi);
}

// An empty filter accepts every packet. Otherwise one entry found anywhere in the payload is
// enough, so the entries are alternatives and not conditions that must all hold.
bool beaconFilterMatches(const RoutedTarvikBeacon &beacon, const QByteArray &payload)
{
    return beacon.filter.empty()
            || std::any_of(beacon.filter.begin(), beacon.filter.end(),
                           [&payload](const QByteArray &f) { return payload.contains(f); });
}

} // namespace

void TarvikRouterDeviceBase::parseIncoming(const PacketData &packet, int rssi)
{
    const std::optional<ReplyMatch> match = matchesReply(packet);
    if (!match)
        return;
    const auto node = addressTable.find(match->address);
    if (node == addressTable.end())
        return;
    const quint16 address = match->address;
    const QByteArray &payload = match->payload;

    DeferredReports reports(this);
    // A break inside the switch ends the work for this device only; the loop goes on, so a payload
    // that one device cannot use still reaches its neighbours at the address.
    for (RoutedDevice &device : node->devices) {
        const QUuid uid = device.uid;
        switch (device.type) {
        case DeviceType::Lamp: {
            auto *lamp = device.modelAs<RoutedTarvikLamp>();
            if (!lamp)
                break;
            // Any matched reply shows that the lamp is reachable, so this comes before the payload
            // is looked at, and an empty payload still clears the no-response state.
            lamp->missedReplies = 0;
            reports.noResponse(uid, false);
            reports.rssi(uid, rssi);
            if (payload.isEmpty())
                break;
            if (payload.at(0) == replyStatus) {
                reports.broken(uid, RoutedTarvikLamp::isBroken(payload));
            } else if (payload.at(0) == replyPowerMeasurement) {
                const auto measurement = RoutedTarvikLamp::parsePowerMeasurement(payload);
                reports.corrupt(uid, !measurement);
                if (measurement) {
                    reports.data(uid, QStringLiteral("i"), measurement->current);
                    reports.data(uid, QStringLiteral("u"), measurement->voltage);
                    reports.data(uid, QStringLiteral("p"), measurement->power);
                    reports.data(uid, QStringLiteral("e"), measurement->energy);
                    reports.data(uid, QStringLiteral("f"), measurement->frequency);
                }
            }
            break;
        }
        case DeviceType::LuxSensor: {
            auto *sensor = device.modelAs<RoutedTarvikLuxSensor>();
            if (!sensor)
                break;
            sensor->missedReplies = 0;
            const std::optional<quint32> lux = RoutedTarvikLuxSensor::parseReply(payload);
            reports.noResponse(uid, false);
            reports.corrupt(uid, !lux);
            if (!lux)
                break;
            reports.rssi(uid, rssi);
            // All 32 bits set stands for a faulty sensor, so 4294967295 is reported as broken and
            // never as a brightness. A value of 250 clears the flag and is sent as lux.
            if (*lux == 0xFFFFFFFFu) {
                reports.broken(uid, true);
            } else {
                reports.broken(uid, false);
                reports.data(uid, QStringLiteral("lux"), uint(*lux));
            }
            break;
        }
        case DeviceType::TempSensor: {
            auto *sensor = device.modelAs<RoutedTarvikTempSensor>();
            if (!sensor)
                break;
            sensor->missedReplies = 0;
            const TempReading reading = RoutedTarvikTempSensor::parseReply(payload);
            reports.noResponse(uid, false);
            switch (reading.status) {
            case TempReading::Status::Corrupt:
                reports.corrupt(uid, true);
                break;
            // The reply was readable, so the corrupt flag is cleared while the sensor is marked
            // broken, and no temperature is sent.
            case TempReading::Status::OutOfRange:
                reports.broken(uid, true);
                reports.corrupt(uid, false);
                break;
            case TempReading::Status::Ok:
                reports.broken(uid, false);
                reports.corrupt(uid, false);
                reports.data(uid, QStringLiteral("temp"), reading.temperature);
                break;
            }
            reports.rssi(uid, rssi);
            break;
        }
        case DeviceType::MeterMercury:
        case DeviceType::MeterEKT301:
        case DeviceType::MeterEKT307R33:
            handleMeterReply(address, device, payload, rssi, reports);
            break;
        case DeviceType::Beacon: {
            const auto *beacon = device.modelAs<RoutedTarvikBeacon>();
            // A packet that matches no filter entry leaves the beacon untouched, including its
            // no-response state, so other traffic at the address does not make it look alive.
            if (!beacon || !beaconFilterMatches(*beacon, payload))
                break;
            reports.data(uid, QStringLiteral("hex"), payload.toHex());
            reports.rssi(uid, rssi);
            reports.noResponse(uid, false);
            break;
        }
        case DeviceType::Relvo16: {
            auto *relay = device.modelAs<RoutedTarvikRelvo16>();
            // Several blocks can share the radio address, so a block takes the reply only if the
            // first payload byte is its contactor address. With blocks 1 and 2, a payload starting
            // with 2 leaves block 1's missed count as it is. The size test has to come before
            // at(0), which needs a byte. The parse result serves only as a check and is not
            // reported.
            if (!relay || payload.size() < 3 || quint8(payload.at(0)) != relay->contactorAddress
                || !RoutedTarvikRelvo16::parseReadReply(relay->contactorAddress, payload))
                break;
            relay->missedReplies = 0;
            reports.noResponse(uid, false);
            reports.rssi(uid, rssi);
            break;
        }
        case DeviceType::Dorvin6: {
            auto *sensor = device.modelAs<RoutedTarvikDorvin6>();
            if (!sensor)
                break;
            sensor->missedReplies = 0;
            const auto inputs = RoutedTarvikDorvin6::parseReply(sensor->contactAddress, payload);
            if (!inputs)
                break;
            reports.noResponse(uid, false);
            reports.data(uid, QStringLiteral("contact6"), int(*inputs));
            reports.rssi(uid, rssi);
            break;
        }
        case DeviceType::TempSensorBME280G1: {
            auto *sensor = device.modelAs<RoutedTarvikBME280G1Sensor>();
            if (!sensor)
                break;
            sensor->missedReplies = 0;
            reports.noResponse(uid, false);
            // A measurement can be converted only with the sensor's calibration. Until one has
            // been parsed, each payload is read as calibration and a failure is reported as
            // corrupt; afterwards each payload is read as a measurement. No reply is tried both
            // ways, so the one that brings the calibration yields no values.
            if (sensor->calibration) {
                reportMeasurement(reports, uid,
                                  RoutedTarvikBME280G1Sensor::parseMeasurement(
                                          payload, *sensor->calibration),
                                  rssi);
                break;
            }
            const auto calibration = RoutedTarvikBME280G1Sensor::parseCalibration(payload);
            if (calibration) {
                sensor->calibration =
                        std::make_shared<const RoutedTarvikBME280G1Sensor::Calibration>(
                                *calibration);
            }
            reports.corrupt(uid, !calibration);
            reports.rssi(uid, rssi);
            break;
        }
        case DeviceType::TempSensorBME280G2: {
            auto *sensor = device.modelAs<RoutedTarvikBME280G2Sensor>();
            if (!sensor)
                break;
            sensor->missedReplies = 0;
            reports.noResponse(uid, false);
            reportMeasurement(reports, uid, RoutedTarvikBME280G2Sensor::parseReply(payload),
                              rssi);
            break;
        }
        case DeviceType::NorvelSwitch: {
            auto *model = device.modelAs<RoutedTarvikSwitch>();
            if (!model)
                break;
            model->missedReplies = 0;
            reports.noResponse(uid, false);
            reports.rssi(uid, rssi);
            if (payload.isEmpty())
                break;
            // At least 10 bytes are required before isBroken() and statusByte() read the payload.
            // A 9-byte reply starting with 0x07 is therefore reported as corrupt, though the
            // switch still counts as answering.
            if (payload.at(0) == replyStatus && payload.size() >= shortestStatusReply) {
                reports.corrupt(uid, false);
                reports.broken(uid, RoutedTarvikLamp::isBroken(payload));
                reports.data(uid, QStringLiteral("statusByte"),
                             int(*RoutedTarvikSwitch::statusByte(payload)));
            } else {
                reports.corrupt(uid, true);
            }
            break;
        }
        case DeviceType::None:
        case DeviceType::ModbusUnit:
            break;
        }
    }
}
