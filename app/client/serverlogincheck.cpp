/*
 * Runs one login attempt at a time on a throwaway communicator and turns its outcome into
 * `finished`. The probe's status changes and the timer both lead to finish(), which calls drop()
 * before it emits. As drop() stops the timer and cuts the probe off, whichever comes second has
 * nothing left to report.
 */
#include "app/client/serverlogincheck.h"

#include "communicator/jsonbackendcommunicator.h"

using namespace Qt::StringLiterals;

ServerLoginCheck::ServerLoginCheck(QObject *parent)
    : QObject(parent)
{
    m_bound.setSingleShot(true);
    m_bound.setInterval(AnswerBound);
    connect(&m_bound, &QTimer::timeout, this,
            [this] { finish(false, tr("Сервер не ответил")); });
}

ServerLoginCheck::~ServerLoginCheck()
{
    drop();
}

void ServerLoginCheck::checkAdministrator(const QString &address, const QString &login,
                                          const QString &password)
{
    drop();
    m_probe = std::make_unique<JsonBackendCommunicator>();
    JsonBackendCommunicator *probe = m_probe.get();
    connect(probe, &AbstractBackendCommunicator::statusChanged, this,
            [this, probe](AbstractBackendCommunicator::Status status) {
                if (probe != m_probe.get())
                    return;
                if (status == AbstractBackendCommunicator::Connected) {
                    const bool administrator = probe->userGroup() == u"admin"_s;
                    finish(administrator, administrator
                                                  ? QString()
                                                  : tr("Это не администратор сервера"));
                } else if (status == AbstractBackendCommunicator::Disconnected) {
                    finish(false, tr("Сервер не принял логин и пароль"));
                }
            });
    // Runs before init(): were that call to answer at once, a timer started after it would report
    // a second, false answer 20 seconds later.
    m_bound.start();
    // A refused address ends as a disconnection, which answers.
    probe->init(address, login, password);
}

void ServerLoginCheck::finish(bool administrator, const QString &message)
{
    // Dropped first, so a slot on `finished` sees running() false and can start a new check
    // without losing it here.
    drop();
    emit finished(administrator, message);
}

void ServerLoginCheck::drop()
{
    m_bound.stop();
    if (!m_probe)
        return;
    // Its own signals may still be on the stack: it goes once they are done.
    JsonBackendCommunicator *probe = m_probe.release();
    // Cut off first, so a status change during the disconnection isn't taken for a refused login.
    probe->disconnect(this);
    probe->disconnectFromServer();
    probe->deleteLater();
}
