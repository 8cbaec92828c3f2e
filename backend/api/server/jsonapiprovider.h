// The server instance's JSON API: the dispatcher with the resource table and the request and
// update endpoints in front of it. Built by the server root after the backend state and
// destroyed before it, in the server instance's thread.
#pragma once

#include "api/server/jsonapidispatcher.h"
#include "api/server/jsonmqcommunicator.h"
#include "state/apiprovider.h"

#include <QObject>

#include <memory>

class JsonAPIProvider : public QObject, public ApiProvider
{
    Q_OBJECT

public:
    JsonAPIProvider(BackendState &state, StatisticsDatabase &statistics,
                    SystemLogDatabase &journal, AuthController &auth, quint16 port,
                    const JsonMqSettings &settings = {}, QObject *parent = nullptr);
    // The endpoints go first and finish their running requests; then the dispatcher.
    ~JsonAPIProvider() override;

    JsonAPIDispatcher &dispatcher() { return *m_dispatcher; }
    JsonMqCommunicator &communicator() { return *m_communicator; }

private:
    std::unique_ptr<JsonAPIDispatcher> m_dispatcher;
    std::unique_ptr<JsonMqCommunicator> m_communicator;
};

// What the server root builds its JSON API with. The settings' bind address decides who may
// connect: the instances embedded in the client keep the default, 127.0.0.1.
ApiProviderFactory jsonApiProviderFactory(const JsonMqSettings &settings = {});
