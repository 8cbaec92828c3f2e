// The setup of the blueprint editor's QML suite: the demonstration site with its blueprints,
// node catalogue, zones and devices loaded; the node and action sequence model types
// registered as the shell does.
#include "qmlsuitesite.h"

#include "model/propertymanualcontrol.h"
#include "models/actionblueprintlistmodel.h"
#include "models/actionsequencelistmodel.h"

#include <QLocale>
#include <QQmlEngine>

namespace {

QmlSuiteSite *site = nullptr;

} // namespace

bool tarvikQmlTestStart()
{
    // The catalogue and blueprint topics are published per locale; the editor speaks Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    site = new QmlSuiteSite;
    if (!site->start(
                [](ClientModels &models) {
                    return models.actions.rowCount() > 0 && !models.actions.availableNodes().empty()
                           && models.zones.rowCount() > 0 && models.devices.rowCount() > 0;
                },
                "The blueprints, the node catalogue or the site did not arrive"))
        return false;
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
    site->publishTo(engine, true);
}

void tarvikQmlTestFinish()
{
    delete site;
    site = nullptr;
}
