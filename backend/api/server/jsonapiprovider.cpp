#include "api/server/jsonapiprovider.h"

JsonAPIProvider::JsonAPIProvider(BackendState &state, StatisticsDatabase &statistics,
                                 SystemLogDatabase &journal, AuthController &auth, quint16 port,
                                 const JsonMqSettings &settings, QObject *parent)
    : QObject(parent)
    , m_dispatcher(std::make_unique<JsonAPIDispatcher>(state, statistics, journal, auth))
    , m_communicator(std::make_unique<JsonMqCommunicator>(m_dispatcher.get(), port, settings))
{
}

JsonAPIProvider::~JsonAPIProvider()
{
    m_communicator.reset();
    m_dispatcher.reset();
}

ApiProviderFactory jsonApiProviderFactory(const JsonMqSettings &settings)
{
    return [settings](BackendState &state, StatisticsDatabase &statistics,
                      SystemLogDatabase &journal, AuthController &auth,
                      quint16 port) -> std::unique_ptr<ApiProvider> {
        return std::make_unique<JsonAPIProvider>(state, statistics, journal, auth, port,
                                                 settings);
    };
}
