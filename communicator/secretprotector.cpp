/*
 * Encrypts short secrets into text for storage and back, under two subkeys derived from one
 * 32-byte master key. The first call that needs a key runs ensureKey, which asks the credential
 * store, may turn to the key file, and keeps the outcome, even a failure, for the life of the
 * object. awaitStore turns the store's callbacks into a blocking call, so other events are handled
 * during that first use. Afterwards protect and unprotect work from the cached subkeys without
 * touching store or file. One shared instance and its options sit in function-local statics.
 */
#include "communicator/secretprotector.h"

#include "storage/atomicfile.h"

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView ProtectedPrefix("enc1:");
// Bound to every text so that a text of another format version never decrypts as this one.
constexpr QByteArrayView ProtectedFormat("enc1");
// The key derivation takes exactly 8 bytes of context; the ninth element holds the literal's
// terminator. The context and the two subkey numbers are part of the stored format: changing one
// makes existing protected texts unreadable.
constexpr char KeyContext[crypto_kdf_CONTEXTBYTES + 1] = "TarvikSP";
constexpr quint64 CipherSubkey = 1;
constexpr quint64 NonceSubkey = 2;
// A sealed text is nonce, ciphertext, tag, so it is 24 + 16 = 40 bytes longer than the plain one.
constexpr qsizetype NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype TagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

static_assert(SecretProtector::KeySize == crypto_kdf_KEYBYTES);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == crypto_kdf_KEYBYTES);

// Null until the first shared() and again after setSharedOptions.
std::unique_ptr<SecretProtector> &sharedProtector()
{
    static std::unique_ptr<SecretProtector> protector;
    return protector;
}

SecretProtector::Options &sharedOptions()
{
    static SecretProtector::Options options = SecretProtector::defaultOptions();
    return options;
}

// The buffer may start uninitialized because every byte is overwritten. It relies on sodium_init,
// which the SecretProtector constructor has run before a key is asked for.
QByteArray randomKey()
{
    QByteArray key(SecretProtector::KeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

// sodium_memzero is used because a plain memset on a buffer about to be freed may be optimized
// away. data() detaches first, so an array sharing the same bytes keeps its value.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// What the credential store said about the key. Unusable: it cannot be used at all, the key
// file serves; Silent: it did not answer in time, and may still hold the key.
struct StoreAnswer
{
    // Unusable is the starting value: readStore leaves it in place for a store error and for a key
    // of the wrong size.
    enum Kind { Found, NotFound, Unusable, Silent } kind = Unusable;
    QByteArray key;
};

using Store = SecretProtector::CredentialStore;

// The system's credential store, through QtKeychain.
class KeychainStore final : public Store
{
public:
    // The job outlives this call and deletes itself once finished. Its callback owns the answer
    // and does not capture the store object.
    void read(const QString &service, const QString &key, ReadAnswer answer) override
    {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [answer = std::move(answer)](QKeychain::Job *finished) {
                             auto *reader = static_cast<QKeychain::ReadPasswordJob *>(finished);
                             const Outcome outcome = outcomeOf(finished->error());
                             answer(outcome, outcome == Outcome::Done ? reader->binaryData()
                                                                      : QByteArray());
                         });
        job->start();
    }

    void write(const QString &service, const QString &key, const QByteArray &secret,
               WriteAnswer answer) override
    {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setBinaryData(secret);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [answer = std::move(answer)](QKeychain::Job *finished) {
                             answer(outcomeOf(finished->error()));
                         });
        job->start();
    }

private:
    // NotFound must stay apart from the other errors: it makes obtainKey put a key into the store,
    // while NoStore and Failed lead to the key file without a write that could replace an entry.
    static Outcome outcomeOf(QKeychain::Error error)
    {
        switch (error) {
        case QKeychain::NoError:
            return Outcome::Done;
        case QKeychain::EntryNotFound:
            return Outcome::NotFound;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            return Outcome::NoStore;
        default:
            return Outcome::Failed;
        }
    }
};

