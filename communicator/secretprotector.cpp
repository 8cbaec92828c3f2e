#include "communicator/secretprotector.h"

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
constexpr char KeyContext[crypto_kdf_CONTEXTBYTES + 1] = "TarvikSP";
constexpr quint64 CipherSubkey = 1;
constexpr quint64 NonceSubkey = 2;
constexpr qsizetype NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype TagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

static_assert(SecretProtector::KeySize == crypto_kdf_KEYBYTES);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == crypto_kdf_KEYBYTES);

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

QByteArray randomKey()
{
    QByteArray key(SecretProtector::KeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// What the credential store said about the key.
struct StoreAnswer
{
    enum Kind { Found, NotFound, NoAnswer } kind = NoAnswer;
    QByteArray key;
};

// Runs one job of the credential store and waits for it at most `timeout`. A job that
// outlives the wait deletes itself when it ends.
template<typename JobType, typename Prepare>
std::optional<QKeychain::Error> runStoreJob(const SecretProtector::Options &options,
                                            const Prepare &prepare, QByteArray *readData)
{
    auto *job = new JobType(options.storeService);
    job->setAutoDelete(true);
    job->setKey(options.storeKey);
    prepare(*job);
    std::optional<QKeychain::Error> result;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finished) {
        result = finished->error();
        if (readData && result == QKeychain::NoError) {
            if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                *readData = reader->binaryData();
        }
        loop.quit();
    });
    QTimer::singleShot(options.storeTimeout, &loop, &QEventLoop::quit);
    job->start();
    if (!result)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

StoreAnswer readStore(const SecretProtector::Options &options)
{
    QByteArray data;
    const auto error = runStoreJob<QKeychain::ReadPasswordJob>(
            options, [](QKeychain::ReadPasswordJob &) {}, &data);
    StoreAnswer answer;
    if (!error) {
        qWarning() << "The credential store did not answer in time: the key file is used";
    } else if (*error == QKeychain::NoError) {
        if (data.size() == SecretProtector::KeySize) {
            answer.kind = StoreAnswer::Found;
            answer.key = data;
        } else {
            qWarning() << "The credential store holds a key of the wrong size: the key file is"
                          " used";
        }
        wipe(data);
    } else if (*error == QKeychain::EntryNotFound) {
        answer.kind = StoreAnswer::NotFound;
    } else {
        qWarning() << "The credential store cannot be used (error" << int(*error)
                   << "): the key file is used";
    }
    return answer;
}

bool writeStore(const SecretProtector::Options &options, const QByteArray &key)
{
    const auto error = runStoreJob<QKeychain::WritePasswordJob>(
            options, [&key](QKeychain::WritePasswordJob &job) { job.setBinaryData(key); },
            nullptr);
    if (error == QKeychain::NoError)
        return true;
    qWarning() << "The key cannot be kept in the credential store (error"
               << (error ? int(*error) : -1) << "): the key file is used";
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
    QByteArray key = file.read(SecretProtector::KeySize + 1);
    if (key.size() != SecretProtector::KeySize) {
        wipe(key);
        qWarning().noquote() << u"The key file %1 holds no key"_s.arg(path);
        return std::nullopt;
    }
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        return false;
    if (file.write(key) != key.size() || !file.flush()) {
        qWarning().noquote() << u"The key file %1 cannot be written: %2"_s.arg(path,
                                                                                 file.errorString());
        file.close();
        file.remove();
        return false;
    }
    return true;
}

std::optional<QByteArray> readOrCreateKeyFile(const QString &path)
{
    if (path.isEmpty()) {
        qWarning() << "No key file is set: protected secrets cannot be read or written";
        return std::nullopt;
    }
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
            StoreAnswer answer = readStore(options);
            if (answer.kind == StoreAnswer::Found)
                return answer.key;
            if (answer.kind == StoreAnswer::NotFound) {
                // A key file of a run without the store keeps serving the secrets it
                // protected.
                std::optional<QByteArray> key = QFileInfo::exists(options.keyFilePath)
                                                        ? readKeyFile(options.keyFilePath)
                                                        : std::optional(randomKey());
                if (!key)
                    key = randomKey();
                if (writeStore(options, *key))
                    return key;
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
        QByteArray nonce(NonceSize, Qt::Uninitialized);
        crypto_generichash(reinterpret_cast<unsigned char *>(nonce.data()), size_t(nonce.size()),
                           reinterpret_cast<const unsigned char *>(plain.constData()),
                           size_t(plain.size()),
                           reinterpret_cast<const unsigned char *>(nonceKey.constData()),
                           size_t(nonceKey.size()));
        return nonce;
    }
};

SecretProtector::SecretProtector(const Options &options)
    : d(std::make_unique<Private>())
{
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

std::optional<QString> SecretProtector::protect(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    if (!d->ensureKey())
        return std::nullopt;
    QByteArray text = plain.toUtf8();
    const QByteArray nonce = d->nonceOf(text);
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
