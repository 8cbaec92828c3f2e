/*
 * Supplies the defaults of the host interface and remembers, in a mutex-guarded set of
 * blueprint-and-subject keys that lasts as long as the host, which warnings were already given.
 */
#include "actions/actioninstancehost.h"

#include "storage/clock.h"

ActionInstanceHost::~ActionInstanceHost() = default;

SystemLogDatabase *ActionInstanceHost::systemLog() const
{
    return nullptr;
}

const Clock &ActionInstanceHost::clock() const
{
    return Clock::system();
}

bool ActionInstanceHost::firstWarning(const QUuid &blueprint, const QString &subject)
{
    const QString key = blueprint.toString(QUuid::WithBraces) + u' ' + subject;
    QMutexLocker locker(&m_warningsMutex);
    if (m_warned.contains(key))
        return false;
    m_warned.insert(key);
    return true;
}
