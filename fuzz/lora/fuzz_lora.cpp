// What a LoRa modem says on its serial line as the serial LoRa host port reads it: the
// answer to its "GETRF" probe, the reply to a transmission (its "READY" confirmation and
// what came with it) and the "RX[…]RSSI=" reports it hears between packets, with the signal
// strength and whether the frame is delivered for the port's address 0030. Input: one byte
// of flags (bit 0: the bytes are the reply to a transmission, whose report follows its
// confirmation; bit 1: the port is promiscuous), then the modem's bytes.
#include "fuzzentries.h"

#include "hardware/host_devices/loramodemlines.h"

namespace {

const QByteArray &portAddress()
{
    static const QByteArray address = QByteArray::fromHex("0030");
    return address;
}

} // namespace

int fuzzLora(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 flags = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    (void)isLoRaProbeAnswer(bytes);
    (void)loraSignalStrength(bytes);

    QByteArray heard = bytes;
    if (flags & 1) {
        const std::optional<QByteArray> after = loraReadyRemainder(bytes);
        if (!after)
            return 0;
        TARVIK_FUZZ_CHECK(after->size() < bytes.size());
        heard = *after;
    }
    (void)loraReportComplete(heard);
    if (const std::optional<LoRaHeardFrame> report = parseLoRaReport(heard)) {
        TARVIK_FUZZ_CHECK(report->frame.size() <= heard.size() - 3);
        (void)isLoRaFrameDelivered(report->frame, portAddress(), flags & 2);
    }
    return 0;
}

TARVIK_FUZZ_HARNESS("lora", fuzzLora)
