/*
 * Finds a pool by object name among the application's direct children, creating it if absent;
 * `maxThreads` therefore counts only on a name's first call.
 */
#include "app/client/programpool.h"

#include <QCoreApplication>
#include <QThreadPool>

QThreadPool *programPool(const QString &name, int maxThreads)
{
    QCoreApplication *application = QCoreApplication::instance();
    Q_ASSERT(application);
    if (auto *pool = application->findChild<QThreadPool *>(name, Qt::FindDirectChildrenOnly))
        return pool;
    auto *pool = new QThreadPool(application);
    pool->setObjectName(name);
    pool->setMaxThreadCount(maxThreads);
    return pool;
}
