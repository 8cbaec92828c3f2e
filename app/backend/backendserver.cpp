/*
 * Runs a server instance inside run, on the new thread, while the caller's thread waits on m_ready
 * for the outcome. m_running and m_error are written before the semaphore is released and read
 * after it is acquired, which is what makes them visible to startInstance without a lock.
 */
#include "app/backend/backendserver.h"

#include "integration/serverinstance.h"

#include <QDebug>

#include <exception>

namespace {

// The stand-alone run mode: the root installs the log handler and the server locale.
constexpr int StandaloneRunMode = 0;

} // namespace

BackendServer::BackendServer(const BackendOptions &options, QObject *parent)
    : QThread(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("BackendServer"));
}

BackendServer::~BackendServer()
{
    stopInstance();
}

bool BackendServer::startInstance()
{
    start();
    m_ready.acquire();
    // After a failure run is about to return; waiting lets the thread finish before the caller
    // reads the error or destroys this object.
    if (!m_running)
        wait();
    return m_running;
}

void BackendServer::stopInstance()
{
    quit();
    wait();
}

void BackendServer::run()
{
    try {
        ServerInstanceSettings settings;
        settings.runMode = StandaloneRunMode;
        settings.dataFolder = m_options.dataFolder;
        settings.port = m_options.port;
        // The stand-alone server is what other machines talk to: every interface unless
        // the command line narrows it.
        settings.bindAddress = m_options.bindAddress;
        // A local of this block, so the instance is destroyed on this thread once exec returns,
        // before wait in stopInstance can return.
        const std::unique_ptr<ServerInstance> instance = assembleServerInstance(settings);
        qInfo().noquote() << QStringLiteral("Server started in %1 on port %2 (updates on %3)")
                                     .arg(instance->root().dataFolder())
                                     .arg(m_options.port)
                                     .arg(m_options.port + 1);
        m_running = true;
        m_ready.release();
        exec();
        qInfo() << "Server stopping";
    } catch (const std::exception &failure) {
        m_error = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        m_error = QStringLiteral("unknown failure");
    }
    // Still false means startInstance is blocked in acquire, so a failure has to release the
    // semaphore too.
    if (!m_running) {
        qCritical().noquote() << "The server could not start:" << m_error;
        m_ready.release();
    }
}
