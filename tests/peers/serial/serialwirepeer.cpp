/*
 * Runs one thread that polls the leader side of a pseudo-terminal, gathers bytes and passes each
 * burst to onFrame() after frameSilenceMs without input. The subclass starts the thread and must
 * stop it before its own members go. A pipe wakes the thread out of a poll that has no time limit.
 * Once built, pty is used under lineMutex, but the thread reads through the copied leader
 * descriptor without it, so the thread must have ended before pty is released.
 */
#include "serialwirepeer.h"

#include "pseudoterminal.h"

#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

int baudFromSpeed(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return -1;
    }
}

} // namespace

SerialWirePeer::SerialWirePeer()
    : pty(std::make_unique<PseudoTerminal>())
{
    location = pty->followerPath();
    leader = pty->leaderHandle();
    if (::pipe(wakePipe) != 0)
        wakePipe[0] = wakePipe[1] = -1;
}

SerialWirePeer::~SerialWirePeer()
{
    stop();
    for (int fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SerialWirePeer::isValid() const
{
    QMutexLocker locker(&lineMutex);
    return pty && pty->isValid() && wakePipe[0] >= 0;
}

void SerialWirePeer::start()
{
    reader = std::thread([this] { run(); });
}

void SerialWirePeer::stop()
{
    // vanish(), the subclass and the base destructor may all get here; only the first call has a
    // thread to join. Not for the peer's own thread, which cannot join itself.
    if (!reader.joinable())
        return;
    // The flag goes up before the wake byte, so the woken thread sees it.
    stopping = true;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakePipe[1], &wake, 1);
    reader.join();
}

bool SerialWirePeer::write(const QByteArray &bytes)
{
    QMutexLocker locker(&lineMutex);
    return pty && pty->writeToFollower(bytes);
}

void SerialWirePeer::vanish()
{
    stop();
    QMutexLocker locker(&lineMutex);
    pty.reset();
}

PeerLineSettings SerialWirePeer::lineSettings() const
{
    QMutexLocker locker(&lineMutex);
    PeerLineSettings line;
    termios attributes {};
    if (!pty || tcgetattr(pty->followerHandle(), &attributes) != 0)
        return line;
    line.baudRate = baudFromSpeed(cfgetospeed(&attributes));
    switch (attributes.c_cflag & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    if (attributes.c_cflag & PARENB) {
        const bool odd = attributes.c_cflag & PARODD;
        // CMSPAR turns odd parity into mark and even into space.
        if (attributes.c_cflag & CMSPAR)
            line.parity = odd ? 'M' : 'S';
        else
            line.parity = odd ? 'O' : 'E';
    }
    line.stopBits = (attributes.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

void SerialWirePeer::run()
{
    QByteArray pending;
    while (!stopping) {
        pollfd fds[2] = {{leader, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        // Waits without limit while nothing is pending, so a timeout means that pending holds
        // bytes: AB and CD 1 ms apart reach onFrame() as ABCD after 3 ms of quiet.
        const int ready = ::poll(fds, 2, pending.isEmpty() ? -1 : frameSilenceMs);
        if (stopping)
            break;
        if (ready == 0) {
            const QByteArray frame = std::exchange(pending, {});
            onFrame(frame);
            continue;
        }
        if (ready < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char buffer[512];
            const ssize_t count = ::read(leader, buffer, sizeof buffer);
            if (count > 0)
                pending.append(buffer, count);
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Nobody holds the follower open: wait without spinning.
            ::usleep(1000);
        }
    }
}
