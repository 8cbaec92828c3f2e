// What the shell shows QML: the search paths, the value types that cross queued signals and
// variants, the singletons, the enumeration holders and the context properties.
#include "app/client/frontendmanager.h"

#include "app/client/clientnetworkcontroller.h"
#include "app/client/clienttimecontroller.h"
#include "app/client/displaypoweroffcontroller.h"
#include "app/client/frontendsettings.h"
#include "app/client/languagecontroller.h"
#include "communicator/clientcontext.h"
#include "communicator/connectionstorageaccessor.h"
#include "model/action.h"
#include "model/actionblueprint.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/indicator.h"
#include "model/logentry.h"
#include "model/nodedescription.h"
#include "model/propertymanualcontrol.h"
#include "model/radiodutycycle.h"
#include "model/radiostatus.h"
#include "model/radiotype.h"
#include "model/result.h"
#include "model/scheduleday.h"
#include "model/shoppart.h"
#include "model/statistics.h"
#include "model/timeinfo.h"
#include "model/userinfo.h"
#include "model/zone.h"
#include "models/actionblueprintlistmodel.h"
#include "models/actionsequencebuilder.h"
#include "models/actionsequencelistmodel.h"
#include "models/bacnetmappinglistmodel.h"
#include "models/modbusmappinglistmodel.h"
#include "models/qqmlsortfilterproxymodel.h"
#include "models/radiostatusprovider.h"
#include "models/schedulepointslistmodel.h"
#include "models/schedulepointwrapper.h"
#include "models/statistics/chartlinemodel.h"
#include "models/statistics/csvstatisticstable.h"
#include "models/statistics/devicesstatisticsexporter.h"
#include "models/statistics/errorslistmodel.h"
#include "models/statistics/metershourlylistmodel.h"
#include "models/statistics/statisticschartshelper.h"
#include "models/statistics/statisticsinfoprovider.h"
#include "models/statistics/statisticsprovider.h"
#include "models/statistics/systemlogprovider.h"
#include "models/uidfilterproxymodel.h"
#include "models/view3dhelper.h"
#include "models/zonepropertycontrolslistmodel.h"
#include "qml/Fluid/Core/fluidcore.h"
#include "qmlhelpers/applicationjsconsole.h"
#include "qmlhelpers/datetools.h"
#include "qmlhelpers/modeltolistadapter.h"
#include "qmlhelpers/pixelsampler.h"
#include "qmlhelpers/qmlstringset.h"
#include "qmlhelpers/quaternionhelper.h"
#include "system/processes.h"

#include <QJSValue>
#include <QQmlContext>
#include <QQmlExtensionPlugin>
#include <QtQml>

