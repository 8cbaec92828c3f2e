/*
 * Maps the host's fixed paths below one root, which is stored without a trailing slash unless it
 * is "/" itself, so that `path` can join by plain concatenation.
 */
#include "system/systemroot.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

SystemRoot::SystemRoot()
    : m_root(u"/"_s)
{ }

SystemRoot::SystemRoot(const QString &root, const QString &programFolder,
                       const QString &temporaryFolder)
    : m_root(namesMachineRoot(root) ? u"/"_s : QDir::cleanPath(QDir(root).absolutePath()))
    , m_programFolder(programFolder)
    , m_temporaryFolder(temporaryFolder)
{ }

bool SystemRoot::namesMachineRoot(const QString &root)
{
    // The empty text is tested first, since QDir would take it for the current folder.
    return root.isEmpty() || QDir::cleanPath(QDir(root).absolutePath()) == u"/"_s;
}

QString SystemRoot::path(const QString &absolutePath) const
{
    if (isMachineRoot())
        return absolutePath;
    // `absolutePath` has to begin with "/": root "/tmp/t" and "/etc/hosts" give
    // "/tmp/t/etc/hosts".
    return m_root + absolutePath;
}

QString SystemRoot::programFolder() const
{
    if (!m_programFolder.isEmpty())
        return m_programFolder;
    return isMachineRoot() ? QCoreApplication::applicationDirPath() : m_root + u"/program"_s;
}

QString SystemRoot::programFile(const QString &name) const
{
    return QDir(programFolder()).absoluteFilePath(name);
}

QString SystemRoot::temporaryFolder() const
{
    if (!m_temporaryFolder.isEmpty())
        return m_temporaryFolder;
    return isMachineRoot() ? QDir::tempPath() : m_root + u"/tmp"_s;
}
