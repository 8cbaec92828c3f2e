// One server instance with its JSON API in a thread of its own, as the client's embedded-server
// host runs it; `services` adds the parts from the libraries above the state.
//
// The API's ports are chosen when the instance starts: a pair found free can be bound by a test
// running beside this one before this instance binds it, and the instance would then wait for
// it while the test's requests went unanswered. An instance that finds its pair busy is made
// anew on another pair; `port()` is the request port it listens on.
#pragma once

#include "api/server/jsonapiprovider.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"

#include "apitestsupport.h"

#include <QSemaphore>
#include <QThread>

#include <memory>

namespace ApiTest {

class ServerThread : public QThread
{
public:
    // `firstPort`, when given, is the request port tried first.
    explicit ServerThread(QString folder, BackendServices services = {}, quint16 firstPort = 0)
        : m_folder(std::move(folder))
        , m_services(std::move(services))
        , m_firstPort(firstPort)
    { }

    ~ServerThread() override
    {
        quit();
        wait();
    }

    // The instance once its API listens; null when no free pair could be bound.
    BackendManager *begin()
    {
        start();
        m_ready.acquire();
        return m_root;
    }

    quint16 port() const { return m_port; }

protected:
    void run() override
    {
        std::unique_ptr<BackendManager> root;
        for (int attempt = 0; attempt < 20 && !root; ++attempt) {
            m_port = attempt == 0 && m_firstPort != 0 ? m_firstPort : freePortPair();
            root = std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, m_folder,
                                                    m_port, jsonApiProviderFactory(),
                                                    Clock::system(), m_services);
            auto *api = dynamic_cast<JsonAPIProvider *>(root->apiProvider());
            if (!api || !api->communicator().isBound())
                root.reset();
        }
        m_root = root.get();
        m_ready.release();
        if (root)
            exec();
        m_root = nullptr;
    }

private:
    const QString m_folder;
    const BackendServices m_services;
    const quint16 m_firstPort;
    quint16 m_port = 0;
    QSemaphore m_ready;
    BackendManager *m_root = nullptr;
};

} // namespace ApiTest
