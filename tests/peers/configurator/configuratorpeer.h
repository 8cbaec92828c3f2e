// A controller device's configurator service for tests, on loopback (every 127.x address):
// plain HTTP/1.1, one request per connection. POST "/auth" checks the JSON login and
// password (an empty one expected as null) and answers the "user" and "session" texts;
// every other request needs both as cookies unless the login is switched off, as on the
// device's own local service. Documents and scripted answers are served by path; unknown
// paths get 404. Lives in the test's thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QTcpServer;
class QTcpSocket;

class ConfiguratorPeer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        // Decoded path, and the query as sent (still encoded).
        QString path;
        QByteArray query;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    struct Answer
    {
        // 0: the connection is closed without an answer.
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    ConfiguratorPeer(const QString &login, const QString &password, QObject *parent = nullptr);
    ~ConfiguratorPeer() override;

    bool start();
    quint16 port() const;

    // Off: the local service, which serves everyone.
    void setLoginRequired(bool required) { m_loginRequired = required; }
    // GET of the path answers 200 with the JSON text.
    void setDocument(const QString &path, const QByteArray &json) { m_documents[path] = json; }
    // Every request of the method to the path gets this answer, login or not, ahead of the
    // documents and the login check.
    void script(const QByteArray &method, const QString &path, const Answer &answer)
    {
        m_scripts[method + ' ' + path.toUtf8()] = answer;
    }
    void unscript(const QByteArray &method, const QString &path)
    {
        m_scripts.remove(method + ' ' + path.toUtf8());
    }
    // Requests of the method to the path are read and counted, and their answers wait until
    // `releaseHeld` (a slow device); false lets the next ones through at once again.
    void holdAnswers(const QByteArray &method, const QString &path, bool hold = true);
    // Writes every answer held so far; the number written.
    int releaseHeld();
    int heldCount() const { return int(m_held.size()); }

    QByteArray session() const { return m_session; }
    // Requests in the order they were read.
    QList<Request> requests;
    // "METHOD path" of each request, for short comparisons.
    QStringList lines() const;
    // Requests turned away because their cookies did not carry the session.
    int refusedForCookies = 0;

signals:
    void requestReceived();

private:
    void onConnection();
    void onData(QTcpSocket *socket);
    Answer answer(const Request &request);
    bool hasSessionCookies(const Request &request) const;

    QTcpServer *m_server;
    QString m_login;
    QString m_password;
    QByteArray m_session;
    bool m_loginRequired = true;
    QHash<QString, QByteArray> m_documents;
    QHash<QByteArray, Answer> m_scripts;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QByteArray> m_holding;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
};