#ifdef TARVIK_STATIC_QML_PLUGINS
// A static plugin that nothing refers to is left out of the program by the linker; each line makes
// such a reference. The names are those of the plugin classes and must match them exactly. In a
// build without the macro none of these is linked in this way, and the engine looks for plugins in
// the paths that `registerQmlTypes` sets.
Q_IMPORT_QML_PLUGIN(VuraroduRozovedoPlugin)
Q_IMPORT_QML_PLUGIN(TilesPlugin)
Q_IMPORT_QML_PLUGIN(controlsPlugin)
Q_IMPORT_QML_PLUGIN(blueprintsPlugin)
Q_IMPORT_QML_PLUGIN(screensPlugin)
Q_IMPORT_QML_PLUGIN(scriptsPlugin)
Q_IMPORT_QML_PLUGIN(mainViewPlugin)
Q_IMPORT_QML_PLUGIN(chartsPlugin)
Q_IMPORT_QML_PLUGIN(controls_shopSidebarPlugin)
Q_IMPORT_QML_PLUGIN(controls_controls3dPlugin)
Q_IMPORT_QML_PLUGIN(controls_actionInstanceEditorPlugin)
#endif

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Registers each type under the name by which signal signatures and lookups by name spell it, so
// the text must agree with the type, namespace included. A vector and its element are separate
// types to Qt: registering one does not register the other, which is why a type that travels both
// alone and in a list, such as `Model::ActionBlueprint`, has two lines.
void registerValueTypes()
{
    qRegisterMetaType<Model::ActionWrapper>("Model::ActionWrapper");
    qRegisterMetaType<std::vector<Model::ScheduleDayPoint>>("std::vector<Model::ScheduleDayPoint>");
    qRegisterMetaType<std::vector<Model::UserInfo>>("std::vector<Model::UserInfo>");
    qRegisterMetaType<std::vector<Model::Result::Error>>("std::vector<Model::Result::Error>");
    qRegisterMetaType<std::vector<Model::LogEntry>>("std::vector<Model::LogEntry>");
    qRegisterMetaType<Model::TimeInfo>("Model::TimeInfo");
    // An alias for a list of `QJSValue`; the registration makes the alias known under its own name
    // too.
    qRegisterMetaType<QJSValueList>("QJSValueList");
    qRegisterMetaType<std::vector<Model::Statistics::Item>>("std::vector<Model::Statistics::Item>");
    qRegisterMetaType<Model::Statistics>("Model::Statistics");
    // The pointer is what is registered: a queued signal or a variant carries the address, not a
    // copy of the request, and does not keep the request alive.
    qRegisterMetaType<StatisticsProvider::Request *>("StatisticsProvider::Request*");
    qRegisterMetaType<Model::ActionBlueprint>("Model::ActionBlueprint");
    qRegisterMetaType<std::vector<Model::ActionBlueprint>>("std::vector<Model::ActionBlueprint>");
    qRegisterMetaType<std::vector<Model::NodeDescription>>("std::vector<Model::NodeDescription>");
    qRegisterMetaType<std::vector<Model::ShopPart>>("std::vector<Model::ShopPart>");
    qRegisterMetaType<std::vector<Model::Zone>>("std::vector<Model::Zone>");
    qRegisterMetaType<std::vector<Model::Button>>("std::vector<Model::Button>");
    qRegisterMetaType<std::vector<Model::Indicator>>("std::vector<Model::Indicator>");
    qRegisterMetaType<std::vector<Model::IndicatorState>>("std::vector<Model::IndicatorState>");
    qRegisterMetaType<std::vector<Model::DeviceDescriptor>>("std::vector<Model::DeviceDescriptor>");
    qRegisterMetaType<std::vector<Model::ScheduleDay>>("std::vector<Model::ScheduleDay>");
    qRegisterMetaType<std::vector<Model::ButtonState>>("std::vector<Model::ButtonState>");
    qRegisterMetaType<std::vector<Model::DeviceState>>("std::vector<Model::DeviceState>");
    qRegisterMetaType<std::vector<Model::DeviceTypeInfo>>("std::vector<Model::DeviceTypeInfo>");
    qRegisterMetaType<std::vector<Model::DeviceMode>>("std::vector<Model::DeviceMode>");
    qRegisterMetaType<std::vector<Model::RadioStatus>>("std::vector<Model::RadioStatus>");
}

// A member of the shell, owned by the native side whatever the script engine thinks.
template<typename T>
T *shellMember(T *member)
{
    // An engine takes over the object that a singleton's factory returns unless it is marked as
    // owned by C++. Without this mark it would delete a member of the shell, which the shell then
    // destroys again. It has to be set before the factory returns.
    QJSEngine::setObjectOwnership(member, QJSEngine::CppOwnership);
    return member;
}

// The host programs the shell's options named, which outlive the shell; null: this
// machine's.
std::shared_ptr<CommandRunner> shellCommands()
{
    // Needs a registered shell. The callers are singleton factories, which run when QML first uses
    // their type, and by then `start` has stored the shell.
    CommandRunner *commands = FrontendManager::instance()->commandRunner();
    return commands ? Processes::borrowed(*commands) : nullptr;
}