// Waits in a local event loop until `start` has been answered or, when `bound` is set, the
// bound has passed; the answer is nothing then. An answer after the wait goes nowhere.
// `slow`, when set, runs once if the answer takes longer than `patience`.
template<typename Result, typename Start>
std::optional<Result> awaitStore(const Start &start, std::optional<std::chrono::milliseconds> bound,
                                 std::chrono::milliseconds patience = {},
                                 std::function<void()> slow = {})
{
    // Shared between the waiting function and the store's callback, so an answer that comes after
    // the function has returned still finds live memory and sees `over`.
    struct Wait
    {
        std::optional<Result> result;
        QEventLoop loop;
        bool over = false;
    };
    auto wait = std::make_shared<Wait>();
    start([wait](Result result) {
        if (wait->over)
            return;
        wait->result = std::move(result);
        wait->loop.quit();
    });
    // A store may answer inside `start`. The loop must not be entered then: a quit() before exec()
    // is not remembered, and the wait would last until the bound.
    if (!wait->result) {
        if (bound)
            QTimer::singleShot(*bound, &wait->loop, &QEventLoop::quit);
        // With the default options a read warns after 3000 ms and gives up after 30000 ms; with a
        // bound shorter than the patience the warning does not appear.
        if (slow) {
            // Dies with the loop; and says nothing once the wait is over.
            QTimer::singleShot(patience, &wait->loop, [waiting = wait.get(), slow] {
                if (!waiting->over)
                    slow();
            });
        }
        // Clicks and keys stay queued until the wait is over, but timers, sockets and queued calls
        // still run, so code reached from them can call back into the protector.
        wait->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    wait->over = true;
    return std::move(wait->result);
}

using ReadResult = std::pair<Store::Outcome, QByteArray>;

// Waits for the store's answer up to its bound (a keyring may first ask its user to unlock
// it): a key made meanwhile would encrypt this run's secrets under a key that the next run,
// which gets the store's, cannot read; a store silent past the bound leaves the run without.
StoreAnswer readStore(const SecretProtector::Options &options, Store &store)
{
    // The outer lambda may capture by reference, as it runs while this function is on the stack.
    // The one given to the store copies `done`, since it may be called after the return.
    std::optional<ReadResult> result = awaitStore<ReadResult>(
            [&](auto done) {
                store.read(options.storeService, options.storeKey,
                           [done](Store::Outcome outcome, const QByteArray &secret) {
                               done(ReadResult{outcome, secret});
                           });
            },
            options.storeWaitBound, options.storeTimeout, [&options] {
                qWarning().noquote()
                        << u"The credential store has not answered within %1 ms: the client waits"
                           " for it, as a key of its own would make the stored secrets"
                           " unreadable"_s.arg(options.storeTimeout.count());
            });
    StoreAnswer answer;
    if (!result) {
        qWarning().noquote()
                << u"The credential store did not answer within %1 ms: saved passwords and the"
                   " PIN code are neither read nor stored in this run"_s.arg(
                           options.storeWaitBound.count());
        answer.kind = StoreAnswer::Silent;
    } else if (result->first == Store::Outcome::Done) {
        // A key of 31 or 33 bytes gives Unusable rather than NotFound, so the store's entry is not
        // overwritten with a new key.
        if (result->second.size() == SecretProtector::KeySize) {
            answer.kind = StoreAnswer::Found;
            answer.key = result->second;
        } else {
            qWarning() << "The credential store holds a key of the wrong size: the key file is"
                          " used";
        }
        wipe(result->second);
    } else if (result->first == Store::Outcome::NotFound) {
        answer.kind = StoreAnswer::NotFound;
    } else {
        qWarning() << "The credential store cannot be used: the key file is used";
    }
    return answer;
}

// Waits for storeTimeout, not the longer read bound, because the caller can still turn to the key
// file.
bool writeStore(const SecretProtector::Options &options, Store &store, const QByteArray &key)
{
    const std::optional<Store::Outcome> outcome = awaitStore<Store::Outcome>(
            [&](auto done) {
                store.write(options.storeService, options.storeKey, key,
                            [done](Store::Outcome outcome) { done(outcome); });
            },
            options.storeTimeout);
    // An empty optional equals no outcome, so a write without an answer in time counts as failed.
    if (outcome == Store::Outcome::Done)
        return true;
    qWarning() << "The key cannot be kept in the credential store: the key file is used";
    return false;
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The key of an existing key file; nothing when it cannot be read or is not a key. The
// file is never replaced then: it may still hold the key of stored secrets.
std::optional<QByteArray> readKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << u"The key file %1 cannot be read: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    // Asks for one byte more than a key to notice files that are too long: a 40-byte file gives 33
    // bytes and is refused instead of being cut to 32.
    QByteArray key = file.read(SecretProtector::KeySize + 1);
    if (key.size() != SecretProtector::KeySize) {
        wipe(key);
        qWarning().noquote() << u"The key file %1 holds no key"_s.arg(path);
        return std::nullopt;
    }
    // Qt may report the owner's rights under the User flags too, so both sets are masked out. Mode
    // 0600 leaves nothing; 0644 leaves the group and other read bits and is narrowed.
    if ((file.permissions() & ~(OwnerOnly | QFile::ReadUser | QFile::WriteUser)).toInt() != 0) {
        qWarning().noquote() << u"The key file %1 was readable by others: now by its owner only"_s.arg(
                path);
        file.setPermissions(OwnerOnly);
    }
    return key;
}

// Writes a new key file readable by its owner only; false when it already exists or cannot
// be written whole.
bool createKeyFile(const QString &path, const QByteArray &key)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Complete or not there at all, so that another client never reads half a key; and
    // never over a key file another client made meanwhile.
    AtomicFile::Options options;
    options.permissions = OwnerOnly;
    options.replace = false;
    QString reason;
    if (AtomicFile::write(path, key, &reason, options))
        return true;
    // Silent when the file is there, as another client was then first and the callers go on to
    // read its key.
    if (!QFileInfo::exists(path))
        qWarning().noquote() << u"The key file %1 cannot be written: %2"_s.arg(path, reason);
    return false;
}

