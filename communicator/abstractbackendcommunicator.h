// The client's connection to one server: a DEALER socket for requests and their replies, a
// SUB socket for published updates, the connection status QML shows, the table of requests
// that wait for a reply with their expiry, and the keep-alive tick. It declares one virtual
// operation per API resource and method and one signal per kind of arriving data; a
// subclass encodes the requests and decodes replies and publications. Owns the client's
// data cache. Lives in the thread that creates it (the GUI thread) with its sockets, timers
// and callbacks.
#pragma once

#include "communicator/backenddatacache.h"
#include "communicator/backendreplyhandler.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/bacnetmapping.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/jsonapirequest.h"
#include "model/logentry.h"
#include "model/messageheader.h"
#include "model/modbusmapping.h"
#include "model/nodedescription.h"
#include "model/radiostatus.h"
#include "model/result.h"
#include "model/scheduleday.h"
#include "model/settings.h"
#include "model/shop.h"
#include "model/shoppart.h"
#include "model/statistics.h"
#include "model/statisticsinfo.h"
#include "model/timeinfo.h"
#include "model/userinfo.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/view3ditem.h"
#include "model/zone.h"
#include "storage/clock.h"
#include "zmqqt/result.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QVersionNumber>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zmqqt {
class Context;
class Monitor;
class Socket;
}

class AbstractBackendCommunicator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString userGroup READ userGroup NOTIFY userGroupChanged)
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
    Q_PROPERTY(int versionMajor READ versionMajor NOTIFY serverVersionChanged)
    Q_PROPERTY(int versionMinor READ versionMinor NOTIFY serverVersionChanged)
    Q_PROPERTY(int versionPatch READ versionPatch NOTIFY serverVersionChanged)
    Q_PROPERTY(QString login READ getCurrentLogin NOTIFY userCredentialsChanged)
    Q_PROPERTY(QString password READ getCurrentPassword NOTIFY userCredentialsChanged)
    // Where the connection knocks: the server's host and request port ("[v6]:port" for IPv6),
    // the port named even where the address leaves it to the default; empty when the address
    // gives no endpoint.
    Q_PROPERTY(QString endpointAddress READ endpointAddress NOTIFY endpointAddressChanged)