// A factory runs when an engine first uses its singleton, and once for each engine, not here. None
// captures anything: the registration lasts as long as the process and may serve a later shell, so
// each factory that needs the shell asks `instance` when it runs. Objects that belong to the shell
// go through `shellMember`; the others are made with `new` and die with the engine. The module and
// type names are what the QML documents import, so changing one breaks them.
void registerSingletons()
{
    // Relies on `models()` not being null, which holds for a registered shell because `start`
    // builds the models before it stores the pointer.
    qmlRegisterSingletonType<ColorTheme>("colors", 1, 0, "Colors",
                                         [](QQmlEngine *, QJSEngine *) -> QObject * {
                                             return shellMember(
                                                     &FrontendManager::instance()->models()->colorTheme);
                                         });
    qmlRegisterSingletonType<DeviceStatisticsProviderModel>(
            "DeviceStatisticsProviderModel", 1, 0, "DeviceStatisticsProviderModel",
            [](QQmlEngine *, QJSEngine *) -> QObject * {
                return shellMember(&FrontendManager::instance()->models()->deviceStatistics);
            });
    qmlRegisterSingletonType<ZonesListModel>(
            "ZonesListModel", 1, 0, "ZonesListModel", [](QQmlEngine *, QJSEngine *) -> QObject * {
                return shellMember(&FrontendManager::instance()->models()->zones);
            });
    // A new object for each engine. It may keep the communicator's pointer: the shell declares its
    // engine after the communicator, so the engine and what it owns are destroyed first.
    qmlRegisterSingletonType<RadioStatusProvider>(
            "RadioStatusProvider", 1, 0, "RadioStatusProvider",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new RadioStatusProvider(FrontendManager::instance()->communicator(), engine);
            });
    // The same object that `setContextProperties` publishes as "backendCommunicator"; the
    // registration under the abstract type also gives QML its enumerations, such as the connection
    // status.
    qmlRegisterSingletonType<AbstractBackendCommunicator>(
            "Backend", 1, 0, "Backend", [](QQmlEngine *, QJSEngine *) -> QObject * {
                return shellMember(FrontendManager::instance()->communicator());
            });
    // A different object from the short-lived one in `chooseLocale`, but on the same folder, so it
    // works on the stored choice that the start-up read. In demonstration mode that folder is a
    // temporary one.
    qmlRegisterSingletonType<LanguageController>(
            "LanguageController", 1, 0, "LanguageController",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new LanguageController(FrontendManager::instance()->frontendFolder(),
                                              engine);
            });
    // The three switches are constants of the shell, so it makes no difference how late QML first
    // asks for the settings. The folder is final by then too, because the demonstration set-up
    // runs before the window loads.
    qmlRegisterSingletonType<FrontendSettings>(
            "FrontendSettings", 1, 0, "FrontendSettings",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                const FrontendManager *shell = FrontendManager::instance();
                return new FrontendSettings(nullptr, shell->frontendFolder(),
                                            shell->kioskModeEnabled(),
                                            shell->virtualKeyboardEnabled(), shell->fullscreen(),
                                            engine);
            });
    // A null runner from `shellCommands` means this machine's programs, here and in the two
    // controllers below that take one.
    qmlRegisterSingletonType<ClientNetworkController>(
            "ClientNetworkController", 1, 0, "ClientNetworkController",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new ClientNetworkController(engine, shellCommands());
            });
    qmlRegisterSingletonType<ClientTimeController>(
            "ClientTimeController", 1, 0, "ClientTimeController",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new ClientTimeController(engine, shellCommands());
            });
    // `systemRoot()` gives a reference into the shell. That member is declared ahead of the engine
    // and so outlasts the controller, which goes with the engine.
    qmlRegisterSingletonType<DisplayPoweroffController>(
            "DisplayPoweroffController", 1, 0, "DisplayPoweroffController",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                const FrontendManager *shell = FrontendManager::instance();
                return new DisplayPoweroffController(shell->kioskModeEnabled(), engine,
                                                     shell->systemRoot(), shellCommands());
            });
    // The first use in QML is what creates the connection, and with it the request to this
    // computer's service; a client whose screens do not touch this name sends none.
    qmlRegisterSingletonType<ConfiguratorConnection>(
            "LocalhostConfigurator", 1, 0, "LocalhostConfigurator",
            [](QQmlEngine *, QJSEngine *) -> QObject * {
                return shellMember(FrontendManager::instance()->localhostConfigurator());
            });
    // The same C++ type as above under a second name, with an object of its own. Creating it also
    // hands it the host and login that the communicator holds at that moment.
    qmlRegisterSingletonType<ConfiguratorConnection>(
            "RemoteConfigurator", 1, 0, "RemoteConfigurator",
            [](QQmlEngine *, QJSEngine *) -> QObject * {
                return shellMember(FrontendManager::instance()->remoteConfigurator());
            });
    // QML reaches only the invokable methods, the properties and the signals. The blocking
    // `start`, `stop` and `loadFromFileNow` are not invokable, so a screen cannot freeze the GUI
    // thread with them; it uses `startInBackground` and `stopInBackground`.
    qmlRegisterSingletonType<EmbeddedBackendServer>(
            "EmbeddedBackendServer", 1, 0, "EmbeddedBackendServer",
            [](QQmlEngine *, QJSEngine *) -> QObject * {
                return shellMember(FrontendManager::instance()->embeddedServers());
            });
    // Registered here rather than from a static initialiser of the models library: the
    // linker drops an object file of a static library that nothing references.
    qmlRegisterSingletonType<View3DHelper>("View3DHelper", 1, 0, "View3DHelper",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * {
                                               // Needs no parent: the engine owns what a factory
                                               // returns without the C++ ownership mark, and
                                               // deletes it.
                                               return new View3DHelper;
                                           });
    // The model is connected when it is first used, so errors the communicator signalled before
    // that do not reach it by this path. Without a communicator in the context the model is still
    // made, just not connected. The connection ends by itself when either object is destroyed.
    qmlRegisterSingletonType<ErrorsListModel>(
            "Errors", 1, 0, "Errors", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                auto *errors = new ErrorsListModel(engine);
                if (AbstractBackendCommunicator *communicator = ClientContext::communicator()) {
                    QObject::connect(communicator, &AbstractBackendCommunicator::errorsReceived,
                                     errors, &ErrorsListModel::onErrorsReceived);
                }
                return errors;
            });
    qmlRegisterSingletonType<StatisticsInfoProvider>(
            "StatisticsInfoProvider", 1, 0, "StatisticsInfoProvider",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new StatisticsInfoProvider(engine);
            });
    qmlRegisterSingletonType<ModbusMappingListModel>(
            "ModbusMappingListModel", 1, 0, "ModbusMappingListModel",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new ModbusMappingListModel(FrontendManager::instance()->communicator(),
                                                  engine);
            });
    // Shares the module "Frontend" with the enumeration holders "Bacnet" and "BacnetUnits", so one
    // import brings all three. The two factory arguments are the same engine, seen once as its
    // base class, so the parent is the engine here as well. With no shell registered the singleton
    // is null.
    qmlRegisterSingletonType<BacnetMappingListModel>(
            "Frontend", 1, 0, "BacnetMappingListModel",
            [](QQmlEngine *, QJSEngine *scriptEngine) -> QObject * {
                FrontendManager *shell = FrontendManager::instance();
                return shell ? new BacnetMappingListModel(shell->communicator(), scriptEngine)
                             : nullptr;
            });
    // Receives what `messageHandler` forwards. Those signals are emitted in the shell's thread by
    // queued calls, so the console is reached in the GUI thread even for messages logged
    // elsewhere. Messages from before its first use are not repeated to it; they are on standard
    // output.
    qmlRegisterSingletonType<ApplicationJsConsole>(
            "ApplicationConsole", 1, 0, "ApplicationConsole",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                auto *console = new ApplicationJsConsole(engine);
                QObject::connect(FrontendManager::instance(), &FrontendManager::logMessage,
                                 console, &ApplicationJsConsole::onLogMessage);
                return console;
            });
    qmlRegisterSingletonType<DateTools>("DateTools", 1, 0, "DateTools",
                                        [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                                            return new DateTools(engine);
                                        });
    // QML knows this class as "Quat", though its module carries the class name.
    qmlRegisterSingletonType<QuaternionHelper>("QuaternionHelper", 1, 0, "Quat",
                                               [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                                                   return new QuaternionHelper(engine);
                                               });
}