std::optional<QByteArray> readOrCreateKeyFile(const QString &path)
{
    if (path.isEmpty()) {
        qWarning() << "No key file is set: protected secrets cannot be read or written";
        return std::nullopt;
    }
    // Two clients starting together may both find no file and each make a key. One creation wins;
    // the loser wipes its own key and reads the winner's, so both end up with the same one.
    if (!QFileInfo::exists(path)) {
        QByteArray key = randomKey();
        if (createKeyFile(path, key))
            return key;
        wipe(key);
        // Another client may have made it meanwhile; otherwise the read reports why.
    }
    return readKeyFile(path);
}

} // namespace

struct SecretProtector::Private
{
    Options options;
    bool keyRead = false;
    bool storeSilent = false;
    // Empty when there is no key.
    QByteArray cipherKey;
    QByteArray nonceKey;

    ~Private()
    {
        wipe(cipherKey);
        wipe(nonceKey);
    }

    std::optional<QByteArray> obtainKey()
    {
        if (options.useCredentialStore) {
            if (!options.store)
                options.store = std::make_shared<KeychainStore>();
            StoreAnswer answer = readStore(options, *options.store);
            if (answer.kind == StoreAnswer::Found)
                return answer.key;
            // Returns before the key file is considered, even if one exists.
            if (answer.kind == StoreAnswer::Silent) {
                storeSilent = true;
                return std::nullopt;
            }
            if (answer.kind == StoreAnswer::NotFound) {
                // A key file of a run without the store keeps serving the secrets it
                // protected.
                std::optional<QByteArray> key = QFileInfo::exists(options.keyFilePath)
                                                        ? readKeyFile(options.keyFilePath)
                                                        : std::optional(randomKey());
                // The file exists but gave no key. It stays untouched, and the new key goes to the
                // store, where the next run finds it.
                if (!key)
                    key = randomKey();
                if (writeStore(options, *options.store, *key))
                    return key;
                // The same key goes to the file, so a store write that completes late still agrees
                // with it. If the file exists by now, its key is read below instead.
                if (!QFileInfo::exists(options.keyFilePath)
                    && createKeyFile(options.keyFilePath, *key))
                    return key;
                wipe(*key);
            }
        }
        return readOrCreateKeyFile(options.keyFilePath);
    }

    bool ensureKey()
    {
        if (!keyRead) {
            // Set before the key is obtained: a call arriving from the wait's event loop gets
            // false instead of starting a second read, and a failed attempt is not repeated.
            keyRead = true;
            std::optional<QByteArray> master = obtainKey();
            if (master) {
                cipherKey.resize(KeySize);
                nonceKey.resize(KeySize);
                const auto *masterBytes = reinterpret_cast<const unsigned char *>(master->constData());
                crypto_kdf_derive_from_key(reinterpret_cast<unsigned char *>(cipherKey.data()),
                                           KeySize, CipherSubkey, KeyContext, masterBytes);
                crypto_kdf_derive_from_key(reinterpret_cast<unsigned char *>(nonceKey.data()),
                                           KeySize, NonceSubkey, KeyContext, masterBytes);
                wipe(*master);
            } else {
                qWarning() << "There is no key for protected secrets: saved passwords and the"
                              " PIN code read as empty and are not stored";
            }
        }
        return !cipherKey.isEmpty();
    }

    // The nonce is a keyed hash of the text: equal texts give equal protected texts, and
    // a text decrypted under the wrong nonce is refused.
    QByteArray nonceOf(const QByteArray &plain) const
    {
        // Different texts get different nonces but for a negligible chance, which is what lets one
        // cipher key serve them all without a random nonce.
        QByteArray nonce(NonceSize, Qt::Uninitialized);
        crypto_generichash(reinterpret_cast<unsigned char *>(nonce.data()), size_t(nonce.size()),
                           reinterpret_cast<const unsigned char *>(plain.constData()),
                           size_t(plain.size()),
                           reinterpret_cast<const unsigned char *>(nonceKey.constData()),
                           size_t(nonceKey.size()));
        return nonce;
    }
};

