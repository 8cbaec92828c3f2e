// Radio frames and their checks as the hosts and routers read what they hear: the MRF
// receive form that the USB stick and the serial MRF hosts deliver, the LoRa modem's frames
// and the RS485 replies behind their CRC-16. Input: one byte whose value modulo 3 picks the
// reader (MRF, LoRa, RS485), then the frame.
#include "fuzzentries.h"

#include "hardware/host_devices/mrfpacket.h"
#include "hardware/host_devices/serialpacket.h"

namespace {

void readMrfFrame(const QByteArray &frame)
{
    const MRFPacket packet = MRFPacket::fromByteArray(frame);
    if (!packet.isValid())
        return;
    (void)packet.toAirFrame();
    // The host keeps a copy of what it sends in the transmit form and reads it back.
    (void)MRFPacket::fromSentBytes(packet.toByteArray());
}

void readLoraFrame(const QByteArray &frame)
{
    const SerialPacket packet = SerialPacket::parse(frame);
    (void)packet.isCrcValid();
}

// As an RS485 router matches a reply to its requests.
void readRs485Reply(const QByteArray &reply)
{
    if (!isCrc16Valid(reply))
        return;
    const SerialPacket frame = SerialPacket::fromByteArray(reply);
    if (frame.payload.size() > 3) {
        // The router reads the sender from the two bytes of the source address.
        TARVIK_FUZZ_CHECK(frame.srcMac.size() == 2 && frame.destMac.size() == 2);
        (void)frame.payload.mid(1, frame.payload.size() - 3);
    }
}

} // namespace

int fuzzRadio(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray frame(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 3) {
    case 0:
        readMrfFrame(frame);
        break;
    case 1:
        readLoraFrame(frame);
        break;
    default:
        readRs485Reply(frame);
        break;
    }
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzRadio)