// Types that QML documents create themselves, as many objects as they declare, unlike the
// singletons above. The objects belong to the documents that declare them, so they cannot be
// handed the shell's members through a factory.
void registerElements()
{
    // Version 0.1, where the registrations written out below use 1.0: a document has to import it
    // with that number.
    qmlRegisterType<UidFilterProxyModel>("UidFilterProxyModel", 0, 1, "UidFilterProxyModel");
    qmlRegisterType<ActionBlueprintListModel>("ActionBlueprintListModel", 1, 0,
                                              "ActionBlueprintListModel");
    // This class and the four after it keep their module name and version in their own code; a
    // change to those imports is made there.
    ActionSequenceBuilder::registerQmlTypes();
    ActionSequenceListModel::registerQmlType();
    SchedulePointWrapper::registerQmlType();
    SchedulePointsListModel::registerQmlType();
    ZonePropertyControlsListModel::registerQmlType();
    // Gives QML the enumerations of the class but no way to create one. The text is the error that
    // a document gets when it tries.
    qmlRegisterUncreatableType<RadioDevicesListModel>(
            "radio", 1, 0, "RadioDevicesListModel",
            u"Only enums, for other things use global object radioDevicesListModel"_s);
    qmlRegisterType<DevicesStatisticsExporter>("DevicesStatisticsExporter", 1, 0,
                                               "DevicesStatisticsExporter");
    qmlRegisterType<SystemLogProvider>("SystemLogProvider", 1, 0, "SystemLogProvider");
    qmlRegisterType<StatisticsProvider>("StatisticsProvider", 1, 0, "StatisticsProvider");
    qmlRegisterType<StatisticsChartsHelper>("StatisticsChartsHelper", 1, 0,
                                            "StatisticsChartsHelper");
    // Put in the helper's module, so that a chart which imports the helper has the line model too.
    qmlRegisterType<ChartLineModel>("StatisticsChartsHelper", 1, 0, "ChartLineModel");
    // The QML name says Array where the class says List; a search for one does not find the other.
    qmlRegisterType<ModelToListAdapter>("ModelToArrayAdapter", 1, 0, "ModelToArrayAdapter");
    qmlRegisterType<QmlStringSet>("StringSet", 1, 0, "StringSet");
    qmlRegisterType<PixelInspector>("PixelInspector", 1, 0, "PixelInspector");
    qmlRegisterType<CsvStatisticsTable>("CsvStatisticsTable", 1, 0, "CsvStatisticsTable");
    qmlRegisterType<MetersHourlyListModel>("MetersHourlyListModel", 1, 0,
                                           "MetersHourlyListModel");
    qmlRegisterType<ConnectionStorageAccessor>("ConnectionStorageAccessor", 1, 0,
                                               "ConnectionStorageAccessor");
}

