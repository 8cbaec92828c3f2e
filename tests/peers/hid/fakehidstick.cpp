/*
 * Simulates a USB HID stick in memory, with handles for the code under test and control methods
 * for the test. Writes through a handle reach handleWrite, which records them, decodes the command
 * and may queue a reply; handleRead waits for queued reports. One mutex guards all shared state,
 * and inputArrived wakes readers when a report arrives or the plug state changes. A session number
 * ties each handle to the plugging it was opened in.
 */
#include "fakehidstick.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace {
constexpr int fakeReportSize = 64;
constexpr quint16 stickVendor = 0x1234;
constexpr quint16 stickProduct = 0x0001;
} // namespace

// Holds the stick by reference, so the stick must outlive its handles. The session is fixed at
// opening, so a handle never becomes usable again after an unplug.
class FakeHidHandle final : public HidDevice
{
public:
    FakeHidHandle(FakeHidStick &stick, quint64 session)
        : stick(stick)
        , session(session)
    { }

    int write(const QByteArray &report) override { return stick.handleWrite(session, report); }
    int read(char *buffer, int size, int timeoutMs) override
    {
        return stick.handleRead(session, buffer, size, timeoutMs);
    }

private:
    FakeHidStick &stick;
    const quint64 session;
};

FakeHidStick::FakeHidStick() = default;
FakeHidStick::~FakeHidStick() = default;

std::unique_ptr<HidDevice> FakeHidStick::open(quint16 vendorId, quint16 productId)
{
    QMutexLocker locker(&mutex);
    if (!plugged || vendorId != stickVendor || productId != stickProduct)
        return {};
    // Only successful opens are counted. The input queue belongs to the stick, so opening again
    // also discards what an earlier handle has not read yet.
    ++openCount;
    // A fresh open starts without stale input, as a stick that was just enumerated does.
    input.clear();
    pendingFrame.clear();
    return std::make_unique<FakeHidHandle>(*this, session);
}

QList<HidDeviceInfo> FakeHidStick::enumerate(quint16 vendorId, quint16 productId)
{
    QMutexLocker locker(&mutex);
    if (!plugged || vendorId != stickVendor || productId != stickProduct)
        return {};
    return {HidDeviceInfo{stickVendor, stickProduct}};
}

// Each real change starts a new session: a handle opened in session n fails at n + 1 (unplugged)
// and still at n + 2 (plugged in again). Setting the same state twice changes nothing.
void FakeHidStick::setPlugged(bool value)
{
    QMutexLocker locker(&mutex);
    if (value && !plugged)
        ++session;
    if (!value && plugged)
        ++session;
    plugged = value;
    // Readers blocked in handleRead wake and return -1 at once instead of waiting out their
    // timeout.
    inputArrived.wakeAll();
}

void FakeHidStick::setVersionText(const QByteArray &text)
{
    QMutexLocker locker(&mutex);
    versionText = text;
}

void FakeHidStick::setModeAccepted(bool accepted)
{
    QMutexLocker locker(&mutex);
    modeAccepted = accepted;
}

// Splits the frame into 64-byte reports of one leading byte and up to 63 data bytes. The first
// report leads with the frame's length, the others with 0: 100 bytes become 100 plus 63 bytes,
// then 0 plus 37 bytes and zero padding. An empty frame queues nothing.
void FakeHidStick::deliverFrame(const QByteArray &frame)
{
    QMutexLocker locker(&mutex);
    qsizetype offset = 0;
    bool first = true;
    while (offset < frame.size()) {
        QByteArray report(fakeReportSize, '\0');
        report[0] = first ? char(frame.size()) : '\0';
        const QByteArray part = frame.mid(offset, fakeReportSize - 1);
        std::memcpy(report.data() + 1, part.constData(), size_t(part.size()));
        queueReportLocked(report);
        offset += part.size();
        first = false;
    }
}

void FakeHidStick::deliverReport(const QByteArray &report)
{
    QMutexLocker locker(&mutex);
    // Shorter reports are padded with zeros and longer ones cut, so a reader gets the fixed size.
    queueReportLocked(report.leftJustified(fakeReportSize, '\0', true));
}