public:
    enum Status {
        Disconnected = 0,
        Connecting = 1,
        Connected = 2,
    };
    Q_ENUM(Status)

    // Every request operation that changes what the server stores or does, by the name of its
    // function below: the one list of them. The communicator checks each request it sends
    // against it (`isChangeRequest`), and the tests of the answers an editor hears walk it, so
    // that an operation added later gets a row of its own.
    enum class ChangeOperation {
        AddZones,
        ChangeZones,
        RemoveZones,
        SetZoneImage,
        AddDays,
        ChangeDays,
        RemoveDays,
        AddButtons,
        ChangeButtons,
        RemoveButtons,
        ChangeButtonStates,
        AddShopParts,
        ChangeShopParts,
        RemoveShopParts,
        AddDevices,
        ChangeDevices,
        RemoveDevices,
        CallDeviceFunction,
        AddRouterDevices,
        ChangeRouterDevices,
        RemoveRouterDevices,
        CallRouterDeviceFunction,
        RunOneshotBlueprint,
        AddUsers,
        RemoveUsers,
        ChangeUsers,
        ChangeUsersRoles,
        SetSystemTime,
        AddImageItem,
        ChangeImageItems,
        RemoveImageItems,
        AddIndicators,
        ChangeIndicators,
        RemoveIndicators,
        AddBlueprints,
        AddBlueprintsWithDependencies,
        ChangeBlueprints,
        RemoveBlueprints,
        RestoreBackup,
        FactoryReset,
        SetSettings,
        AddView3DBundle,
        ChangeView3DItem,
        RemoveView3DItems,
        SetPowerOnStatistics,
        SetModbusMapping,
        SetBacnetMapping,
        AddView3DCameraPoints,
        ChangeView3DCameraPoints,
        RemoveView3DCameraPoints,
        SetActiveActionProperties,
    };
    Q_ENUM(ChangeOperation)

    // The request an operation sends: its method and resource, or (`keyValue`) the topic of the
    // key-value message of an upload.
    struct ChangeRequest
    {
        JsonAPI::Request::Method method = JsonAPI::Request::Invalid;
        QString resource;
        bool keyValue = false;
    };
    static ChangeRequest changeRequest(ChangeOperation operation);
    // Whether a request of that method to that resource (the topic of a key-value message,
    // with `keyValue`) is one that an operation of the list sends. A read, the login and the
    // keep-alive are none; any other request that is none is a change the list does not know,
    // which the communicator logs as it sends it.
    static bool isChangeRequest(JsonAPI::Request::Method method, const QString &resource,
                                bool keyValue);
    // Whether such a request changes nothing: a read, the login, the keep-alive.
    static bool isReadingRequest(JsonAPI::Request::Method method, const QString &resource,
                                 bool keyValue);

    // One received message, reply or publication, with its body already decompressed.
    struct ParsedMessage
    {
        static constexpr int Json = 0;
        static constexpr int KeyValue = 1;

        int kind = Json;
        QByteArray headerPayload; // a reply's echoed request id
        QByteArray body;
    };

    // Callbacks of the request operations; unset ones are not called.
    using UidListCallback = std::function<void(const std::vector<QUuid> &uids)>;
    using CompletionCallback = std::function<void()>;
    // The reply's errors, none when the server did what was asked; a request that got no
    // reply in time reports one error "no_reply".
    using ErrorsCallback = std::function<void(const std::vector<Model::Result::Error> &errors)>;
    // The error code an ErrorsCallback hears for a request that never went out.
    static constexpr char NotSentCode[] = "not_sent";
    using UserListCallback = std::function<void(const std::vector<Model::UserInfo> &users)>;
    using StatisticsInfoCallback = std::function<void(const Model::StatisticsInfo &info)>;
    using BackupCallback = std::function<void(const QString &fileName, const QByteArray &data)>;
    using ModbusMappingCallback = std::function<void(const Model::ModbusMapping &mapping)>;
    using RestoreStateCallback = std::function<void(bool available, const QString &reason)>;

    // Inbound caps: the largest frame either socket takes (libzmq drops a connection that
    // sends more) and the largest uncompressed size a compressed body may declare.
    static constexpr qint64 MaxFrameBytes = qint64(512) << 20;
    static constexpr qint64 MaxUncompressedBytes = qint64(512) << 20;
    // A send the socket's queue refuses is retried this often, this far apart (1 s in all).
    static constexpr int SendRetries = 100;
    static constexpr int SendRetryIntervalMs = 10;
    static constexpr int PingIntervalMs = 10000;
    // A lost or failed connection is tried again after this wait per failure in a row, at
    // most the longest; a login the server accepts ends the row.
    static constexpr int ReconnectStepMs = 300;
    static constexpr int LongestReconnectWaitMs = 15000;

    // Expiry reads `clock`, which must outlive the communicator.
    explicit AbstractBackendCommunicator(QObject *parent = nullptr,
                                         const Clock &clock = Clock::system());
    // Ends the connection, which discards the pending requests with `Aborted`. A subclass
    // whose discard callbacks call its own operations ends the connection in its own
    // destructor, while those operations still exist.
    ~AbstractBackendCommunicator() override;

    BackendDataCache &cache() { return m_cache; }
    const BackendDataCache &cache() const { return m_cache; }

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    QString userGroup() const { return m_userGroup; }
    int status() const { return m_status; }
    QVersionNumber serverVersion() const { return m_serverVersion; }
    int versionMajor() const { return m_serverVersion.segmentAt(0); }
    int versionMinor() const { return m_serverVersion.segmentAt(1); }
    int versionPatch() const { return m_serverVersion.segmentAt(2); }

    // Starts a new connection: aborts the pending requests, replaces the sockets, connects
    // the request socket and calls `auth`. False when the address gives no endpoint. Ends a
    // reconnect's back-off, as `disconnectFromServer` does.
    Q_INVOKABLE bool init(const QString &address, const QString &login, const QString &password);
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void disconnectFromServer();
    QString endpointAddress() const;
    // How long the connection has waited for its server, in milliseconds on the clock's
    // monotonic count: since the status became Connecting, or since a connection to another
    // address began while it was; 0 while not Connecting.
    Q_INVOKABLE qint64 connectingMs() const;
    Q_INVOKABLE QString getCurrentLogin() const { return m_login; }
    Q_INVOKABLE QString getCurrentPassword() const { return m_password; }

    // Frames of a reply or publication: leading frames up to the first empty one, then the
    // header and the body. Nothing when incomplete, or when a compressed body declares an
    // uncompressed size over the cap (logged).
    static std::optional<ParsedMessage> parseMessage(const QByteArrayList &frames);

    // The request and update endpoints of an address: "host" uses `requestPort` and
    // `subscriberPort`, "host:P" uses P and P + 1. Nothing when the address gives no host or
    // no room for the update port.
    std::optional<std::pair<QString, QString>> endpoints(const QString &address) const;
    // The host an address names ("host", "host:P", "[v6]:P"), without brackets; empty when
    // it names none.
    static QString hostOf(const QString &address);
    // The wait before the next attempt after `failures` failed ones in a row.
    static int reconnectWaitFor(int failures);
    // The messages of a reply's errors in one line, for the operator.
    static QString errorsText(const std::vector<Model::Result::Error> &errors);
    // The clock the communicator's time-outs and waits read.
    const Clock &clock() const { return m_clock; }
    // How many times the requests of a connection were ended unanswered with it (a lost
    // connection, a new one, a disconnect): an answer that comes under a later count than its
    // request's came with its connection gone.
    quint64 connectionsEnded() const { return m_connectionsEnded; }

    // Ports used when the address names none.
    virtual quint16 requestPort() const;
    virtual quint16 subscriberPort() const;

    // The request operations, one per resource and method; results arrive through the
    // callbacks and the receive signals.
    virtual void addZones(const std::vector<Model::Zone> &zones, UidListCallback callback = {}) = 0;
    // The changes of zones, buttons, plan parts, devices, gateways and indicators: `callback`
    // gets the reply's errors (none when the server took every record); a request that was
    // never sent (no connection) reports one error NotSentCode at once, one whose connection
    // went before the answer "connection_lost", one unanswered otherwise "no_reply". A
    // reply's errors also go to the central report.
    virtual void changeZones(const std::vector<Model::Zone> &zones,
                             ErrorsCallback callback = {}) = 0;
    virtual void removeZones(const std::vector<Model::Zone> &zones) = 0;
    // `answer` as the callback of changeZones.
    virtual void setZoneImage(const Model::Zone &zone, const Model::ImageItem::Image &image,
                              UidListCallback callback = {}, ErrorsCallback answer = {}) = 0;
    virtual void getZoneImage(const QByteArray &hash) = 0;
    virtual void addDays(const std::vector<Model::ScheduleDay> &days,
                         UidListCallback callback = {}) = 0;
    // `callback` as for changeZones.
    virtual void changeDays(const std::vector<Model::ScheduleDay> &days,
                            ErrorsCallback callback = {}) = 0;
    virtual void removeDays(const std::vector<Model::ScheduleDay> &days,
                            CompletionCallback callback = {})
            = 0;
    virtual void addButtons(const std::vector<Model::Button> &buttons,
                            UidListCallback callback = {}) = 0;
    virtual void changeButtons(const std::vector<Model::Button> &buttons,
                               ErrorsCallback callback = {}) = 0;
    virtual void removeButtons(const std::vector<Model::Button> &buttons) = 0;
    virtual void changeButtonStates(const std::vector<Model::ButtonState> &states) = 0;
    virtual void addShopParts(const std::vector<Model::ShopPart> &parts,
                              UidListCallback callback = {}) = 0;
    virtual void changeShopParts(const std::vector<Model::ShopPart> &parts,
                                 ErrorsCallback callback = {}) = 0;
    virtual void removeShopParts(const std::vector<Model::ShopPart> &parts) = 0;
    // `answer` as the callback of changeZones.
    virtual void addDevices(const std::vector<Model::DeviceDescriptor> &devices,
                            UidListCallback callback = {}, ErrorsCallback answer = {}) = 0;
    virtual void changeDevices(const std::vector<Model::DeviceDescriptor> &devices,
                               ErrorsCallback callback = {}) = 0;
    virtual void removeDevices(const std::vector<Model::DeviceDescriptor> &devices) = 0;
    virtual void callDeviceFunction(const std::vector<Model::DeviceFunctionCall> &calls) = 0;
    virtual void addRouterDevices(const std::vector<Model::DeviceDescriptor> &devices,
                                  UidListCallback callback = {}, ErrorsCallback answer = {}) = 0;
    virtual void changeRouterDevices(const std::vector<Model::DeviceDescriptor> &devices,
                                     ErrorsCallback callback = {}) = 0;
    virtual void removeRouterDevices(const std::vector<Model::DeviceDescriptor> &devices) = 0;
    virtual void callRouterDeviceFunction(const std::vector<Model::DeviceFunctionCall> &calls) = 0;
    virtual void runOneshotBlueprint(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &instances) = 0;
    // `answer` as the callback of changeZones.
    virtual void addUsers(const std::vector<Model::UserInfo> &users,
                          CompletionCallback callback = {}, ErrorsCallback answer = {}) = 0;
    virtual void removeUsers(const std::vector<Model::UserInfo> &users,
                             CompletionCallback callback = {}) = 0;
    // `callback` as for changeZones.
    virtual void changeUsers(const std::vector<Model::UserInfo> &users,
                             ErrorsCallback callback = {}) = 0;
    virtual void changeUsersRoles(const std::vector<Model::UserInfo> &users,
                                  CompletionCallback callback = {}) = 0;
    virtual void getUserList(UserListCallback callback) = 0;
    // Keep-alive; sends only while no request waits for its reply.
    Q_INVOKABLE virtual void ping() = 0;
    virtual void getStatistics(const QDateTime &from, const QDateTime &to,
                               const std::vector<std::pair<QUuid, QString>> &entities,
                               Model::Statistics::Resolution resolution,
                               const QUuid &requestId) = 0;
    virtual void getLog(const QDateTime &from, const QDateTime &to, const QUuid &requestId) = 0;
    virtual void getFaultsHistory(const QDateTime &from, const QDateTime &to,
                                  const std::vector<QUuid> &uids, const QUuid &requestId) = 0;
    // `callback` hears the figures, or an info whose `failure` says why none came.
    virtual void getStatisticsInfo(StatisticsInfoCallback callback) = 0;
    virtual void setSystemTime(const Model::TimeInfo &time, CompletionCallback callback = {},
                               CompletionCallback refused = {})
            = 0;
    virtual void getSystemTime() = 0;
    virtual void addImageItem(const Model::ImageItem &item, UidListCallback callback = {}) = 0;
    // `callback` as for changeZones.
    virtual void changeImageItems(const std::vector<Model::ImageItem> &items,
                                  ErrorsCallback callback = {}) = 0;
    virtual void removeImageItems(const std::vector<Model::ImageItem> &items,
                                  CompletionCallback callback = {}) = 0;
    virtual void getImage(const QUuid &uid) = 0;
    virtual void addIndicators(const std::vector<Model::Indicator> &indicators,
                               UidListCallback callback = {}) = 0;
    virtual void changeIndicators(const std::vector<Model::Indicator> &indicators,
                                  ErrorsCallback callback = {}) = 0;
    virtual void removeIndicators(const std::vector<Model::Indicator> &indicators) = 0;
    virtual void addBlueprints(const std::vector<Model::ActionBlueprint> &blueprints,
                               UidListCallback callback = {}) = 0;
    virtual void addBlueprintsWithDependencies(
            const std::vector<Model::BlueprintWithDependencies> &blueprints,
            UidListCallback callback = {}) = 0;
    virtual void changeBlueprints(const std::vector<Model::ActionBlueprint> &blueprints,
                                  ErrorsCallback callback = {}) = 0;
    virtual void removeBlueprints(const std::vector<Model::ActionBlueprint> &blueprints,
                                  ErrorsCallback callback = {}) = 0;
    virtual void getBackup(BackupCallback callback) = 0;
    // `callback` once the server has taken the archive; `unanswered` when the archive went
    // out and no answer came, in time or before the connection went: the server may be
    // restoring it all the same. A refusal, or an archive never sent, calls neither.
    virtual void restoreBackup(const QByteArray &archive, CompletionCallback callback = {},
                               CompletionCallback unanswered = {})
            = 0;
    // Whether the server can restore a backup here and, when not, why (for the operator).
    // A server too old to tell is not asked, and `callback` is not called then, nor for a
    // request that fails.
    virtual void getRestoreState(RestoreStateCallback callback) { Q_UNUSED(callback); }
    virtual void factoryReset() = 0;
    virtual void reservedOperation() = 0;
    // `callback` as for changeZones.
    virtual void setSettings(const Model::Settings &settings, ErrorsCallback callback = {}) = 0;
    virtual void getRadioStatus() = 0;
    virtual void getAvailableComPorts() = 0;
    virtual void addView3DBundle(QByteArrayView archive, const QUuid &partUid,
                                 UidListCallback callback = {}) = 0;
    // `callback` as for changeZones.
    virtual void changeView3DItem(const Model::View3DItem &item,
                                  ErrorsCallback callback = {}) = 0;
    virtual void removeView3DItems(const std::vector<Model::View3DItem> &items,
                                   CompletionCallback callback = {}) = 0;
    virtual void getView3DModel(const QByteArray &hash) = 0;
    virtual void getView3DImage(const QByteArray &hash) = 0;
    // `callback` as for changeZones.
    virtual void setPowerOnStatistics(const std::vector<Model::DevicePowerOnInfo> &items,
                                      ErrorsCallback callback = {})
            = 0;
    // `callback` gets the one map the server holds; `unread` is called instead when the read
    // brings none (refused, no map in the reply, no reply in time or none at all).
    virtual void getModbusMapping(ModbusMappingCallback callback, CompletionCallback unread = {})
            = 0;
    virtual void setModbusMapping(const Model::ModbusMapping &mapping,
                                  CompletionCallback callback = {},
                                  CompletionCallback refused = {})
            = 0;
    // The reading comes as bacnetMappingReceived with `requestId`; `unread`, when given, is
    // called instead when no mapping came (an error, a lost connection, no answer).
    virtual void getBacnetMapping(const QUuid &requestId, CompletionCallback unread = {}) = 0;
    virtual void setBacnetMapping(const Model::BacnetMapping &mapping,
                                  CompletionCallback callback = {},
                                  CompletionCallback refused = {})
            = 0;
    virtual void addView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &points,
                                       UidListCallback callback = {}) = 0;
    // `callback` as for changeZones.
    virtual void changeView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &points,
                                          ErrorsCallback callback = {}) = 0;
    virtual void removeView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &points,
                                          CompletionCallback callback = {}) = 0;
    virtual void setActiveActionProperties(const std::vector<Model::ActiveAction> &actions,
                                           CompletionCallback callback = {}) = 0;
    virtual void auth(const QString &login, const QString &password) = 0;

    // Topics the subscription socket follows; none here.
    virtual QStringList subscriptionTopics() const;

