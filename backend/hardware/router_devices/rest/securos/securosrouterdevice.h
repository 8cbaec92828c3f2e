// The gateway to a SecurOS video-surveillance server: reads each watched camera's state
// (armed, alarmed, video attached) over the server's REST interface with Basic
// authentication, then follows its changes through a token-authenticated WebSocket
// subscription, and hands the states to the camera devices as "armed", "alarmed" and
// "attached". A lost connection is retried with a back-off of 0, 1, 2 ... 30 seconds;
// TLS errors fail the connection. Credentials and the token never reach a trace. Lives
// in the device objects' thread with its socket, timers and network replies.
#pragma once

#include "hardware/router_devices/rest/securos/securosreplies.h"
#include "hardware/router_devices/routerdevicebase.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QWebSocket>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

class SecurOSRouterDevice : public RouterDeviceBase
{
    Q_OBJECT

public:
    // The back-off grows by a second per failed attempt up to this many seconds.
    static constexpr int longestReconnectDelaySeconds = 30;
    // A longer REST answer ends its request, a longer WebSocket message the connection, with
    // a logged error (a camera's state takes a few hundred bytes).
    static constexpr qint64 maximumMessageBytes = 64 * 1024;

    explicit SecurOSRouterDevice(QObject *parent = nullptr);
    ~SecurOSRouterDevice() override;

    // Takes the thread's network access manager from the host devices controller.
    void init(DevicesControllerBase *controller, FaultsController *faultsController,
              const QVariantMap &persistentValues, const QVariantMap &stateValues,
              const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
              const Model::TypedValue &address, const QUuid &radioUid) override;

    void attachDevice(int deviceType, const Model::DeviceDescriptor &device) override;
    void detachDevice(const QUuid &uid) override;
    void setLampPower(const QUuid &, double) override { }
    void setRelvo16(const QUuid &, bool) override { }
    void configure(const QVariantMap &params) override;

    // For a gateway initialised without a host devices controller (tests); init keeps a
    // manager set here when the controller offers none.
    void setNetworkAccessManager(std::shared_ptr<QNetworkAccessManager> manager);

    // For tests and diagnostics.
    const QHash<QString, RoutedSecurOSCamera> &cameras() const { return m_cameras; }
    // The delay of the last scheduled reconnection attempt, -1 before any.
    int lastReconnectDelayMs() const { return m_lastReconnectDelayMs; }
    bool hasToken() const { return !m_wsAuthToken.isEmpty(); }
    QAbstractSocket::SocketState webSocketState() const { return m_socket.state(); }

    // The states a camera status text gives (armed, alarmed, attached); false for a
    // text that is not a known state.
    static bool applyCameraState(const QString &state, RoutedSecurOSCamera &camera);

signals:
    // Emitted after each scheduled reconnection; for tests and diagnostics.
    void reconnectScheduled(int delayMs);

private slots:
    void onHttpGetWsAuthTokenReply(QNetworkReply *reply);
    void onHttpGetCamsStatusReply(const QString &cameraId, QNetworkReply *reply);
    void onWsStateChanged(QAbstractSocket::SocketState state);
    void onWsReply(const QString &message);

private:
    QUrl httpUrl(const QString &path) const;
    QUrl wsUrl() const;
    void setBasicAuthorization(QNetworkRequest &request) const;
    bool canRequest();
    QNetworkReply *get(const QString &path);
    void recordReplyError(QNetworkReply *reply);
    void requestWsAuthToken();
    void requestCameraStatus(const QString &cameraId);
    void requestAllCameraStatuses();
    void connectWebSocket();
    void closeWebSocket();
    void sendWsMessage(const QVariantMap &message, bool carriesToken = false);
    void sendAuth();
    void sendClearSubscriptions();
    void sendSubscribeCameras();
    void sendServerTimeRequest();
    void updateRouterDisconnected();
    void scheduleReconnect();
    void emitCameraStates(const RoutedSecurOSCamera &camera, const QUuid &only = {});

    std::shared_ptr<QNetworkAccessManager> m_network;
    QHash<QString, RoutedSecurOSCamera> m_cameras;
    QWebSocket m_socket;
    QString m_networkAddress;
    quint16 m_httpPort = 8888;
    quint16 m_wsPort = 8080;
    bool m_useHttps = false;
    QString m_login;
    QString m_password;
    QString m_wsAuthToken;
    uint m_messageId = 0;
    int m_reconnectAttempts = 0;
    int m_lastReconnectDelayMs = -1;
    bool m_initialised = false;
    bool m_tokenRequested = false; // a token request awaits its answer
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
    QLoggingCategory m_log;
};
