// Protects the secrets the client keeps on disk (saved connections' passwords, the PIN
// code): a 256-bit key from the per-user credential store, or from a key file readable by
// its owner only when no store answers in time; deterministic authenticated encryption, so
// equal secrets give equal text and stored rows can be matched by value. A protected text
// is "enc1:" followed by base64. No secret and no key ever reaches a log. The first use
// reads the key, waiting for the store at most its bound in a local event loop; the saved
// connections model makes that first use as the shell builds it. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class SecretProtector
{
public:
    struct Options
    {
        // Where the key lives when the credential store does not answer.
        QString keyFilePath;
        bool useCredentialStore = true;
        // How long the credential store may take to answer before the key file is used.
        std::chrono::milliseconds storeTimeout{3000};
        QString storeService = QStringLiteral("Tarvik");
        QString storeKey = QStringLiteral("client-secrets-key");
    };

    static constexpr qsizetype KeySize = 32;

    explicit SecretProtector(const Options &options);
    ~SecretProtector();
    SecretProtector(const SecretProtector &) = delete;
    SecretProtector &operator=(const SecretProtector &) = delete;

    // The key file "client.key" in the client's ".tarviksmart" folder and the credential store.
    static Options defaultOptions();

    // The process's protector, made on first use with the options last given to
    // `setSharedOptions` (the defaults unless a test gives others).
    static SecretProtector &shared();
    // Replaces the process's protector: the next `shared()` reads its key anew.
    static void setSharedOptions(const Options &options);

    // True for a text in the protected form (it may still fail to decrypt).
    static bool isProtected(const QString &text);

    // The protected text of a secret; an empty secret stays empty. Nothing when there is no
    // key (already logged): the caller must not store the secret then.
    std::optional<QString> protect(const QString &plain);
    // The secret of a protected text; nothing (logged, without the value) when there is no
    // key or the text does not decrypt under it.
    std::optional<QString> unprotect(const QString &text);

    // Reads or creates the key now rather than at the first use; false when there is none.
    bool hasKey();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
