// Holds the demonstration server's thread, from the moment it is made until released or gone,
// so that the server takes no request and answers none: a server that does not answer, as one
// whose process stands still. GUI thread, beside a GuiSite.
#pragma once

#include "guisite.h"

#include "app/client/embedded/embeddedbackendserver.h"

#include <QSemaphore>

#include <memory>

class ServerHold
{
public:
    explicit ServerHold(GuiSite &site)
        : m_state(std::make_shared<State>())
    {
        const std::shared_ptr<State> state = m_state;
        m_posted = site.shell().embeddedServers()->runInInstanceThread(
                site.shell().demoInstances().value(0), [state] {
                    state->holding.release();
                    state->released.acquire();
                });
        m_held = m_posted && m_state->holding.tryAcquire(1, GuiSite::WaitMs);
    }
    ~ServerHold() { release(); }

    ServerHold(const ServerHold &) = delete;
    ServerHold &operator=(const ServerHold &) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_posted && !m_done) {
            m_done = true;
            m_state->released.release();
        }
    }

private:
    struct State
    {
        QSemaphore holding;
        QSemaphore released;
    };
    std::shared_ptr<State> m_state;
    bool m_posted = false;
    bool m_held = false;
    bool m_done = false;
};
