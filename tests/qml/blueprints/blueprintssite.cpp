// The setup of the blueprint editor's QML suite: a real server on the demonstration site, a
// communicator logged in as "admin" and the shell's list models following it, published to
// every test file's engine under the names the editor's components read (actionsListModel,
// devicesListModel, zonesListModel...). The node and action sequence model types are
// registered as the shell does.
#include "liveserver.h"

#include "app/client/clientmodels.h"
#include "communicator/clientcontext.h"
#include "model/propertymanualcontrol.h"
#include "models/actionblueprintlistmodel.h"
#include "models/actionsequencelistmodel.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

struct Site
{
    LiveServer server;
    JsonBackendCommunicator communicator;
    std::unique_ptr<ClientModels> models;
    std::unique_ptr<ClientContext::Scope> context;
    // The context with the engine of the test file that runs, which the models' callbacks need.
    std::unique_ptr<ClientContext::Scope> engineContext;
};

Site *site = nullptr;

} // namespace

bool tarvikQmlTestStart()
{
    // The catalogue and blueprint topics are published per locale; the editor speaks Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The site's traffic would drown the test log.
    QLoggingCategory::setFilterRules(QStringLiteral("zmqAComm.debug=false"));
    site = new Site;
    if (!site->server.loadArchive(QStringLiteral(TARVIK_DEMO_PRESET_FILE))
        || !site->server.start()) {
        std::fprintf(stderr, "The demonstration site did not start\n");
        return false;
    }
    site->models = std::make_unique<ClientModels>(&site->communicator);
    ClientModels &models = *site->models;
    site->context = std::make_unique<ClientContext::Scope>(ClientContext::Objects{
            &site->communicator, nullptr, nullptr, &models.devices, &models.actions,
            &models.zones, &models.shopParts, &models.buttons});
    if (!site->server.connectAs(site->communicator, QStringLiteral("admin"),
                                QStringLiteral("rpjda")))
        return false;
    const bool loaded = QTest::qWaitFor(
            [&models] {
                return models.actions.rowCount() > 0 && !models.actions.availableNodes().empty()
                        && models.zones.rowCount() > 0 && models.devices.rowCount() > 0;
            },
            LiveServer::WaitMs);
    if (!loaded) {
        std::fprintf(stderr, "The blueprints, the node catalogue or the site did not arrive\n");
        return false;
    }
    qmlRegisterType<ActionBlueprintListModel>("ActionBlueprintListModel", 1, 0,
                                              "ActionBlueprintListModel");
    qmlRegisterUncreatableMetaObject(Model::PropertyManualControl::staticMetaObject,
                                     "PropertyControl", 1, 0, "PropertyControl",
                                     QStringLiteral("Only for PropertyManualControl::Type enums"));
    ActionSequenceListModel::registerQmlType();
    return true;
}

void tarvikQmlTestEngine(QQmlEngine *engine)
{
    site->models->publish(engine->rootContext());
    site->engineContext.reset();
    ClientContext::Objects objects = ClientContext::objects();
    objects.qmlEngine = engine;
    site->engineContext = std::make_unique<ClientContext::Scope>(objects);
}

void tarvikQmlTestFinish()
{
    if (site)
        site->engineContext.reset();
    delete site;
    site = nullptr;
}
