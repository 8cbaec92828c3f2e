// A pseudo-terminal pair for tests of serial ports: the port under test opens the
// follower side by its path, the test reads and writes the leader side as the far end
// of the line. Header-only; the leader is owned by the thread that created it.
#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_leader = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_leader < 0)
            return;
        if (grantpt(m_leader) != 0 || unlockpt(m_leader) != 0) {
            ::close(m_leader);
            m_leader = -1;
            return;
        }
        char name[128];
        if (ptsname_r(m_leader, name, sizeof name) != 0) {
            ::close(m_leader);
            m_leader = -1;
            return;
        }
        m_followerPath = QString::fromLocal8Bit(name);
        // Keep the follower open once so that its line settings stay while the port
        // under test opens and closes it.
        m_follower = ::open(name, O_RDWR | O_NOCTTY);
        if (m_follower >= 0) {
            termios raw {};
            if (tcgetattr(m_follower, &raw) == 0) {
                cfmakeraw(&raw);
                tcsetattr(m_follower, TCSANOW, &raw);
            }
        }
    }

    ~PseudoTerminal()
    {
        if (m_follower >= 0)
            ::close(m_follower);
        if (m_leader >= 0)
            ::close(m_leader);
    }

    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_leader >= 0 && m_follower >= 0; }
    // "/dev/pts/N": what QSerialPort opens.
    QString followerPath() const { return m_followerPath; }
    // "pts/N"-style short name: the last path element.
    QString followerName() const { return m_followerPath.section(u'/', -1); }
    // The far end's descriptor, for peers that read what the port under test wrote.
    int leaderHandle() const { return m_leader; }
    // The follower kept open by this pair: its terminal settings are the ones the port
    // under test set last.
    int followerHandle() const { return m_follower; }

    bool writeToFollower(const QByteArray &bytes) const
    {
        return ::write(m_leader, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

private:
    int m_leader = -1;
    int m_follower = -1;
    QString m_followerPath;
};
