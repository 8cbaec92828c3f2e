// A stand-alone relay of published updates with a last-value store: producers connect
// publisher sockets to its internal address, subscribers connect to its external address,
// and every message from inside goes out; each subscription to a topic gets the topic's
// last message again at once. It has its own ZeroMQ context and its own thread, in which
// the poll loop runs and the sockets are used; the object itself stays in the thread that
// made it. Nothing of the server builds one: it runs as soon as it is constructed.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <zmq.hpp>

class ProxyPublisher : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultExternalPort = 23138;
    static constexpr quint16 DefaultInternalPort = 23037;

    // Binds both sockets and starts relaying; a failure (a port in use) throws
    // zmq::error_t, with nothing left running.
    explicit ProxyPublisher(const QString &externalAddress
                            = QStringLiteral("tcp://*:%1").arg(DefaultExternalPort),
                            const QString &internalAddress
                            = QStringLiteral("tcp://127.0.0.1:%1").arg(DefaultInternalPort),
                            QObject *parent = nullptr);
    // Stops the loop (within about a second) and closes everything.
    ~ProxyPublisher() override;

    // Thread-safe.
    void setCachedMessage(const QByteArray &topic, const QList<QByteArray> &frames);
    // `remove` false: the topic's forwarded messages no longer replace what is stored for
    // it; true: they do again.
    void addCachedTopic(const QByteArray &topic, bool remove);
    // What a subscription to the topic replays now; thread-safe.
    QList<QByteArray> cachedMessage(const QByteArray &topic) const;
    qsizetype cachedTopicCount() const;

public slots:
    // The relay's loop, run by its thread; not to be called otherwise.
    void poll();

private:
    void forwardFromInside();
    void replayOnSubscription();
    void send(const QByteArray &topic, const QList<QByteArray> &frames);

    QString m_externalAddress;
    QString m_internalAddress;
    zmq::context_t m_context;
    zmq::socket_t m_external;
    zmq::socket_t m_internal;
    QThread m_thread;
    // The stores: the loop and the setters meet here.
    mutable QMutex m_storeMutex;
    QHash<QByteArray, QList<QByteArray>> m_lastMessages;
    QSet<QByteArray> m_unstoredTopics;
};
