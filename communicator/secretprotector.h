// Protects the secrets the client keeps on disk (saved connections' passwords, the PIN
// code): a 256-bit key from the per-user credential store, or from a key file readable by
// its owner only when there is no usable store; deterministic authenticated encryption, so
// equal secrets give equal text and stored rows can be matched by value. A protected text
// is "enc1:" followed by base64. No secret and no key ever reaches a log. The first use
// reads the key, waiting for the store's answer in a local event loop for a bounded time; a
// store that has not answered by then leaves the run without a key (a second key would leave
// the stored secrets unreadable), so that nothing protected is read or stored in it. The
// saved connections model makes that first use as the shell builds it. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SecretProtector
{
public:
    // The per-user credential store that keeps the key: the system's one unless the options
    // name another (a test's). Each operation answers exactly once, later, from the event
    // loop of the thread that started it.
    class CredentialStore
    {
    public:
        // NoStore: there is no usable store (no keyring service, say); Failed: any other
        // error.
        enum class Outcome { Done, NotFound, NoStore, Failed };
        using ReadAnswer = std::function<void(Outcome outcome, const QByteArray &secret)>;
        using WriteAnswer = std::function<void(Outcome outcome)>;

        virtual ~CredentialStore();
        virtual void read(const QString &service, const QString &key, ReadAnswer answer) = 0;
        virtual void write(const QString &service, const QString &key, const QByteArray &secret,
                           WriteAnswer answer) = 0;
    };

    struct Options
    {
        // Where the key lives when there is no credential store to keep it.
        QString keyFilePath;
        bool useCredentialStore = true;
        // How long a read of the credential store may take before a warning says that the
        // client still waits for it.
        std::chrono::milliseconds storeTimeout{3000};
        // How long the client waits for the credential store at all (a locked keyring whose
        // prompt never shows, say): then it starts without a key.
        std::chrono::milliseconds storeWaitBound{30000};
        QString storeService = QStringLiteral("Tarvik");
        QString storeKey = QStringLiteral("client-secrets-key");
        // Null: the system's credential store.
        std::shared_ptr<CredentialStore> store;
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
    // The credential store did not answer within its bound: this run has no key.
    bool storeUnanswered() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
