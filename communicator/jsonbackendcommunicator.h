// The communicator over the server's JSON API: every operation becomes a JSON:API request
// document (indented JSON, zlib-compressed) or, for binary uploads, a key/value message;
// every JSON reply passes one error check before its request's callbacks run; the login
// reply checks the server's version and connects the updates; published updates are
// decoded per topic into the receive signals. Lives in the GUI thread; the two large replies
// (statistics, faults history) are decoded on a pool of its own, which it waits for when
// destroyed.
#pragma once

#include "communicator/abstractbackendcommunicator.h"
#include "model/jsonapirequest.h"
#include "model/jsonapiresponse.h"
#include "model/keyvaluemessage.h"

#include <QHash>
#include <QMap>
#include <QThreadPool>
#include <QVersionNumber>

#include <functional>

class JsonBackendCommunicator : public AbstractBackendCommunicator
{
    Q_OBJECT

public:
    // Time-outs of the requests, in milliseconds.
    static constexpr int DefaultTimeoutMs = 300000;
    static constexpr int UploadTimeoutMs = 25000;
    static constexpr int ZoneImageTimeoutMs = 20000;
    static constexpr int ImageTimeoutMs = 30000;
    static constexpr int StatisticsTimeoutMs = 900000;
    // A zone image, image, 3D model or texture request that times out is sent again at most
    // this often; after that it ends as an abort does.
    static constexpr int DownloadRetries = 2;

    // `ignoreCompat` accepts every server from 0.0.0 on; a server naming no version is
    // refused either way.
    explicit JsonBackendCommunicator(QObject *parent = nullptr, bool ignoreCompat = false,
                                     const Clock &clock = Clock::system());
    ~JsonBackendCommunicator() override;

    // "5.8.0": the client version every request carries.
    static const QVersionNumber &clientVersion();

    quint16 requestPort() const override;
    quint16 subscriberPort() const override;
    // The 26 topics, the locale-dependent ones with "/" and the default locale's name.
    QStringList subscriptionTopics() const override;

    // Whether a server of `version` may be used by this client.
    bool isCompatible(const QVersionNumber &version) const;
    // The uids of a change report: "added", "changed", "deleted" of every "response" entity.
    static std::vector<QUuid> changedUids(const JsonAPI::Response &response);

