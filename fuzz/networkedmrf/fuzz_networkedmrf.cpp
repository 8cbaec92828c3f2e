// The messages of a networked MRF radio gateway as its host port reads each binary
// WebSocket message: the command tag and its payload, and for the answer to the status
// question whether the gateway's radio is open.
// Input: one WebSocket message's bytes.
#include "fuzzentries.h"

#include "hardware/host_devices/networkedmrfmessage.h"

namespace {

// The tag of the gateway's status answer (NetworkedMRFHostDevice::IsOpen).
constexpr quint8 isOpenTag = 8;

} // namespace

int fuzzNetworkedMrf(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<NetworkedMRFMessage> read = readNetworkedMRFMessage(message);
    TARVIK_FUZZ_CHECK(read.has_value() == (size > 0));
    if (!read)
        return 0;
    TARVIK_FUZZ_CHECK(read->tag == data[0] && read->payload == message.mid(1));
    if (read->tag == isOpenTag) {
        const bool open = networkedMRFStatusIsOpen(read->payload);
        TARVIK_FUZZ_CHECK(!open || read->payload.size() >= 2);
    }
    return 0;
}

TARVIK_FUZZ_HARNESS("networkedmrf", fuzzNetworkedMrf)
