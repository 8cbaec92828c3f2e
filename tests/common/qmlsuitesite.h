// The demonstration site behind a QML suite's setup (tests/common/qmltestmain.cpp): a real
// server on the archive the build makes, a communicator logged in as "admin" and the shell's
// list models following it, published to each test file's engine under the names the
// components read (shopController, zonesListModel, actionsListModel...). Link tarvik_client
// and define TARVIK_DEMO_PRESET_FILE.
#pragma once

#include "liveserver.h"

#include "app/client/clientmodels.h"
#include "communicator/clientcontext.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

struct QmlSuiteSite
{
    LiveServer server;
    JsonBackendCommunicator communicator;
    std::unique_ptr<ClientModels> models;
    std::unique_ptr<ClientContext::Scope> context;
    // The context with the engine of the test file that runs, for models whose callbacks
    // need one.
    std::unique_ptr<ClientContext::Scope> engineContext;

    // Starts the site, logs in and waits until `arrived` holds for the models; false, with
    // `missing` on stderr, when it does not within the live server's wait.
    bool start(const std::function<bool(ClientModels &)> &arrived, const char *missing)
    {
        // The site's traffic would drown the test log.
        QLoggingCategory::setFilterRules(QStringLiteral("zmqAComm.debug=false"));
        if (!server.loadArchive(QStringLiteral(TARVIK_DEMO_PRESET_FILE)) || !server.start()) {
            std::fprintf(stderr, "The demonstration site did not start\n");
            return false;
        }
        models = std::make_unique<ClientModels>(&communicator);
        context = std::make_unique<ClientContext::Scope>(ClientContext::Objects{
                &communicator, nullptr, nullptr, &models->devices, &models->actions, &models->zones,
                &models->shopParts, &models->buttons, &models->users});
        if (!server.connectAs(communicator, QStringLiteral("admin"), QStringLiteral("rpjda")))
            return false;
        if (!QTest::qWaitFor([this, &arrived] { return arrived(*models); }, LiveServer::WaitMs)) {
            std::fprintf(stderr, "%s\n", missing);
            return false;
        }
        return true;
    }

    void publishTo(QQmlEngine *engine, bool withEngineContext)
    {
        models->publish(engine->rootContext());
        if (!withEngineContext)
            return;
        engineContext.reset();
        ClientContext::Objects objects = ClientContext::objects();
        objects.qmlEngine = engine;
        engineContext = std::make_unique<ClientContext::Scope>(objects);
    }

    // The engine's context goes before the site, whose models it names.
    ~QmlSuiteSite() { engineContext.reset(); }
};