    void addZones(const std::vector<Model::Zone> &zones, UidListCallback callback = {}) override;
    void changeZones(const std::vector<Model::Zone> &zones,
                     ErrorsCallback callback = {}) override;
    void removeZones(const std::vector<Model::Zone> &zones) override;
    void setZoneImage(const Model::Zone &zone, const Model::ImageItem::Image &image,
                      UidListCallback callback = {}, ErrorsCallback answer = {}) override;
    void getZoneImage(const QByteArray &hash) override;
    void addDays(const std::vector<Model::ScheduleDay> &days, UidListCallback callback = {}) override;
    void changeDays(const std::vector<Model::ScheduleDay> &days,
                    ErrorsCallback callback = {}) override;
    void removeDays(const std::vector<Model::ScheduleDay> &days,
                    CompletionCallback callback = {}) override;
    void addButtons(const std::vector<Model::Button> &buttons, UidListCallback callback = {}) override;
    void changeButtons(const std::vector<Model::Button> &buttons,
                       ErrorsCallback callback = {}) override;
    void removeButtons(const std::vector<Model::Button> &buttons) override;
    void changeButtonStates(const std::vector<Model::ButtonState> &states) override;
    void addShopParts(const std::vector<Model::ShopPart> &parts,
                      UidListCallback callback = {}) override;
    void changeShopParts(const std::vector<Model::ShopPart> &parts,
                         ErrorsCallback callback = {}) override;
    void removeShopParts(const std::vector<Model::ShopPart> &parts) override;
    void addDevices(const std::vector<Model::DeviceDescriptor> &devices,
                    UidListCallback callback = {}, ErrorsCallback answer = {}) override;
    void changeDevices(const std::vector<Model::DeviceDescriptor> &devices,
                       ErrorsCallback callback = {}) override;
    void removeDevices(const std::vector<Model::DeviceDescriptor> &devices) override;
    void callDeviceFunction(const std::vector<Model::DeviceFunctionCall> &calls) override;
    void addRouterDevices(const std::vector<Model::DeviceDescriptor> &devices,
                          UidListCallback callback = {}, ErrorsCallback answer = {}) override;
    void changeRouterDevices(const std::vector<Model::DeviceDescriptor> &devices,
                             ErrorsCallback callback = {}) override;
    void removeRouterDevices(const std::vector<Model::DeviceDescriptor> &devices) override;
    void callRouterDeviceFunction(const std::vector<Model::DeviceFunctionCall> &calls) override;
    void runOneshotBlueprint(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &instances) override;
    void addUsers(const std::vector<Model::UserInfo> &users, CompletionCallback callback = {},
                  ErrorsCallback answer = {}) override;
    void removeUsers(const std::vector<Model::UserInfo> &users,
                     CompletionCallback callback = {}) override;
    void changeUsers(const std::vector<Model::UserInfo> &users,
                     ErrorsCallback callback = {}) override;
    void changeUsersRoles(const std::vector<Model::UserInfo> &users,
                          CompletionCallback callback = {}) override;
    void getUserList(UserListCallback callback) override;
    void ping() override;
    void getStatistics(const QDateTime &from, const QDateTime &to,
                       const std::vector<std::pair<QUuid, QString>> &entities,
                       Model::Statistics::Resolution resolution, const QUuid &requestId) override;
    void getLog(const QDateTime &from, const QDateTime &to, const QUuid &requestId) override;
    void getFaultsHistory(const QDateTime &from, const QDateTime &to,
                          const std::vector<QUuid> &uids, const QUuid &requestId) override;
    void getStatisticsInfo(StatisticsInfoCallback callback) override;
    void setSystemTime(const Model::TimeInfo &time, CompletionCallback callback = {},
                       CompletionCallback refused = {}) override;
    void getSystemTime() override;
    void addImageItem(const Model::ImageItem &item, UidListCallback callback = {}) override;
    void changeImageItems(const std::vector<Model::ImageItem> &items,
                          ErrorsCallback callback = {}) override;
    void removeImageItems(const std::vector<Model::ImageItem> &items,
                          CompletionCallback callback = {}) override;
    void getImage(const QUuid &uid) override;
    void addIndicators(const std::vector<Model::Indicator> &indicators,
                       UidListCallback callback = {}) override;
    void changeIndicators(const std::vector<Model::Indicator> &indicators,
                          ErrorsCallback callback = {}) override;
    void removeIndicators(const std::vector<Model::Indicator> &indicators) override;
    void addBlueprints(const std::vector<Model::ActionBlueprint> &blueprints,
                       UidListCallback callback = {}) override;
    void addBlueprintsWithDependencies(
            const std::vector<Model::BlueprintWithDependencies> &blueprints,
            UidListCallback callback = {}) override;
    void changeBlueprints(const std::vector<Model::ActionBlueprint> &blueprints,
                          ErrorsCallback callback = {}) override;
    void removeBlueprints(const std::vector<Model::ActionBlueprint> &blueprints,
                          ErrorsCallback callback = {}) override;
    void getBackup(BackupCallback callback) override;
    void restoreBackup(const QByteArray &archive, CompletionCallback callback = {},
                       CompletionCallback unanswered = {}) override;
    void getRestoreState(RestoreStateCallback callback) override;
    void factoryReset() override;
    void reservedOperation() override;
    void setSettings(const Model::Settings &settings, ErrorsCallback callback = {}) override;
    void getRadioStatus() override;
    void getAvailableComPorts() override;
    void addView3DBundle(QByteArrayView archive, const QUuid &partUid,
                         UidListCallback callback = {}) override;
    void changeView3DItem(const Model::View3DItem &item, ErrorsCallback callback = {}) override;
    void removeView3DItems(const std::vector<Model::View3DItem> &items,
                           CompletionCallback callback = {}) override;
    void getView3DModel(const QByteArray &hash) override;
    void getView3DImage(const QByteArray &hash) override;
    void setPowerOnStatistics(const std::vector<Model::DevicePowerOnInfo> &items,
                              ErrorsCallback callback = {}) override;
    void getModbusMapping(ModbusMappingCallback callback, CompletionCallback unread = {}) override;
    void setModbusMapping(const Model::ModbusMapping &mapping, CompletionCallback callback = {},
                          CompletionCallback refused = {}) override;
    void getBacnetMapping(const QUuid &requestId, CompletionCallback unread = {}) override;
    void setBacnetMapping(const Model::BacnetMapping &mapping, CompletionCallback callback = {},
                          CompletionCallback refused = {}) override;
    void addView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &points,
                               UidListCallback callback = {}) override;
    void changeView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &points,
                                  ErrorsCallback callback = {}) override;
    void removeView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &points,
                                  CompletionCallback callback = {}) override;
    void setActiveActionProperties(const std::vector<Model::ActiveAction> &actions,
                                   CompletionCallback callback = {}) override;
    void auth(const QString &login, const QString &password) override;