// Registers meta-objects instead of classes, which also works for namespaces and value types that
// are no `QObject`. QML can read the enumerations by name, as in "Radio.Value", and gets the given
// text as an error if it tries to create an object.
void registerEnumerationHolders()
{
    // The module "radio" is filled from three places: this line, the next one and the
    // `RadioDevicesListModel` registration above.
    qmlRegisterUncreatableMetaObject(Radio::staticMetaObject, "radio", 1, 0, "Radio",
                                     u"Only for RadioType enums"_s);
    qmlRegisterUncreatableMetaObject(RadioDutyCycle::staticMetaObject, "radio", 1, 0, "DutyCycle",
                                     u"Only for RadioDutyCycle enums"_s);
    qmlRegisterUncreatableMetaObject(Model::Fault::staticMetaObject, "Faults", 1, 0, "Fault",
                                     u"Only for GeneralFault enums"_s);
    // In the module of `BacnetMappingListModel`, so a screen that edits mappings has the
    // enumerations with the same import.
    qmlRegisterUncreatableMetaObject(Model::BacnetMapping::staticMetaObject, "Frontend", 1, 0,
                                     "Bacnet", u"Only for BacnetMapping enums"_s);
    qmlRegisterUncreatableMetaObject(Model::BacnetEngineeringUnits::staticMetaObject, "Frontend",
                                     1, 0, "BacnetUnits", u"Only for engineering units"_s);
    qmlRegisterUncreatableMetaObject(Model::PropertyManualControl::staticMetaObject,
                                     "PropertyControl", 1, 0, "PropertyControl",
                                     u"Only for PropertyManualControl::Type enums"_s);
}

} // namespace

