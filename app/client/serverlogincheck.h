// Asks a server whether a login is one of its administrators', over a connection of its own
// that ends with the answer, so that the station's own session stays as it is. GUI thread
// only.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class JsonBackendCommunicator;

class ServerLoginCheck : public QObject
{
    Q_OBJECT

public:
    // A server that has not answered by then counts as refusing.
    static constexpr std::chrono::milliseconds AnswerBound{20000};

    explicit ServerLoginCheck(QObject *parent = nullptr);
    ~ServerLoginCheck() override;

    bool running() const { return m_probe != nullptr; }
    // Logs into `address` as `login`; `finished` follows exactly once, later. A check still
    // under way is dropped without its answer.
    void checkAdministrator(const QString &address, const QString &login,
                            const QString &password);

signals:
    // `message` says why it is not an administrator's login; empty when it is.
    void finished(bool administrator, const QString &message);

private:
    void finish(bool administrator, const QString &message);
    void drop();

    std::unique_ptr<JsonBackendCommunicator> m_probe;
    QTimer m_bound;
};
