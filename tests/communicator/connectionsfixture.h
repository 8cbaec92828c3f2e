// Saved connections over a temporary folder, protected under a key file of their own, driving
// a fake communicator whose every `init` is recorded by the address it was given and the
// login and password of the "auth" request it sent. GUI thread.
#pragma once

#include "communicator/connectionslistmodel.h"

#include "fakecommunicator.h"
#include "protectedsecrets.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

#include <memory>

class ConnectionsFixture
{
public:
    struct Init
    {
        QString address;
        QString login;
        QString password;
        bool operator==(const Init &) const = default;
    };

    ConnectionsFixture()
    {
        QObject::connect(&communicator, &AbstractBackendCommunicator::userCredentialsChanged,
                         &communicator, [this] { addresses.append(communicator.address()); });
    }

    QString dbFolder() const { return folder.filePath(QStringLiteral("db")); }
    QString dbPath() const { return dbFolder() + QStringLiteral("/client_connections.sqlite"); }

    // A model over the folder, as the shell makes it; checked by the item model tester.
    std::unique_ptr<ConnectionsListModel> makeModel()
    {
        auto model = std::make_unique<ConnectionsListModel>(&communicator, nullptr,
                                                            QDir(dbFolder()));
        tester = std::make_unique<QAbstractItemModelTester>(
                model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return model;
    }

    // Every init so far, oldest first; each one's "auth" request is taken.
    QList<Init> takeInits()
    {
        QList<Init> inits;
        for (const QString &address : std::as_const(addresses)) {
            const FakeCommunicator::Request auth = communicator.take(QStringLiteral("auth"));
            const JsonAPI::Entity entity = auth.document.entity();
            inits.append({address, entity.attribute<QString>(QStringLiteral("login")),
                          entity.attribute<QString>(QStringLiteral("password"))});
        }
        addresses.clear();
        communicator.requests.clear();
        return inits;
    }

    ProtectedSecretsScope secrets;
    QTemporaryDir folder;
    FakeCommunicator communicator;
    std::unique_ptr<QAbstractItemModelTester> tester;

private:
    QStringList addresses;
};

inline char *toString(const ConnectionsFixture::Init &init)
{
    return QTest::toString(QStringLiteral("%1 %2/%3").arg(init.address, init.login, init.password));
}
