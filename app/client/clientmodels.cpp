/*
 * Builds the client's models around one communicator, wires those that depend on each other and
 * hands them to QML by name. Dependencies are passed as pointers to sibling members, so a model
 * has to be declared after the ones it points to; C++ constructs members in declaration order,
 * whatever the order of the initializer list. The constructor also settles ownership, so it has
 * run before publish can expose anything.
 */
#include "app/client/clientmodels.h"

#include <QQmlContext>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

ClientModels::ClientModels(AbstractBackendCommunicator *communicator)
    : shopController(communicator)
    , schedules(communicator)
    , users(communicator)
    , deviceTypes(communicator)
    , hostDeviceTypes(communicator)
    , hostDevices(communicator)
    , devices(communicator, &hostDevices)
    , deviceFaults(communicator, &devices)
    , shopParts(communicator, &users)
    , zones(communicator, &devices, &users, &colorTheme)
    , buttons(communicator, &users)
    , imageItems(communicator, &users)
    , actions(communicator)
    , indicators(communicator, &users)
    , radioDevices(communicator)
    , view3DItems(communicator, &users)
    , view3DCameraPoints(communicator, &users)
    , powerOnStatistics(communicator, &devices)
    , deviceStatistics(communicator, &devices)
{
    // QML reads them through context properties and singletons; the shell owns them.
    for (QObject *object : std::initializer_list<QObject *>{
                 &colorTheme, &shopController, &schedules, &users, users.usersController(),
                 &deviceTypes, &hostDeviceTypes, &hostDevices, &devices, &deviceFaults,
                 &shopParts, &zones, &buttons, &imageItems, &actions, &indicators,
                 &radioDevices, &view3DItems, &view3DCameraPoints, &powerOnStatistics,
                 &deviceStatistics})
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
}

// The strings are the names QML code uses, and some differ from the member, such as
// hostDevicesTypesListModel for hostDeviceTypes. A renamed one still compiles here and fails only
// when QML looks it up. The context stores plain pointers, so this object must outlive its use by
// QML. colorTheme and deviceStatistics get no property here.
void ClientModels::publish(QQmlContext *context)
{
    context->setContextProperty(u"shopController"_s, &shopController);
    context->setContextProperty(u"actionsListModel"_s, &actions);
    context->setContextProperty(u"schedulesListModel"_s, &schedules);
    context->setContextProperty(u"zonesListModel"_s, &zones);
    context->setContextProperty(u"buttonsListModel"_s, &buttons);
    context->setContextProperty(u"shopPartsListModel"_s, &shopParts);
    context->setContextProperty(u"imageItemsListModel"_s, &imageItems);
    context->setContextProperty(u"usersListModel"_s, &users);
    // Taken from the users model, not a member of this class, so it needs an entry of its own here
    // and in the ownership list.
    context->setContextProperty(u"usersController"_s, users.usersController());
    context->setContextProperty(u"hostDevicesListModel"_s, &hostDevices);
    context->setContextProperty(u"devicesListModel"_s, &devices);
    context->setContextProperty(u"deviceTypesListModel"_s, &deviceTypes);
    context->setContextProperty(u"hostDevicesTypesListModel"_s, &hostDeviceTypes);
    context->setContextProperty(u"indicatorsListModel"_s, &indicators);
    context->setContextProperty(u"radioDevicesListModel"_s, &radioDevices);
    context->setContextProperty(u"view3DItemsListModel"_s, &view3DItems);
    context->setContextProperty(u"view3DCameraPointsListModel"_s, &view3DCameraPoints);
    context->setContextProperty(u"deviceFaultsProvider"_s, &deviceFaults);
    context->setContextProperty(u"powerOnStatisticsListModel"_s, &powerOnStatistics);
}
