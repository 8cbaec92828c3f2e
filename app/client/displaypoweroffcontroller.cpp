/*
 * Chooses a switching tool once, at construction, and from then on turns the requested state into
 * commands queued on a one-thread pool. A failed command signals back through a queued connection,
 * and the GUI thread schedules a retry that reads the requested state afresh. The requested state
 * and the retry flag are therefore used in the GUI thread alone and need no lock.
 */
#include "app/client/displaypoweroffcontroller.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;

DisplayPoweroffController::DisplayPoweroffController(bool kiosk, QObject *parent,
                                                     const SystemRoot &root,
                                                     std::shared_ptr<CommandRunner> commands)
    : QObject(parent)
    , m_available(kiosk)
    , m_root(root)
    , m_processes(std::move(commands))
{
    m_pool.setMaxThreadCount(1);
    // Failures are reported from the switching thread; retries are scheduled here.
    connect(this, &DisplayPoweroffController::tryAgain, this,
            &DisplayPoweroffController::onTryAgain, Qt::QueuedConnection);
    if (!kiosk)
        return;

    m_method = Vcgencmd;
    m_available = QFileInfo(m_root.path(QString::fromLatin1(VcgencmdPath))).isFile();
    if (!m_available) {
        m_method = Xset;
        m_available = QFileInfo(m_root.path(QString::fromLatin1(XsetPath))).isFile();
    }
    if (!m_available) {
        m_method = NoMethod;
        return;
    }
    m_powerOn = true;
    emit powerOnChanged();
    // Comes last because the switching thread reads the method without a lock; it does not change
    // after this.
    enable();
}

DisplayPoweroffController::~DisplayPoweroffController()
{
    // Tasks not yet started are dropped first, or the wait would run them all. Each uses this
    // object through a plain pointer, so none may outlive it.
    m_pool.clear();
    m_pool.waitForDone();
}

void DisplayPoweroffController::setPowerOn(bool value)
{
    if (!m_available || value == m_powerOn)
        return;
    m_powerOn = value;
    emit powerOnChanged();
    if (value)
        enable();
    else
        disable();
}

void DisplayPoweroffController::enable()
{
    startSwitch(true);
}

void DisplayPoweroffController::disable()
{
    startSwitch(false);
}

void DisplayPoweroffController::startSwitch(bool on)
{
    m_pool.start([this, on] {
        // An exception leaves this false and so leads to a retry, just as a failing exit code
        // does.
        bool switched = false;
        try {
            switched = runSwitch(on);
        } catch (const std::exception &error) {
            qWarning() << "Switching the display failed:" << error.what();
        } catch (...) {
            qWarning() << "Switching the display failed";
        }
        if (!switched)
            emit tryAgain();
    });
}

bool DisplayPoweroffController::runSwitch(bool on) const
{
    if (m_method == Vcgencmd) {
        return m_processes.execute(m_root.path(QString::fromLatin1(VcgencmdPath)),
                                   {u"display_power"_s, on ? u"1"_s : u"0"_s})
                == 0;
    }
    // xset runs by name through the search path.
    if (on) {
        // The second command runs only when the first succeeded; a failure of either makes the
        // retry run both again.
        return m_processes.execute(u"xset"_s, {u"s"_s, u"0"_s, u"0"_s}) == 0
                && m_processes.execute(u"xset"_s, {u"s"_s, u"off"_s, u"-dpms"_s}) == 0;
    }
    return m_processes.execute(u"xset"_s, {u"dpms"_s, u"force"_s, u"off"_s}) == 0;
}

void DisplayPoweroffController::onTryAgain()
{
    if (m_retryPending)
        return;
    m_retryPending = true;
    // For the state requested when the delay is over, not the one that failed.
    QTimer::singleShot(RetryDelayMs, this, [this] {
        // Cleared so that a failure of the switch queued here can schedule the next retry.
        m_retryPending = false;
        if (m_powerOn)
            enable();
        else
            disable();
    });
}