protected:
    // Encodes and sends one JSON request; the handler to add callbacks to.
    std::shared_ptr<BackendReplyHandler> sendRequest(const JsonAPI::Request &request,
                                                     int timeoutMs, Session session = AnySession);
    // Sends one key/value message (its first pair names the topic), never compressed.
    std::shared_ptr<BackendReplyHandler> sendKeyValue(const KeyValueMessage &message,
                                                      int timeoutMs, Session session = AnySession);

    // The central check: every JSON reply's errors are reported once, before its callbacks;
    // those of a reply read on the pool once it is read.
    void handleErrorReply(const ParsedMessage &message) override;
    // Reports the errors of a reply or publication and acts on "auth_needed" (a new
    // connection once the current message is handled) and "auth_error" (a disconnect).
    void checkReplyErrors(const JsonAPI::Response &response);
    void onAuthReply(const QByteArray &body);
    // Ends the current connection once the message being handled is done (a new connection
    // replaces the socket that delivered it); a connection whose login went out since then
    // is left alone.
    void disconnectLater();

    void onSubscriptionMessage(const QByteArrayList &frames) override;
    void handleTopicMessage(const QByteArray &topic, const JsonAPI::Response &response);

private:
    // Counts the logins sent, one a connection, so that what one connection left queued
    // ends no later one.
    quint64 m_loginSerial = 0;

    using TopicHandler = std::function<void(JsonBackendCommunicator *, const JsonAPI::Response &)>;

    void fillTopicHandlers();
    template<typename T>
    void addListTopic(const QByteArray &key, T (*reader)(const JsonAPI::Entity &),
                      void (AbstractBackendCommunicator::*signal)(const std::vector<T> &));
    void addDeviceTopic(const QByteArray &key,
                        void (AbstractBackendCommunicator::*signal)(
                                const std::vector<Model::DeviceDescriptor> &));

    // A record-list request with the caller's records in order.
    template<typename T>
    std::shared_ptr<BackendReplyHandler> sendRecords(JsonAPI::Request::Method method,
                                                     const QString &resource,
                                                     const std::vector<T> &records,
                                                     QVariant (*writer)(const T &),
                                                     Session session = AnySession);
    template<typename T>
    std::shared_ptr<BackendReplyHandler>
    sendVersionedRecords(JsonAPI::Request::Method method, const QString &resource,
                         const std::vector<T> &records,
                         QVariant (*writer)(const T &, const QVersionNumber &),
                         Session session = AnySession);
    // The session a change needs: a connected one where the caller waits for its answer.
    template<typename Callback>
    static Session sessionFor(const Callback &answer);
    // Reads the handler's JSON reply on the decoding pool: `read` gets its body there, tells
    // the outcome and returns the response it read, whose errors are then checked on this
    // thread as every reply's are.
    using PoolRead = std::function<JsonAPI::Response(const QByteArray &body)>;
    void readOnPool(BackendReplyHandler &handler, PoolRead read);
    static void addUidCallback(BackendReplyHandler &handler, UidListCallback callback);
    static void addCompletionOnSuccess(BackendReplyHandler &handler, CompletionCallback callback);
    // Logs a request that changes the server and that no change operation of the list sends.
    static void warnOfAnUnlistedChange(JsonAPI::Request::Method method, const QString &resource,
                                       bool keyValue);
    // The handler of a change that no caller hears the end of but in its success (a
    // removal, an addition, a command): a reply's errors reach the central report as every
    // reply's do, and so does the change that went unanswered, never sent, cut off with its
    // connection or past its time-out. Returns the handler.
    BackendReplyHandler &unheard(BackendReplyHandler &handler);
    // `callback` hears the reply's errors, none when the server did all; a request that was
    // never sent hears "not_sent", one whose connection was lost "connection_lost", one that
    // went unanswered otherwise "no_reply".
    // Without a callback the change is `unheard`.
    void addErrorsCallback(BackendReplyHandler &handler, ErrorsCallback callback);
    // `callback` once the server did what was asked; `refused` for a reply with errors or
    // none in time, as addErrorsCallback tells them.
    void addCompletion(BackendReplyHandler &handler, CompletionCallback callback,
                              CompletionCallback refused);

    // The downloads with their remaining retries after a time-out.
    void requestZoneImage(const QByteArray &hash, int retriesLeft);
    void requestImage(const QUuid &uid, int retriesLeft);
    void requestView3DModel(const QByteArray &hash, int retriesLeft);
    void requestView3DImage(const QByteArray &hash, int retriesLeft);
    void emitClientError(const QString &code, const QString &text);

    QMap<QVersionNumber, bool> m_serverCompatibility;
    QHash<QByteArray, TopicHandler> m_topicHandlers;
    QThreadPool m_decodingPool;
    bool m_useCompression = true;
    // Sessions in a row that the server refused ("auth_needed") after their login; a reply
    // that is no error ends the row.
    int m_refusedSessions = 0;
    // Set as the communicator goes: the requests it drops then are no operator's.
    bool m_ending = false;
};
