// The answer lines of a DALI-over-Ethernet interface unit as the DALI gateway reads them:
// each line read as a JSON object, matched to the sends still owed an answer or to the
// request on the wire (the settled owed sends forgotten, as the gateway does, before the
// next line), and an answer of the request on the wire read for the number it carries, the
// ballast the address setup found and the address under test. Input: one byte giving what
// waits (bits 0 to 3: which of four sends are owed an answer, oldest first; bits 4 to 7:
// the request on the wire, 0 for none), then the unit's bytes cut into lines; a last line
// without its line feed is read as if the line feed followed.
#include "fuzzentries.h"

#include "hardware/router_devices/dali/dalianswer.h"
#include "hardware/router_devices/dali/dalirouterrequest.h"

#include <array>

namespace {

// The answer names of the gateway's requests, as it builds them.
const std::array<QSet<QString>, 8> &replyNameSets()
{
    static const std::array<QSet<QString>, 8> sets{
            QSet<QString>{QStringLiteral("dali-raw")},
            QSet<QString>{QStringLiteral("gettime")},
            QSet<QString>{QStringLiteral("settime")},
            QSet<QString>{QStringLiteral("setrelay")},
            QSet<QString>{QStringLiteral("dali-initialization"),
                          QStringLiteral("dali-initialization-feedback")},
            QSet<QString>{QStringLiteral("dali-scanshortaddr"),
                          QStringLiteral("dali-scanshortaddr-feedback")},
            QSet<QString>{QStringLiteral("dali-getgroups")},
            QSet<QString>{QStringLiteral("dali-storedtr")},
    };
    return sets;
}

void readLine(const QByteArray &line, std::deque<DaliOwedAnswer> &owed,
              const QSet<QString> *onWire)
{
    const std::optional<QVariantMap> answer = parseDaliAnswerLine(line);
    if (!answer)
        return;
    const DaliAnswerMatch match = matchDaliAnswer(*answer, owed, onWire);
    switch (match.owner) {
    case DaliAnswerMatch::OwedSend:
        TARVIK_FUZZ_CHECK(match.settledSends >= 1 && match.settledSends <= owed.size());
        owed.erase(owed.begin(), owed.begin() + qsizetype(match.settledSends));
        break;
    case DaliAnswerMatch::Head:
        TARVIK_FUZZ_CHECK(onWire != nullptr);
        (void)daliAnswerValue(*answer);
        (void)daliFoundBallastAddress(*answer);
        (void)daliTestedShortAddress(*answer);
        break;
    case DaliAnswerMatch::Nobody:
        break;
    }
}

} // namespace

int fuzzDali(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::array<QSet<QString>, 8> &sets = replyNameSets();
    std::deque<DaliOwedAnswer> owed;
    for (int i = 0; i < 4; ++i) {
        if (data[0] & (1 << i))
            owed.push_back({sets[std::size_t(i) * 2], QDeadlineTimer(QDeadlineTimer::Forever)});
    }
    const int head = data[0] >> 4;
    const QSet<QString> *onWire = head == 0 ? nullptr : &sets[std::size_t(head - 1) % sets.size()];

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1,
                                                     qsizetype(size) - 1);
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const qsizetype length = (end < 0 ? bytes.size() : end + 1) - from;
        readLine(bytes.mid(from, length).trimmed(), owed, onWire);
        from += length;
    }
    return 0;
}

TARVIK_FUZZ_HARNESS("dali", fuzzDali)
