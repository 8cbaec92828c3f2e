// The server instance's JSON API: answers requests and publishes the backend state's
// snapshots to subscribers. Built by the root right after the backend state (so that it
// connects to the state's signals before their first emission) and destroyed before it;
// it lives in the server instance's thread. The API library supplies the implementation
// through a factory handed to the root.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class AuthController;
class BackendState;
class StatisticsDatabase;
class SystemLogDatabase;

class ApiProvider
{
public:
    virtual ~ApiProvider() = default;
};

// Binds requests on `port` and updates on `port` + 1. Destroying the provider stops its
// sockets and waits for the requests in progress.
using ApiProviderFactory = std::function<std::unique_ptr<ApiProvider>(
        BackendState &state, StatisticsDatabase &statistics, SystemLogDatabase &journal,
        AuthController &auth, quint16 port)>;