// The caller must already hold the mutex; it is not taken here because handleWrite queues its
// replies while holding it.
void FakeHidStick::queueReportLocked(const QByteArray &report)
{
    input.push_back(report);
    inputArrived.wakeAll();
}

int FakeHidStick::handleWrite(quint64 handleSession, const QByteArray &report)
{
    QMutexLocker locker(&mutex);
    if (!plugged || handleSession != session)
        return -1;
    // Recorded before decoding, so short and unknown reports are listed too; they also count as
    // fully written.
    written.append(report);
    if (report.size() < 2 || report.at(0) != 0)
        return int(report.size());
    const quint8 command = quint8(report.at(1));
    switch (command) {
    case 0x02:
        if (report.size() >= 17)
            configs.append(report.mid(2, 15));
        break;
    // Loads a piece of the frame to send: byte 2 is the offset, byte 3 the length, and the data
    // follows.
    case 0x05: {
        if (report.size() < 4)
            break;
        const int offset = quint8(report.at(2));
        // The stated length is limited to the bytes really present, which keeps the copy inside
        // the report.
        const int length = std::min<int>(quint8(report.at(3)), int(report.size()) - 4);
        if (offset == 0)
            pendingFrame.clear();
        // Grows the frame but never shrinks it: offset 0 with 60 bytes, then offset 60 with 20,
        // gives 80.
        pendingFrame.resize(std::max<qsizetype>(pendingFrame.size(), offset + length));
        std::memcpy(pendingFrame.data() + offset, report.constData() + 4, size_t(length));
        break;
    }
    // Sends what was loaded and clears it, so a second 0x06 without new data records an empty
    // frame.
    case 0x06:
        transmitted.append(pendingFrame);
        pendingFrame.clear();
        break;
    case 0x07:
        if (report.size() >= 4)
            registers.append({quint8(report.at(2)), quint8(report.at(3))});
        break;
    case 0x0B:
        // Without a version text no reply is queued, so a reader runs into its timeout.
        if (!versionText.isEmpty())
            queueReportLocked(versionText.leftJustified(fakeReportSize, '\0', true));
        break;
    case 0x0C: {
        const quint8 mode = report.size() >= 3 ? quint8(report.at(2)) : 0;
        modeList.append(mode);
        QByteArray reply(fakeReportSize, '\x55');
        reply[0] = '\0';
        // The reply echoes the mode when it is accepted; otherwise it carries the next value, so
        // the two differ.
        reply[1] = char(modeAccepted ? mode : mode + 1);
        queueReportLocked(reply);
        break;
    }
    default:
        break;
    }
    return int(report.size());
}

int FakeHidStick::handleRead(quint64 handleSession, char *buffer, int size, int timeoutMs)
{
    QMutexLocker locker(&mutex);
    // One deadline covers all the waits, so being woken without input does not extend the timeout.
    const QDeadlineTimer deadline(timeoutMs);
    while (plugged && handleSession == session && input.empty()) {
        if (!inputArrived.wait(&mutex, deadline))
            break;
    }
    // Tested before the queue, so a dead handle gets -1 even when reports are waiting; 0 means
    // only that the time ran out.
    if (!plugged || handleSession != session)
        return -1;
    if (input.empty())
        return 0;
    const QByteArray report = input.front();
    input.pop_front();
    // One report is taken per call; what does not fit into the buffer is lost with it.
    const int n = std::min<int>(size, int(report.size()));
    std::memcpy(buffer, report.constData(), size_t(n));
    return n;
}

int FakeHidStick::opens() const
{
    QMutexLocker locker(&mutex);
    return openCount;
}

// Returns a copy made under the lock, so a test can examine it while another thread keeps writing;
// the other getters do the same.
QList<QByteArray> FakeHidStick::writtenReports() const
{
    QMutexLocker locker(&mutex);
    return written;
}

QList<QByteArray> FakeHidStick::transmittedFrames() const
{
    QMutexLocker locker(&mutex);
    return transmitted;
}

QList<QByteArray> FakeHidStick::hostConfigs() const
{
    QMutexLocker locker(&mutex);
    return configs;
}

QList<QPair<quint8, quint8>> FakeHidStick::registerWrites() const
{
    QMutexLocker locker(&mutex);
    return registers;
}

QList<quint8> FakeHidStick::modes() const
{
    QMutexLocker locker(&mutex);
    return modeList;
}
