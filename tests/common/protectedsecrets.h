// Protected secrets under a key file of a temporary folder, with no credential store (there
// is none on CI): the process's shared protector while a scope lives; the defaults after.
#pragma once

#include "communicator/secretprotector.h"

#include <QTemporaryDir>

class ProtectedSecretsScope
{
public:
    ProtectedSecretsScope()
    {
        SecretProtector::Options options;
        options.useCredentialStore = false;
        options.keyFilePath = m_folder.filePath(QStringLiteral("client.key"));
        SecretProtector::setSharedOptions(options);
    }
    ~ProtectedSecretsScope() { SecretProtector::setSharedOptions(SecretProtector::defaultOptions()); }
    ProtectedSecretsScope(const ProtectedSecretsScope &) = delete;
    ProtectedSecretsScope &operator=(const ProtectedSecretsScope &) = delete;

    QString keyFilePath() const { return m_folder.filePath(QStringLiteral("client.key")); }

private:
    QTemporaryDir m_folder;
};
