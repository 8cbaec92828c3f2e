// Holds every open of a file directly inside one folder, by any thread, until released: the
// files stand for a slow or hung disk, and whoever opens, reads or writes one waits in the
// open. Unlike a pipe, this holds ordinary files, and files created there too, so it stands
// in where code writes through a temporary file or looks at a file's size first. Needs the
// right to watch file access (root on the test machines); without it `isActive()` is false
// and the test skips. Every open is let through at the latest at destruction.
#pragma once

#include <QFile>
#include <QSemaphore>
#include <QString>

#include "testwaits.h"

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

class HeldOpens
{
public:
    explicit HeldOpens(const QString &folder)
    {
        m_watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK,
                                  O_RDONLY | O_LARGEFILE);
        if (m_watch < 0)
            return;
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0
            || ::fanotify_mark(m_watch, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD,
                               AT_FDCWD, QFile::encodeName(folder).constData())
                    != 0) {
            if (m_wake >= 0)
                ::close(m_wake);
            ::close(m_watch);
            m_watch = -1;
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~HeldOpens()
    {
        if (m_watch < 0)
            return;
        m_stopping = true;
        wake();
        m_thread.join();
        ::close(m_wake);
        ::close(m_watch);
    }
    HeldOpens(const HeldOpens &) = delete;
    HeldOpens &operator=(const HeldOpens &) = delete;

    bool isActive() const { return m_watch >= 0; }
    // How many opens were held so far, those still waiting and those let through since.
    int heldCount() const { return m_held; }
    // Lets the held opens and every later one through.
    void release()
    {
        m_released = true;
        wake();
    }

private:
    void wake() { (void)::eventfd_write(m_wake, 1); }
    void allow(int fd)
    {
        const fanotify_response response{fd, FAN_ALLOW};
        (void)!::write(m_watch, &response, sizeof response);
        ::close(fd);
    }
    void run()
    {
        std::vector<int> waiting;
        while (!m_stopping) {
            if (m_released) {
                for (const int fd : waiting)
                    allow(fd);
                waiting.clear();
            }
            pollfd fds[2] = {{m_watch, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents & POLLIN) {
                eventfd_t value = 0;
                (void)::eventfd_read(m_wake, &value);
            }
            if (!(fds[0].revents & POLLIN))
                continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            ssize_t left = ::read(m_watch, buffer, sizeof buffer);
            for (auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
                 left > 0 && FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                ++m_held;
                if (m_released)
                    allow(event->fd);
                else
                    waiting.push_back(event->fd);
            }
        }
        for (const int fd : waiting)
            allow(fd);
    }

    int m_watch = -1;
    int m_wake = -1;
    std::atomic<bool> m_released = false;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_held = 0;
    std::thread m_thread;
};

// Lets the held opens through if the calling thread has not come back from a step within
// the fixtures' wait: a step that opened a held file in the calling thread would otherwise
// hang the test instead of failing it. Construct it just before the step and call
// `returned()` right after it.
class ReleaseUnlessReturned
{
public:
    explicit ReleaseUnlessReturned(HeldOpens &held)
        : m_thread([this, &held] {
            if (!m_returned.tryAcquire(1, TarvikTest::DefaultWaitMs)) {
                m_timedOut = true;
                held.release();
            }
        })
    {
    }
    ~ReleaseUnlessReturned()
    {
        returned();
        m_thread.join();
    }
    ReleaseUnlessReturned(const ReleaseUnlessReturned &) = delete;
    ReleaseUnlessReturned &operator=(const ReleaseUnlessReturned &) = delete;

    // Says that the step came back; true when it did so without the opens being let through,
    // that is without waiting on the held file.
    bool returned()
    {
        if (!m_said) {
            m_said = true;
            m_returned.release();
        }
        return !m_timedOut;
    }

private:
    QSemaphore m_returned;
    std::atomic<bool> m_timedOut = false;
    bool m_said = false;
    std::thread m_thread;
};