// Does two kinds of work. The search paths belong to an engine and are set again for each shell;
// the types belong to the process and are registered once. Both must be finished before
// `loadMainWindow`, whose documents import these modules.
void FrontendManager::registerQmlTypes()
{
    // The folder beside the program. It is the first one added below and each later one goes in
    // front of it, so of the six it is tried last. For a program in /work/build/app/client the two
    // commonqml entries are /work/build/commonqml and /work/commonqml, the second tried before the
    // first.
    const QString qmlFolder = m_appDirPath + u"/qml"_s;
    m_engine.addPluginPath(qmlFolder);
    // Each goes in front of the list: "qrc:/qml/" is tried first; "qrc:/qt/qml" holds the
    // library modules (Fluid, roboto_fonts).
    for (const QString &path : {qmlFolder, m_appDirPath + u"/../../commonqml"_s,
                                m_appDirPath + u"/../../../commonqml"_s, u"qrc:/qt/qml"_s,
                                u"qrc:/"_s, u"qrc:/qml/"_s})
        m_engine.addImportPath(path);
    // Outside the guarded block because it takes the engine: each shell brings a new one.
    fluid::registerTypes(&m_engine);

    // Types are registered with the process; a later shell in the same process (tests) reaches
    // them through `instance`.
    static std::once_flag registered;
    // The lambda captures nothing of this shell, since what it registers stays in use after the
    // shell is gone.
    std::call_once(registered, [] {
        registerValueTypes();
        registerSingletons();
        registerElements();
        registerEnumerationHolders();
        qqsfpm::registerQmlTypes();
    });
}

// Must run before the main window loads: bindings that meet a name not yet set fail with a
// reference error. The context does not own these objects. They are members of the shell or
// reached through one, and those members are declared ahead of the engine, so the documents are
// gone before the objects they name.
void FrontendManager::setContextProperties()
{
    QQmlContext *context = m_engine.rootContext();
    context->setContextProperty(u"settingsController"_s, &m_settingsModel);
    context->setContextProperty(u"versionController"_s, &m_versionController);
    context->setContextProperty(u"backendCommunicator"_s, m_communicator.get());
    context->setContextProperty(u"appSettings"_s, m_settingsModel.appSettings());
    context->setContextProperty(u"serverTimeController"_s, &m_serverTimeController);
    // Read here and not earlier, because the demonstration set-up puts a new list in place of the
    // one the constructor made.
    context->setContextProperty(u"connectionsListModel"_s, m_connections.get());
    context->setContextProperty(u"permissionsManager"_s, &m_permissions);
    // A constant: documents can test the name without finding it undefined, and take the false
    // branch.
    context->setContextProperty(u"tarvikRPi"_s, false);
    // The same object that `loadMainWindow` installs as the application's event filter, but only
    // after the load. The window can therefore register its time-outs through this name before any
    // event is counted.
    context->setContextProperty(u"idleController"_s, &m_idleController);
    // The list models put their own names into the context. `start` has built them by now; a shell
    // that never starts does not get here.
    m_models->publish(context);
}
