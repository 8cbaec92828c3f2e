// The far end of a serial line for tests: owns a pseudo-terminal pair whose follower the
// port under test opens, reads what that port writes on a thread of its own, cuts it
// into frames at a few milliseconds of silence (as a bus device or modem does) and lets
// subclasses answer. write() and the accessors may be called from any thread.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class PseudoTerminal;

// The line parameters the port under test has set on the line.
struct PeerLineSettings
{
    bool operator==(const PeerLineSettings &other) const = default;

    int baudRate = 0;
    int dataBits = 0;
    char parity = 'N'; // 'N', 'E', 'O', 'M' or 'S'
    int stopBits = 0;
};

class SerialWirePeer
{
public:
    SerialWirePeer();
    virtual ~SerialWirePeer();

    SerialWirePeer(const SerialWirePeer &) = delete;
    SerialWirePeer &operator=(const SerialWirePeer &) = delete;

    bool isValid() const;
    // What a serial port opens: "/dev/pts/N".
    QString systemLocation() const { return location; }

    bool write(const QByteArray &bytes);
    // The device goes away: both ends of the line close, so the port under test sees
    // its device fail.
    void vanish();
    PeerLineSettings lineSettings() const;

protected:
    // Must be called by the subclass's constructor once it is ready for frames.
    void start();
    // Must be called by the subclass's destructor, before its members go.
    void stop();
    // One burst of bytes followed by silence; called on the peer's thread.
    virtual void onFrame(const QByteArray &frame) = 0;

    static constexpr int frameSilenceMs = 3;

private:
    void run();

    mutable QMutex lineMutex; // guards pty
    std::unique_ptr<PseudoTerminal> pty;
    QString location;
    int leader = -1;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::thread reader;
};