signals:
    void addressChanged(const QString &addres);
    void endpointAddressChanged();
    void errorOccured(const QString &error);
    void authRequired();
    void userGroupChanged(const QString &group);
    void statusChanged(AbstractBackendCommunicator::Status status);
    void shopReceived(const Model::Shop &shop);
    void settingsReceived(const Model::Settings &settings);
    void buttonStateListReceived(const std::vector<Model::ButtonState> &buttonStates);
    void backendMessageReceived(const QString &msg);
    void backendUserListReceived(const std::vector<Model::UserInfo> &users);
    void devicesStatesReceived(const std::vector<Model::DeviceState> &states);
    void devicesTypesReceived(const std::vector<Model::DeviceTypeInfo> &types);
    void devicesModesReceived(const std::vector<Model::DeviceMode> &modes);
    void timeReceived(const QDateTime &time);
    void errorsReceived(const std::vector<Model::Result::Error> &errors);
    void systemTimeReceived(const Model::TimeInfo &time);
    void statisticsReceived(const Model::Statistics &statistics, const QUuid &requestId);
    void imageReceived(const QUuid &uid, const Model::ImageItem::Image &image);
    void zoneImageReceived(const QByteArray &hash, const Model::ImageItem::Image &image);
    void logReceived(const std::vector<Model::LogEntry> &log, const QUuid &requestId);
    // The journal request `requestId` brought no journal (refused, unreadable, unanswered or
    // never sent); `reason` says why, for the operator.
    void logFailed(const QUuid &requestId, const QString &reason);
    void faultsReceived(const QMap<QUuid, Model::Fault> &faults);
    void faultsHistoryReceived(const QMap<QUuid, std::vector<Model::Fault>> &faults,
                               const QUuid &requestId);
    // The history asked under `requestId` will not come: refused, unreadable, timed out or
    // never sent; `reason` is for the operator.
    void faultsHistoryFailed(const QUuid &requestId, const QString &reason);
    void faultCodesReceived(const QHash<int, QString> &faultCodes);
    void actionNodesReceived(const std::vector<Model::NodeDescription> &nodes);
    void shopPartsReceived(const std::vector<Model::ShopPart> &parts);
    void zonesReceived(const std::vector<Model::Zone> &zones);
    void buttonsReceived(const std::vector<Model::Button> &buttons);
    void indicatorsReceived(const std::vector<Model::Indicator> &indicators);
    void indicatorStatesReceived(const std::vector<Model::IndicatorState> &states);
    void devicesReceived(const std::vector<Model::DeviceDescriptor> &devices);
    void blueprintsReceived(const std::vector<Model::ActionBlueprint> &blueprints);
    void schedulesReceived(const std::vector<Model::ScheduleDay> &schedules);
    void imageItemsReceived(const std::vector<Model::ImageItem> &items);
    void view3DBundleReceived(const Model::View3DBundle &bundle);
    void radioStatusReceived(const std::vector<Model::RadioStatus> &status);
    void powerOnStatisticsReceived(const std::vector<Model::DevicePowerOnInfo> &items);
    void view3DCameraPointsReceived(const std::vector<Model::View3DCameraPoint> &items);
    void view3DModelReceived(const QByteArray &hash, const Model::View3DModel &model);
    void view3DImageReceived(const QByteArray &hash, const Model::View3DImage &image);
    void routerDevicesReceived(const std::vector<Model::DeviceDescriptor> &devices);
    void routerDevicesTypesReceived(const std::vector<Model::DeviceTypeInfo> &types);
    void routerDevicesStatesReceived(const std::vector<Model::DeviceState> &states);
    void activeActionsReceived(const std::vector<Model::ActiveAction> &actions);
    void zoneStatesReceived(const std::vector<Model::ZoneState> &states);
    void serverVersionChanged();
    void availableComPortsReceived(const QStringList &ports);
    void userCredentialsChanged();
    // The server refused the credentials of this connection's login ("auth_error"); the
    // connection ends.
    void loginRefused(const QString &login);
    void bacnetMappingReceived(const QUuid &requestId, const Model::BacnetMapping &mapping);