SecretProtector::CredentialStore::~CredentialStore() = default;

SecretProtector::SecretProtector(const Options &options)
    : d(std::make_unique<Private>())
{
    // A negative result means failure; 1 means already initialized, so further instances pass. The
    // key is not read here, so construction does not wait for the store.
    if (sodium_init() < 0)
        qFatal("The cryptography library cannot start");
    d->options = options;
}

SecretProtector::~SecretProtector() = default;

SecretProtector::Options SecretProtector::defaultOptions()
{
    Options options;
    options.keyFilePath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + u"/.tarviksmart/client.key"_s;
    return options;
}

SecretProtector &SecretProtector::shared()
{
    std::unique_ptr<SecretProtector> &protector = sharedProtector();
    if (!protector)
        protector = std::make_unique<SecretProtector>(sharedOptions());
    return *protector;
}

void SecretProtector::setSharedOptions(const Options &options)
{
    // The old instance wipes its subkeys as it is destroyed, and references taken from shared()
    // before this call are no longer valid.
    sharedOptions() = options;
    sharedProtector().reset();
}

bool SecretProtector::isProtected(const QString &text)
{
    return text.startsWith(ProtectedPrefix);
}

bool SecretProtector::hasKey()
{
    return d->ensureKey();
}

bool SecretProtector::storeUnanswered() const
{
    // Does not start a read itself: it stays false until hasKey, protect or unprotect has first
    // needed the key.
    return d->storeSilent;
}

std::optional<QString> SecretProtector::protect(const QString &plain)
{
    // Checked before the key, so clearing a secret works in a run without one.
    if (plain.isEmpty())
        return QString();
    if (!d->ensureKey())
        return std::nullopt;
    QByteArray text = plain.toUtf8();
    const QByteArray nonce = d->nonceOf(text);
    // For a four-digit PIN: 24 + 4 + 16 = 44 bytes, which become 60 base64 characters, 65 with the
    // prefix.
    QByteArray sealed(nonce.size() + text.size() + TagSize, Qt::Uninitialized);
    std::memcpy(sealed.data(), nonce.constData(), size_t(nonce.size()));
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
            reinterpret_cast<unsigned char *>(sealed.data() + nonce.size()), &sealedSize,
            reinterpret_cast<const unsigned char *>(text.constData()), size_t(text.size()),
            reinterpret_cast<const unsigned char *>(ProtectedFormat.data()),
            size_t(ProtectedFormat.size()), nullptr,
            reinterpret_cast<const unsigned char *>(nonce.constData()),
            reinterpret_cast<const unsigned char *>(d->cipherKey.constData()));
    wipe(text);
    sealed.resize(nonce.size() + qsizetype(sealedSize));
    return ProtectedPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> SecretProtector::unprotect(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Clear text is refused rather than passed through; a caller that may hold some must test
    // isProtected first, as readStoredPassword does.
    if (!isProtected(text)) {
        qWarning() << "A stored secret is not in the protected form";
        return std::nullopt;
    }
    if (!d->ensureKey())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
            QStringView(text).mid(ProtectedPrefix.size()).toLatin1(),
            QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &sealed = decoded.decoded;
    // Must come before the subtraction below, which would go negative for fewer than 40 bytes.
    if (!decoded || sealed.size() < NonceSize + TagSize) {
        qWarning() << "A protected secret is damaged: it reads as empty";
        return std::nullopt;
    }
    QByteArray plain(sealed.size() - NonceSize - TagSize, Qt::Uninitialized);
    unsigned long long plainSize = 0;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const bool opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
                                reinterpret_cast<unsigned char *>(plain.data()), &plainSize,
                                nullptr, nonce + NonceSize, size_t(sealed.size() - NonceSize),
                                reinterpret_cast<const unsigned char *>(ProtectedFormat.data()),
                                size_t(ProtectedFormat.size()), nonce,
                                reinterpret_cast<const unsigned char *>(d->cipherKey.constData()))
                        == 0;
    // The tag is verified first; only then is the nonce recomputed from the plain text. A text
    // sealed under the right key with some other nonce fails here, which keeps one protected form
    // per secret.
    if (!opened || sodium_memcmp(d->nonceOf(plain).constData(), nonce, NonceSize) != 0) {
        wipe(plain);
        qWarning() << "A protected secret does not decrypt under the client's key: it reads as"
                      " empty";
        return std::nullopt;
    }
    QString result = QString::fromUtf8(plain);
    wipe(plain);
    return result;
}
