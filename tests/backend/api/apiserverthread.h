// One server instance with its JSON API in a thread of its own, as the client's embedded-server
// host runs it; `services` adds the parts from the libraries above the state.
#pragma once

#include "api/server/jsonapiprovider.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"

#include <QSemaphore>
#include <QThread>

namespace ApiTest {

class ServerThread : public QThread
{
public:
    ServerThread(QString folder, quint16 port, BackendServices services = {})
        : m_folder(std::move(folder))
        , m_port(port)
        , m_services(std::move(services))
    { }

    ~ServerThread() override
    {
        quit();
        wait();
    }

    BackendManager *begin()
    {
        start();
        m_ready.acquire();
        return m_root;
    }

protected:
    void run() override
    {
        BackendManager root(BackendManager::EmbeddedRunMode, m_folder, m_port,
                            jsonApiProviderFactory(), Clock::system(), m_services);
        m_root = &root;
        m_ready.release();
        exec();
        m_root = nullptr;
    }

private:
    const QString m_folder;
    const quint16 m_port;
    const BackendServices m_services;
    QSemaphore m_ready;
    BackendManager *m_root = nullptr;
};

} // namespace ApiTest