protected:
    // Receives the subscription socket's messages.
    virtual void onSubscriptionMessage(const QByteArrayList &frames) = 0;
    // Receives the request socket's messages: completes the pending handler of the reply.
    virtual void onReplyMessage(const QByteArrayList &frames);
    // Receives the subscription monitor's events; a disconnect queues `reconnect`.
    virtual void onMonitorEvent(quint16 event, quint32 value, const QByteArray &address);
    // Receives the request socket's monitor events. A server that goes away while the login
    // waits for its reply took the login with it (a restarting server, say): a disconnect
    // then queues `reconnect`, which logs in again once a server listens there. Once logged
    // in, the subscription's monitor watches the connection.
    void onRequestMonitorEvent(quint16 event, quint32 value, const QByteArray &address);
    // Sees every parsed reply before its handler, but a JSON one that its callbacks read off
    // this thread (BackendReplyHandler::readsOffThread); does nothing here.
    virtual void handleErrorReply(const ParsedMessage &message);
    // Logs every error list the communicator emits.
    virtual void logErrors(const std::vector<Model::Result::Error> &errors);

    // Puts the frames of one request on the wire; called only while a request socket
    // exists, with `requestMutex` held. The one step a test communicator replaces.
    virtual zmqqt::SendResult writeRequest(const QByteArrayList &frames);

    Q_INVOKABLE bool reinit();
    // Whether a request may go out while the client is not Connected: the login and what the
    // login's answer sends before it tells the status may, a change of the server's records
    // may not, for it would wait unanswered behind a login that may never be answered.
    enum Session { AnySession, ConnectedSession };
    // Sends one request and registers its handler; the header's payload gains ":" and the
    // request counter, the request id. A request that cannot go out (no socket, or no
    // connection for a request of `ConnectedSession`) gets an unregistered handler that is
    // discarded with `Aborted` on the next turn of the event loop (or by an abort before it),
    // once the caller has added its callbacks: every request ends in its reply or its discard.
    std::shared_ptr<BackendReplyHandler> sendMessage(MessageHeader &header, const QByteArray &body,
                                                     int timeoutMs, Session session = AnySession);
    // Sets up the subscription socket with its monitor and topics; false when it cannot.
    bool connectSubscriber();
    void subscribeTopics(const QStringList &topics);
    void setStatus(int status);
    void setUserGroup(const QString &group);
    void setServerVersion(const QVersionNumber &version);

    // One pass over the pending table: starts the clock of new handlers, discards expired
    // ones with `Timeout`, and arms the next pass.
    void expireRequests();
    // The wait the last expiry pass armed before the next one, in milliseconds.
    int nextExpiryPassMs() const { return m_expiryTimer.interval(); }
    // The keep-alive tick: calls `ping` unless a send holds `requestMutex`.
    void pingTick();
    qsizetype pendingRequestCount() const { return m_pendingRequests.size(); }
    bool hasRequestSocket() const { return m_requestSocket != nullptr; }
    bool hasSubscriber() const { return m_subscriberSocket != nullptr; }
    QStringList subscribedTopics() const { return m_subscribedTopics; }
    quint64 requestCounter() const { return m_requestCounter; }
    // After a lost connection, or a server that closed it before answering the login: ends
    // the connection and starts the next one after the back-off. A wait already running is
    // left alone, so that nothing postpones the next attempt.
    void scheduleReconnect();
    // As `scheduleReconnect`, continuing a row of `failuresInRow` failures that an accepted
    // login did not end: sessions the server refused right after their login.
    void scheduleReconnectInRow(int failuresInRow);
    // The back-off's pass, which its timer runs: connects again once the clock has reached
    // the end of the wait.
    void reconnectPass();
    // The wait of the back-off that runs now, in milliseconds; -1 when none does.
    int reconnectWaitMs() const { return m_reconnectDueMs ? m_reconnectWaitMs : -1; }

