// The setup of the sidebar's QML suite: the demonstration site with its plan parts, zones,
// buttons and indicators loaded, and the communicator as the QML singleton "Backend".
#include "qmlsuitesite.h"
#include "qmlhelpers/pixelsampler.h"

#include <QQmlEngine>

namespace {

QmlSuiteSite *site = nullptr;

} // namespace

bool tarvikQmlTestStart()
{
    site = new QmlSuiteSite;
    if (!site->start(
                [](ClientModels &models) {
                    return models.shopParts.rowCount() == 2 && models.zones.rowCount() > 0
                           && models.buttons.rowCount() > 0 && models.indicators.rowCount() > 0;
                },
                "The site's plan parts, zones, buttons or indicators did not arrive"))
        return false;
    qmlRegisterSingletonInstance<AbstractBackendCommunicator>("Backend", 1, 0, "Backend",
                                                              &site->communicator);
    // The zone presentation dialog, which the zones list holds, shows a zone tile and reads
    // the list through what the shell registers.
    qmlRegisterSingletonInstance<ZonesListModel>("ZonesListModel", 1, 0, "ZonesListModel",
                                                 &site->models->zones);
    qmlRegisterType<PixelInspector>("PixelInspector", 1, 0, "PixelInspector");
    return true;
}

void tarvikQmlTestEngine(QQmlEngine *engine)
{
    // With its engine: the dialogs close on the answers of their saves, which come through it.
    site->publishTo(engine, true);
}

void tarvikQmlTestFinish()
{
    delete site;
    site = nullptr;
}
