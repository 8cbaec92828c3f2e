// A communicator for the transport's tests: the request operations have empty bodies, `auth`
// and `ping` send plain uncompressed JSON messages, an accepted "auth" reply connects the
// subscription socket and sets the status Connected (as the real login does), and the
// protected steps are open to the test. Writes can be made to block or fail.
#pragma once

#include "communicator/abstractbackendcommunicator.h"

#include <QJsonDocument>
#include <QVariantMap>

#include <functional>

// Test double that keeps the base class's sockets, queueing and reconnection running, while a test
// scripts what happens at a few overridden points. A connect or reconnect in the base calls
// auth(), whose message goes through sendJson() and sendMessage() to writeRequest(), where the
// fault switches are read before anything reaches the socket. An accepted login then opens the
// subscription with the list from subscriptionTopics(), and publications arrive in
// onSubscriptionMessage(). The public fields are both inputs and records: set topics before the
// login and the write switches before the send they should affect.
class TestCommunicator final : public AbstractBackendCommunicator
{
public:
    using AbstractBackendCommunicator::AbstractBackendCommunicator;
    // Disconnects while this class's members and overrides still exist. Once the base destructor
    // runs they are gone, and a virtual call made there would no longer reach this class.
    ~TestCommunicator() override { disconnectFromServer(); }

    using AbstractBackendCommunicator::connectSubscriber;
    using AbstractBackendCommunicator::expireRequests;
    using AbstractBackendCommunicator::hasRequestSocket;
    using AbstractBackendCommunicator::hasSubscriber;
    using AbstractBackendCommunicator::nextExpiryPassMs;
    using AbstractBackendCommunicator::onMonitorEvent;
    using AbstractBackendCommunicator::pendingRequestCount;
    using AbstractBackendCommunicator::pingTick;
    using AbstractBackendCommunicator::reconnectPass;
    using AbstractBackendCommunicator::reconnectWaitMs;
    using AbstractBackendCommunicator::requestCounter;
    using AbstractBackendCommunicator::sendMessage;
    using AbstractBackendCommunicator::setStatus;
    using AbstractBackendCommunicator::subscribedTopics;
    using AbstractBackendCommunicator::subscribeTopics;

