// The thread of the program's one server instance: its root is built, run and destroyed
// there, so that every controller, timer and socket of the instance lives in it. Started
// and stopped from the main thread.
#pragma once

#include "app/backend/backendoptions.h"

#include <QSemaphore>
#include <QString>
#include <QThread>

class BackendServer : public QThread
{
    Q_OBJECT

public:
    explicit BackendServer(const BackendOptions &options, QObject *parent = nullptr);
    // Stops the instance if it still runs.
    ~BackendServer() override;

    // Starts the instance and waits until it runs; false (with the reason in `error`) when
    // it could not be built.
    bool startInstance();
    // Ends the instance's event loop and waits until everything of it is gone.
    void stopInstance();
    QString error() const { return m_error; }

protected:
    void run() override;

private:
    const BackendOptions m_options;
    QSemaphore m_ready;
    bool m_running = false;
    QString m_error;
};
