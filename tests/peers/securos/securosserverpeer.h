// A SecurOS server for tests, on loopback: the REST interface (HTTP/1.1 GET, Basic
// authentication checked on every request) hands out the WebSocket token and camera
// states; the WebSocket accepts only that token, answers "auth success" or "error", and
// sends camera state messages to authenticated clients. Lives in the test's thread.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

class SecurOSServerPeer : public QObject
{
    Q_OBJECT

public:
    SecurOSServerPeer(const QString &login, const QString &password, const QString &token,
                      QObject *parent = nullptr);
    ~SecurOSServerPeer() override;

    // Listens on the given ports (0: any free one); false when either is taken.
    bool start(quint16 httpPort = 0, quint16 wsPort = 0);
    // The server goes away: both listeners close and every connection is cut.
    void stop();
    bool isRunning() const;
    quint16 httpPort() const { return m_httpPort; }
    quint16 wsPort() const { return m_wsPort; }

    // The "state" the status request gives for the camera; unknown cameras get
    // "success" false.
    void setCameraState(const QString &cameraId, const QString &state);
    // A change pushed to every authenticated WebSocket client.
    void pushCameraState(const QString &cameraId, bool armed, bool alarmed, bool attached);
    // A message of the server's own, such as {"type":"error"}.
    void pushMessage(const QVariantMap &message);
    void setToken(const QString &token) { m_token = token; }
    // Camera status answers and pushed messages are padded with a "padding" member to this
    // many bytes of JSON in all (0: as they come).
    void setPaddedBytes(int bytes) { m_paddedBytes = bytes; }
    int authenticatedClients() const;

    // Paths of the REST requests that passed the credentials check, in order, as sent
    // (camera ids percent-encoded; the peer decodes them).
    QStringList requests;
    // Paths of requests turned away with 401.
    QStringList refused;
    // Every WebSocket text message received, as sent.
    QStringList wsMessages;

private:
    void onHttpConnection();
    void onHttpData(QTcpSocket *socket);
    void onWsConnection();
    void onWsMessage(QWebSocket *socket, const QString &message);

    QString m_login;
    QString m_password;
    QString m_token;
    QTcpServer *m_http = nullptr;
    QWebSocketServer *m_ws = nullptr;
    quint16 m_httpPort = 0;
    quint16 m_wsPort = 0;
    QHash<QString, QString> m_cameraStates;
    int m_paddedBytes = 0;
    QHash<QTcpSocket *, QByteArray> m_httpBuffers;
    QList<QPointer<QWebSocket>> m_wsClients;
    QList<QPointer<QWebSocket>> m_authenticated;
};
