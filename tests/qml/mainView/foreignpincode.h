// The settings file of an operator whose PIN "1234" was protected under another client's key
// (the key changed, say after the credential store was found missing once): this client can
// read everything in it but that PIN. For a GuiSite's `prepareHome`.
#pragma once

#include "communicator/secretprotector.h"
#include "guisite.h"
#include "storage/appdirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

// `usePincode`: whether the lock closes the station at start.
inline void writeForeignPin(bool usePincode)
{
    QTemporaryDir otherFolder;
    SecretProtector::Options options;
    options.useCredentialStore = false;
    options.keyFilePath = otherFolder.filePath(QStringLiteral("client.key"));
    const QString foreign
            = SecretProtector(options).protect(QStringLiteral("1234")).value_or(QString());
    QVERIFY(!foreign.isEmpty());
    const QDir folder = AppDirectory(QStringLiteral("frontend")).dataDir();
    QVERIFY(QDir().mkpath(folder.path()));
    QFile file(folder.filePath(QStringLiteral("frontend_settings.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QVariantMap settings{{QStringLiteral("use_pincode"), usePincode},
                               {QStringLiteral("pincode"), foreign}};
    QVERIFY(file.write(QJsonDocument::fromVariant(settings).toJson()) > 0);
}

// A site without the demonstration whose station holds that PIN; `usePincode` as above.
inline GuiSite::Options foreignPinSite(bool usePincode)
{
    GuiSite::Options options;
    options.demonstration = false;
    options.prepareHome = [usePincode](const QString &) { writeForeignPin(usePincode); };
    return options;
}