    // A plain JSON request for `resource`, uncompressed.
    std::shared_ptr<BackendReplyHandler> sendJson(const QByteArray &resource,
                                                  const QVariantMap &body, int timeoutMs = 300000)
    {
        // The base appends the request counter to the resource, so "auth" as the first request of
        // a connection goes out as "auth:1", and a following "zones" as "zones:2". With the
        // compression flag left unset the flag byte is 0x02, which lets tests compare the body as
        // plain text.
        MessageHeader header(MessageHeader::Json, resource);
        // An empty map becomes "{}", so the body frame is not empty. The default time-out of
        // 300000 ms is five minutes on the communicator's clock; under a manual clock such a
        // request stays open until it is answered, discarded or the test moves the time.
        return sendMessage(header, QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact),
                           timeoutMs);
    }

    void auth(const QString &login, const QString &password) override
    {
        // Counted before the send, so a login whose write fails is included, as are the logins
        // made by reconnect passes.
        ++authCalls;
        const auto handler = sendJson("auth", {{"login", login}, {"password", password}});
        handler->addJsonCallback([this](const QByteArray &body) {
            // Anything but a JSON object with a true "accepted" leaves the status as it was:
            // malformed text parses to an empty map, and a reply of "{}" has no such key, which
            // reads as false. The subscription socket is tried after acceptance, and if that fails
            // the status is not raised either.
            if (QJsonDocument::fromJson(body).toVariant().toMap().value("accepted").toBool()
                && connectSubscriber()) {
                setStatus(Connected);
            }
        });
    }

    void ping() override
    {
        // Counts the calls, not the messages: with a request still open the count rises and
        // nothing is sent.
        ++pingCalls;
        if (pendingRequestCount() == 0)
            sendJson("ping", {});
    }

    // Read from the field at each call, so a change to topics matters to the next subscription
    // made from it, not to one already in place.
    QStringList subscriptionTopics() const override { return topics; }
    // The ports of the real communicator.
    quint16 requestPort() const override { return 23140; }
    quint16 subscriberPort() const override { return 23141; }

    // Every write is counted; `blockedWrites` of them first report a full queue, and with
    // `failWrites` every write reports an error. `duringWrite` runs inside the write, with
    // the request mutex held.
    zmqqt::SendResult writeRequest(const QByteArrayList &frames) override
    {
        // Each retry of a blocked send passes here again, so one message can count many times:
        // with blockedWrites at 100 the 101st write goes through and writes is 101.
        ++writes;
        // Runs before the outcome is chosen, so it also runs for writes that then fail or block.
        // As the request mutex is held, code called from here must not wait for that mutex.
        if (duringWrite)
            duringWrite();
        zmqqt::SendResult result;
        // Tested before blockedWrites, so with both set the write fails and the blocked count is
        // not used up.
        if (failWrites) {
            result.status = zmqqt::Status::Error;
            result.errorNumber = EHOSTUNREACH;
            result.errorText = QStringLiteral("Host unreachable");
            return result;
        }
        // The base retries after this status, up to a limit: with 101 blocked writes it gives up
        // after the 101st, and the count has reached 0 by then.
        if (blockedWrites > 0) {
            --blockedWrites;
            result.status = zmqqt::Status::WouldBlock;
            return result;
        }
        return AbstractBackendCommunicator::writeRequest(frames);
    }

    // Does not call the base handler, so a publication is kept as received, with a compressed body
    // still compressed.
    void onSubscriptionMessage(const QByteArrayList &frames) override
    {
        // Stored before the hook runs, so onPublished can look at the message that triggered it.
        // The hook may also start a new connection, which retires the socket that delivered the
        // message.
        published.append(frames);
        if (onPublished)
            onPublished();
    }

    int authCalls = 0;
    int pingCalls = 0;
    int writes = 0;
    int blockedWrites = 0;
    // Stays in force until the test clears it, unlike blockedWrites, which counts itself down.
    bool failWrites = false;
    // Empty means no hook. One that captures a test's locals has to be cleared before they go out
    // of scope, since a later login or ping would run it too.
    std::function<void()> duringWrite;
    std::function<void()> onPublished;
    QStringList topics;
    QList<QByteArrayList> published;

    // The request operations this transport's tests do not use.
    void addZones(const std::vector<Model::Zone> &, UidListCallback) override { }
    // These bodies drop their callbacks without running them and send nothing, so the request
    // counter and the pending table stay unchanged; a test waiting for such a callback would run
    // into its time-out.
    void changeZones(const std::vector<Model::Zone> &, ErrorsCallback) override { }
    void removeZones(const std::vector<Model::Zone> &) override { }
    void setZoneImage(const Model::Zone &, const Model::ImageItem::Image &, UidListCallback,
                      ErrorsCallback) override { }
    void getZoneImage(const QByteArray &) override { }
    void addDays(const std::vector<Model::ScheduleDay> &, UidListCallback) override { }
    void changeDays(const std::vector<Model::ScheduleDay> &, ErrorsCallback) override { }
    void removeDays(const std::vector<Model::ScheduleDay> &, CompletionCallback) override { }
    void addButtons(const std::vector<Model::Button> &, UidListCallback) override { }
    void changeButtons(const std::vector<Model::Button> &, ErrorsCallback) override { }
    void removeButtons(const std::vector<Model::Button> &) override { }
    void changeButtonStates(const std::vector<Model::ButtonState> &) override { }
    void addShopParts(const std::vector<Model::ShopPart> &, UidListCallback) override { }
    void changeShopParts(const std::vector<Model::ShopPart> &, ErrorsCallback) override { }
    void removeShopParts(const std::vector<Model::ShopPart> &) override { }
    void addDevices(const std::vector<Model::DeviceDescriptor> &, UidListCallback, ErrorsCallback) override { }
    void changeDevices(const std::vector<Model::DeviceDescriptor> &, ErrorsCallback) override { }
    void removeDevices(const std::vector<Model::DeviceDescriptor> &) override { }
    void callDeviceFunction(const std::vector<Model::DeviceFunctionCall> &) override { }
    void addRouterDevices(const std::vector<Model::DeviceDescriptor> &, UidListCallback, ErrorsCallback) override { }
    void changeRouterDevices(const std::vector<Model::DeviceDescriptor> &, ErrorsCallback) override { }
    void removeRouterDevices(const std::vector<Model::DeviceDescriptor> &) override { }
    void callRouterDeviceFunction(const std::vector<Model::DeviceFunctionCall> &) override { }
    void runOneshotBlueprint(const std::vector<std::vector<Model::ActionBlueprintInstance>> &) override { }
    void addUsers(const std::vector<Model::UserInfo> &, CompletionCallback, ErrorsCallback) override { }
    void removeUsers(const std::vector<Model::UserInfo> &, CompletionCallback) override { }
    void changeUsers(const std::vector<Model::UserInfo> &, ErrorsCallback) override { }
    void changeUsersRoles(const std::vector<Model::UserInfo> &, CompletionCallback) override { }
    void getUserList(UserListCallback) override { }
    void getStatistics(const QDateTime &, const QDateTime &, const std::vector<std::pair<QUuid, QString>> &,
                       Model::Statistics::Resolution, const QUuid &) override { }
    void getLog(const QDateTime &, const QDateTime &, const QUuid &) override { }
    void getFaultsHistory(const QDateTime &, const QDateTime &, const std::vector<QUuid> &,
                          const QUuid &) override { }
    void getStatisticsInfo(StatisticsInfoCallback) override { }
    void setSystemTime(const Model::TimeInfo &, CompletionCallback, CompletionCallback) override { }
    void getSystemTime() override { }
    void addImageItem(const Model::ImageItem &, UidListCallback) override { }
    void changeImageItems(const std::vector<Model::ImageItem> &, ErrorsCallback) override { }
    void removeImageItems(const std::vector<Model::ImageItem> &, CompletionCallback) override { }
    void getImage(const QUuid &) override { }
    void addIndicators(const std::vector<Model::Indicator> &, UidListCallback) override { }
    void changeIndicators(const std::vector<Model::Indicator> &, ErrorsCallback) override { }
    void removeIndicators(const std::vector<Model::Indicator> &) override { }
    void addBlueprints(const std::vector<Model::ActionBlueprint> &, UidListCallback) override { }
    void addBlueprintsWithDependencies(const std::vector<Model::BlueprintWithDependencies> &,
                                       UidListCallback) override { }
    void changeBlueprints(const std::vector<Model::ActionBlueprint> &, ErrorsCallback) override { }
    void removeBlueprints(const std::vector<Model::ActionBlueprint> &, ErrorsCallback) override { }
    void getBackup(BackupCallback) override { }
    // Neither of the two callbacks is run, so a caller sees no outcome at all.
    void restoreBackup(const QByteArray &, CompletionCallback, CompletionCallback) override { }
    void factoryReset() override { }
    void reservedOperation() override { }
    void setSettings(const Model::Settings &, ErrorsCallback) override { }
    void getRadioStatus() override { }
    void getAvailableComPorts() override { }
    // The view does not own its bytes; nothing is kept here, so they need not outlive the call.
    void addView3DBundle(QByteArrayView, const QUuid &, UidListCallback) override { }
    void changeView3DItem(const Model::View3DItem &, ErrorsCallback) override { }
    void removeView3DItems(const std::vector<Model::View3DItem> &, CompletionCallback) override { }
    void getView3DModel(const QByteArray &) override { }
    void getView3DImage(const QByteArray &) override { }
    void setPowerOnStatistics(const std::vector<Model::DevicePowerOnInfo> &,
                              ErrorsCallback) override
    { }
    void getModbusMapping(ModbusMappingCallback, CompletionCallback) override { }
    void setModbusMapping(const Model::ModbusMapping &, CompletionCallback, CompletionCallback) override { }
    void getBacnetMapping(const QUuid &, CompletionCallback) override { }
    void setBacnetMapping(const Model::BacnetMapping &, CompletionCallback, CompletionCallback) override { }
    void addView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &, UidListCallback) override { }
    void changeView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &,
                                  ErrorsCallback) override { }
    void removeView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &,
                                  CompletionCallback) override { }
    void setActiveActionProperties(const std::vector<Model::ActiveAction> &, CompletionCallback) override { }
};