private:
    // Discards every request waiting for its answer with `reason` (those not sent with
    // `Aborted`).
    void abortRequests(BackendReplyHandler::DiscardReason reason = BackendReplyHandler::Aborted);
    // Keeps the handler of a request that did not go out until `releaseUnsent`; with
    // `requestMutex` held.
    std::shared_ptr<BackendReplyHandler> unsentRequest(int timeoutMs, quint64 counter);
    void releaseUnsent();
    void stopReconnect();
    bool connectRequestSocket();
    void closeRequestSocket();
    void closeSubscriber();
    // Returns the handler it replaced, for the caller to release once unlocked.
    std::shared_ptr<BackendReplyHandler>
    registerRequest(const std::shared_ptr<BackendReplyHandler> &handler);
    std::shared_ptr<BackendReplyHandler> takePendingRequest(const QByteArray &id);
    // Closes a socket at once and deletes it later: it may be the one whose message is
    // being handled.
    void retireSocket(zmqqt::Socket *&socket);

    BackendDataCache m_cache;
    const Clock &m_clock;
    QString m_address = QStringLiteral("127.0.0.1");
    QString m_login;
    QString m_password;
    std::unique_ptr<zmqqt::Context> m_requestContext;
    zmqqt::Socket *m_requestSocket = nullptr; // child of this communicator
    std::unique_ptr<zmqqt::Monitor> m_requestMonitor;
    std::unique_ptr<zmqqt::Monitor> m_subscriberMonitor;
    std::unique_ptr<zmqqt::Context> m_subscriberContext;
    zmqqt::Socket *m_subscriberSocket = nullptr; // child of this communicator
    QStringList m_subscribedTopics;
    QHash<QByteArray, std::shared_ptr<BackendReplyHandler>> m_pendingRequests;
    // Requests that did not go out, to be discarded; under `requestMutex`.
    std::vector<std::shared_ptr<BackendReplyHandler>> m_unsentRequests;
    QTimer m_expiryTimer;
    // Held by a send from before the socket check to the end of its registration, and by
    // an abort while it empties the table; not recursive.
    QMutex m_requestMutex;
    QTimer m_pingTimer;
    // Wall-clock wake-ups of the back-off; the end of the wait is the clock's.
    QTimer m_reconnectTimer;
    // On the clock's monotonic count; none while no reconnect waits.
    std::optional<qint64> m_reconnectDueMs;
    int m_reconnectWaitMs = 0;
    int m_reconnectFailures = 0;
    std::atomic<bool> m_aborting = false;
    QString m_userGroup;
    int m_status = Disconnected;
    // When the wait for the server began, on the clock's monotonic count; none while not
    // Connecting.
    std::optional<qint64> m_connectingSinceMs;
    QVersionNumber m_serverVersion;
    quint64 m_requestCounter = 0;
    quint64 m_connectionsEnded = 0;
};
