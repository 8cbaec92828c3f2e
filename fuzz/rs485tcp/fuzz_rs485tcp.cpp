// The answer lines of a networked RS485 converter as its gateway reads them: the bytes from
// the converter cut into lines as the gateway reads them off its socket, each line trimmed
// and read as the answer for the gateway that holds the converter id 12288 and for one that
// holds none. Input: the bytes from the converter; a last line without its line feed is
// read as if the line feed followed.
#include "fuzzentries.h"

#include "hardware/router_devices/rs485/tcp/rs485tcpanswer.h"

namespace {

// The id a gateway with the default address holds.
constexpr quint16 heldId = 12288;

void readLine(const QByteArray &line)
{
    for (const quint16 id : {heldId, quint16(0)}) {
        const std::optional<RS485TCPAnswer> answer = parseRS485TCPAnswer(line, id);
        // A failed answer hands no bytes to the engine.
        if (answer && !answer->success)
            TARVIK_FUZZ_CHECK(answer->data.isEmpty());
    }
}

} // namespace

int fuzzRs485Tcp(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const qsizetype length = (end < 0 ? bytes.size() : end + 1) - from;
        readLine(bytes.mid(from, length).trimmed());
        from += length;
    }
    return 0;
}

TARVIK_FUZZ_HARNESS("rs485tcp", fuzzRs485Tcp)
