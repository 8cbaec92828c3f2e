// The client's settings file ("frontend_settings.json" in its "frontend" folder) as the
// client reads it at start-up, with the PIN code decrypted by the client's secret
// protector (a key file of the harness's own, never the user's credential store). A file
// the client rewrites, to protect a PIN kept in the clear, reads back as the same settings.
// Input: the file's bytes.
#include "fuzzentries.h"

#include "app/client/frontendsettings.h"
#include "communicator/secretprotector.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

struct Values
{
    bool hideExit, hideActionsEditor, usePincode, lockConnections, useScreenPoweroff, darkTheme,
            enableEmbeddedBackend;
    QString pincode;
    int screenPoweroffInterval, embeddedBackendPreset;
    QStringList pincodeAreas;

    bool operator==(const Values &other) const = default;
};

// No change is saved while the harness reads: only the destructor writes.
constexpr std::chrono::hours saveInterval{24};

Values read(const QDir &folder)
{
    const FrontendSettings settings(nullptr, folder, false, false, false, nullptr, saveInterval);
    return {settings.hideExit(),
            settings.hideActionsEditor(),
            settings.usePincode(),
            settings.lockConnections(),
            settings.useScreenPoweroff(),
            settings.darkTheme(),
            settings.enableEmbeddedBackend(),
            settings.pincode(),
            settings.screenPoweroffInterval(),
            settings.embeddedBackendPreset(),
            settings.pincodeAreas()};
}

const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder = [] {
        QTemporaryDir made;
        SecretProtector::Options options;
        options.useCredentialStore = false;
        options.keyFilePath = made.filePath(QStringLiteral("client.key"));
        SecretProtector::setSharedOptions(options);
        return made;
    }();
    return folder;
}

} // namespace

int fuzzClientSettings(const uint8_t *data, size_t size)
{
    const QTemporaryDir &work = workFolder();
    TARVIK_FUZZ_CHECK(work.isValid());
    const QDir folder(work.filePath(QStringLiteral("frontend")));
    TARVIK_FUZZ_CHECK(folder.mkpath(QStringLiteral(".")));
    {
        QFile file(folder.filePath(FrontendSettings::FileName));
        TARVIK_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        TARVIK_FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size))
                          == qint64(size));
    }
    const Values first = read(folder);
    TARVIK_FUZZ_CHECK(read(folder) == first);
    return 0;
}

#ifndef TARVIK_FUZZ_REPLAY
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The settings' save timer wants an application object.
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzClientSettings(data, size);
}
#endif
