// The replies of the devices behind the radio and RS485 gateways as the gateways' engine
// decodes them once their frame and check value have passed: the lamps' power
// measurements and fault reports, the light, temperature and BME280 sensors (the first
// generation with the calibration it reads first), the dry-contact and relay blocks by bus
// address, the switches' status, and the electricity meters' replies to each reading they
// are asked for (Energomera CE301 and CE102/CE307, Mercury 230), each meter new for each
// input as a gateway makes one per device.
// Input: one byte whose value modulo 11 picks the decoder, one byte giving the bus address
// or the meter's reading, then the payload or the meter's reply.
#include "fuzzentries.h"

#include "hardware/router_devices/routedmeterenergomera301.h"
#include "hardware/router_devices/routedmeterenergomera307.h"
#include "hardware/router_devices/routedmetermercury230.h"
#include "hardware/router_devices/routedmodels.h"

namespace {

// The addresses the seed replies come from, as the meters' settings give them.
constexpr quint8 mercuryAddress = 5;
constexpr quint16 energomera307Address = 1;

void readMeterReply(RoutedMeterBase &meter, quint8 reading, const QByteArray &reply)
{
    // The engine asks for the readings 1 to 6 (authentication last); others are no request.
    const auto type = RoutedMeterBase::RequestType(reading % 7);
    (void)meter.buildRequest(type);
    const std::optional<QVariant> value = meter.parseReply(type, reply);
    if (value)
        (void)meter.nextRequest(type);
}

} // namespace

int fuzzRouted(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const quint8 parameter = data[1];
    const QByteArray payload(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);
    switch (data[0] % 11) {
    case 0:
        (void)RoutedTarvikLamp::parsePowerMeasurement(payload);
        (void)RoutedTarvikLamp::isBroken(payload);
        break;
    case 1:
        (void)RoutedTarvikLuxSensor::parseReply(payload);
        break;
    case 2:
        (void)RoutedTarvikTempSensor::parseReply(payload);
        break;
    case 3: {
        // The first reply of a sensor is its calibration, the later ones measurements.
        const std::optional<RoutedTarvikBME280G1Sensor::Calibration> calibration
                = RoutedTarvikBME280G1Sensor::parseCalibration(payload);
        (void)RoutedTarvikBME280G1Sensor::parseMeasurement(
                payload, calibration.value_or(RoutedTarvikBME280G1Sensor::Calibration()));
        break;
    }
    case 4:
        (void)RoutedTarvikBME280G2Sensor::parseReply(payload);
        break;
    case 5:
        (void)RoutedTarvikDorvin6::parseReply(parameter, payload);
        break;
    case 6:
        (void)RoutedTarvikSwitch::statusByte(payload);
        break;
    case 7:
        (void)RoutedTarvikRelvo16::parseReadReply(parameter, payload);
        break;
    case 8: {
        RoutedMeterEnergomera301 meter("123", 25000, 1);
        (void)RoutedMeterEnergomera301::isChecksumValid(payload);
        readMeterReply(meter, parameter, payload);
        break;
    }
    case 9: {
        RoutedMeterEnergomera307 meter(energomera307Address, 25000, 1, parameter & 0x80);
        (void)meter.unframe(payload);
        (void)RoutedMeterEnergomera307::unescape(payload);
        readMeterReply(meter, parameter, payload);
        break;
    }
    default: {
        RoutedMeterMercury230 meter(mercuryAddress, QByteArray(6, '\x01'), 25000);
        (void)meter.isReplyValid(payload);
        (void)RoutedMeterMercury230::isAuthReplyOk(payload);
        readMeterReply(meter, parameter, payload);
        break;
    }
    }
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzRouted)
