// The gateway that drives a DALI bus through a DALI-over-Ethernet interface unit: one TCP
// connection carrying one JSON object per line each way. It finds the ballasts on the bus,
// brings every configured lamp's ballast to its wanted group, fade and level limits, sends
// lamp levels (one group frame per zone where it can), polls lamp status and DALI-1 light
// sensors, and runs the unit's relay, clock, address setup and address test. Everything
// it sends waits in one queue; only the head is on the wire.
// Lives in the server instance's thread with its socket and timers; holds no lock.
#pragma once

#include "hardware/router_devices/dali/dalianswer.h"
#include "hardware/router_devices/dali/dalirouterrequest.h"
#include "hardware/router_devices/monotonicstamp.h"
#include "hardware/router_devices/routerdevicebase.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <deque>
#include <optional>
#include <vector>

class QTcpSocket;
class QTimer;

// Makes DaliRouterDevice (with its Status values) known to QML as "DaliRouterDevice" in
// "tarvik.backend" 1.0, where the gateway's component creates it; once per process.
void registerDaliRouterQmlType();

struct RoutedDaliLamp
{
    QSet<QUuid> devices;
    int address = 0;
    QUuid zoneUid;
    quint8 fadeSpeed = 7;
    quint8 minLevel = 0;
    quint8 maxLevel = 254;
    std::optional<quint8> sentLevel;
    quint8 targetLevel = 254;
    std::optional<quint8> reportedStatus;
    bool groupsConfirmed = false;
    bool fadeConfirmed = false;
    bool maxLevelConfirmed = false;
    bool minLevelConfirmed = false;
    bool noResponse = false;
    MonotonicStamp lastStatusTime;

    bool isInitialized() const
    {
        return groupsConfirmed && fadeConfirmed && maxLevelConfirmed && minLevelConfirmed;
    }
    void resetInitialization()
    {
        groupsConfirmed = fadeConfirmed = maxLevelConfirmed = minLevelConfirmed = false;
    }
};

struct RoutedDaliSensor
{
    QSet<QUuid> devices;
    int address = 0;
    int pollingInterval = 1000;
    MonotonicStamp lastPoll;
};

// The lamps of one zone; its position in the gateway's list is their DALI group.
struct DaliZoneGroup
{
    QUuid zoneUid;
    QSet<int> addresses;
};

class DaliRouterDevice : public RouterDeviceBase
{
    Q_OBJECT
    Q_PROPERTY(QList<int> availableLamps READ availableLamps NOTIFY availableLampsChanged)
    Q_PROPERTY(QList<int> availableDali1Sensors READ availableDali1Sensors NOTIFY
                       availableDali1SensorsChanged)

public:
    enum Status {
        StatusDisconnected = 0,
        StatusDaliSetup = 1,
        StatusDaliLampTest = 2,
        StatusInitialization = 3,
        StatusBallastSearch = 4,
        StatusLampControl = 5,
        StatusReady = 6,
    };
    Q_ENUM(Status)

    static constexpr int defaultPort = 8887;
    static constexpr int reconnectStepMs = 300;
    static constexpr int maxReconnectAttempts = 50;
    // A line longer than this without its line feed is no answer of the unit: the
    // connection is closed rather than the buffer left to grow.
    static constexpr qint64 maxLineLength = 64 * 1024;
    // Requests beyond this many waiting are refused with a fault.
    static constexpr std::size_t queueLimit = 4096;
    static constexpr int maxZoneGroups = 16;

    explicit DaliRouterDevice(QObject *parent = nullptr);
    ~DaliRouterDevice() override;

    void init(DevicesControllerBase *controller, FaultsController *faultsController,
              const QVariantMap &persistentValues, const QVariantMap &stateValues,
              const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
              const Model::TypedValue &address, const QUuid &radioUid) override;
    void attachDevice(int deviceType, const Model::DeviceDescriptor &device) override;
    void detachDevice(const QUuid &uid) override;
    void setLampPower(const QUuid &uid, double power) override;
    void setRelvo16(const QUuid &uid, bool on) override;
    void configure(const QVariantMap &params) override;

    Q_INVOKABLE void setRelay(bool on);
    Q_INVOKABLE void setTime(const QDateTime &time);
    Q_INVOKABLE void startDaliAddressSetup();
    Q_INVOKABLE void startDaliAddressTest();
    Q_INVOKABLE void reinitialize();
    Q_INVOKABLE void forceAllOff();
    Q_INVOKABLE void forceAllMax();

    QString name() const;
    Status status() const { return m_status; }
    QString networkAddress() const { return m_networkAddress; }
    int port() const { return m_port; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    bool traceEnabled() const { return m_debug; }
    QList<int> availableLamps() const { return m_availableLamps; }
    QList<int> availableDali1Sensors() const { return m_availableDali1Sensors; }
    const QHash<int, RoutedDaliLamp> &lamps() const { return m_lamps; }
    const QHash<int, RoutedDaliSensor> &sensors() const { return m_sensors; }
    const std::vector<DaliZoneGroup> &zoneGroups() const { return m_zoneGroups; }
    const std::deque<DaliRouterRequest> &queuedRequests() const { return m_queue; }

    // Queue operations.
    void enqueue(const DaliRouterRequest &request);
    void enqueueStatus(Status status);
    void abortAll();
    bool hasQueuedKind(int kind) const;
    bool hasQueuedKindFor(int kind, int address) const;
    bool hasQueuedMessage(const QVariantMap &message) const;

    std::vector<DaliZoneGroup> computeZoneGroups() const;
    void initializeLamp(const RoutedDaliLamp &lamp);
    DaliRouterRequest lampStatusRequest(const RoutedDaliLamp &lamp);

signals:
    void availableLampsChanged();
    void availableDali1SensorsChanged();

public slots:
    // Timer handlers, public so that tests can run a long timer's turn themselves.
    void reconnect();
    void resendHead();
    void onReplyTimeout();
    void initializeLamps();
    void updateLampLevels();
    void serviceLamps();
    void onLuxSensorRequestTimerTimeout();
    void requestTime();
    void findBallasts();

private slots:
    void onConnected();
    void onDisconnected();
    void onSocketError();
    void onReadyRead();

private:
    bool isConnected() const;
    // The disconnect handling, once per loss: while it has run and reconnection is
    // pending, further requests are dropped without restarting the back-off.
    void dropWhileDisconnected();
    void setStatus(Status status);
    // Every attached lamp and sensor device learns whether the unit is reachable.
    void notifyRouterDisconnected(bool disconnected);
    void transmit();
    void sendNext();
    void handleAnswer(const QVariantMap &answer);
    // How long an answer of one of these names is still owed to a timed-out send; 0
    // when none is (expired sends are forgotten on the way).
    qint64 owedAnswerWaitMs(const QSet<QString> &replyCommands);
    void writeState(const QString &name, const QVariant &value);
    QVariant readState(const QString &name) const;

    DaliRouterRequest initializeLampGroupsRequest(const RoutedDaliLamp &lamp, int group);
    DaliRouterRequest initializeLampFadeRequest(const RoutedDaliLamp &lamp);
    DaliRouterRequest initializeLampMaxLevelRequest(const RoutedDaliLamp &lamp);
    DaliRouterRequest initializeLampMinLevelRequest(const RoutedDaliLamp &lamp);
    void lampInitializationFailed(int address);
    void checkLampInitialized(int address);
    // Sets one confirmation flag of the lamp at address, if it is still there.
    void confirmLamp(int address, bool RoutedDaliLamp::*flag, const char *trace);
    void lampFailure(int address, const char *trace);
    // The request with a failure handler that fails the lamp's initialisation with that
    // trace; lampStore also confirms the flag on an answer.
    DaliRouterRequest lampStep(DaliRouterRequest request, int address, const char *failureTrace);
    DaliRouterRequest lampStore(DaliRouterRequest request, int address,
                                bool RoutedDaliLamp::*flag, const char *successTrace,
                                const char *failureTrace);
    void traceLampStep(DaliRouterRequest &request, int address, const char *what, int value) const;
    void lampStatusAnswered(int address, std::optional<quint32> status);
    void sensorRead(const QSet<QUuid> &devices, int address, int opcode, int factor);

    QTcpSocket *m_socket = nullptr;
    QString m_networkAddress;
    int m_port = defaultPort;
    bool m_debug = false;
    std::deque<DaliRouterRequest> m_queue;
    QList<int> m_availableLamps;
    QList<int> m_availableDali1Sensors;
    QHash<int, RoutedDaliLamp> m_lamps;
    QHash<int, RoutedDaliSensor> m_sensors;
    std::vector<DaliZoneGroup> m_zoneGroups;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    QTimer *m_lampInitTimer = nullptr;
    QTimer *m_replyTimer = nullptr;
    QTimer *m_levelTimerA = nullptr;
    QTimer *m_levelTimerB = nullptr;
    QTimer *m_levelTimerC = nullptr;
    QTimer *m_lampServiceTimer = nullptr;
    QTimer *m_sensorTimer = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
    bool m_addressSetupRunning = false;
    bool m_addressTestRunning = false;
    Status m_status = StatusDisconnected;
    int m_reconnectAttempts = 0;
    // Sends that timed out and may still be answered; each is forgotten once a further
    // time-out has passed without it.
    std::deque<DaliOwedAnswer> m_unansweredSends;
    // The head waits (on the retry timer) for an owed answer of its name to expire.
    bool m_headHeld = false;
    // The fault a full queue reported: the unit's next answer clears it.
    bool m_queueFaulted = false;
};
