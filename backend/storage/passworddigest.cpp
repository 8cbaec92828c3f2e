#include "storage/passworddigest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <iterator>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace PasswordDigest {

namespace {

const QString saltedScheme = u"pbkdf2-sha512"_s;
constexpr int saltBytes = 16;
constexpr int keyBytes = 64;

// PBKDF2-HMAC-SHA512 (RFC 8018), the same key as QPasswordDigestor::deriveKeyPbkdf2 gives.
// The HMAC state keyed with the password is prepared once and copied for every round, and
// no round allocates: Qt's version keys the HMAC afresh and allocates several buffers in
// each of the hundred thousand rounds, which made every login and every start's password
// check several times slower, and far slower again under a checking allocator. The blocks are
// combined a word at a time: byte by byte, under the test build's checks, that took as long as
// the hashing itself, at every login of every test.
static_assert(keyBytes == crypto_auth_hmacsha512_BYTES, "the key is one PBKDF2 block");
constexpr int keyWords = keyBytes / int(sizeof(quint64));
static_assert(keyWords * int(sizeof(quint64)) == keyBytes, "the block is whole words");

QByteArray deriveKey(const QString &password, const QByteArray &salt, int iterations)
{
    static const bool sodiumReady = sodium_init() >= 0;
    if (!sodiumReady || iterations < 1)
        return {};
    const QByteArray secret = password.toUtf8();
    crypto_auth_hmacsha512_state keyed;
    crypto_auth_hmacsha512_init(&keyed, reinterpret_cast<const unsigned char *>(secret.constData()),
                                size_t(secret.size()));
    // The first and only block: the salt followed by the block number 1, big-endian.
    const unsigned char blockNumber[4] = {0, 0, 0, 1};
    quint64 chainedWords[keyWords];
    quint64 keyWordsMade[keyWords];
    unsigned char *chained = reinterpret_cast<unsigned char *>(chainedWords);
    unsigned char *key = reinterpret_cast<unsigned char *>(keyWordsMade);
    crypto_auth_hmacsha512_state state = keyed;
    crypto_auth_hmacsha512_update(&state, reinterpret_cast<const unsigned char *>(salt.constData()),
                                  quint64(salt.size()));
    crypto_auth_hmacsha512_update(&state, blockNumber, sizeof blockNumber);
    crypto_auth_hmacsha512_final(&state, chained);
    std::copy(std::begin(chainedWords), std::end(chainedWords), std::begin(keyWordsMade));
    for (int i = 1; i < iterations; ++i) {
        state = keyed;
        crypto_auth_hmacsha512_update(&state, chained, keyBytes);
        crypto_auth_hmacsha512_final(&state, chained);
        for (int word = 0; word < keyWords; ++word)
            keyWordsMade[word] ^= chainedWords[word];
    }
    const QByteArray derived(reinterpret_cast<const char *>(key), keyBytes);
    sodium_memzero(&keyed, sizeof keyed);
    sodium_memzero(&state, sizeof state);
    sodium_memzero(chainedWords, sizeof chainedWords);
    sodium_memzero(keyWordsMade, sizeof keyWordsMade);
    return derived;
}

bool isLowerOrUpperHex(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

} // namespace

QString make(const QString &password, int iterations)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          saltBytes / int(sizeof(quint32)));
    const QByteArray key = deriveKey(password, salt, iterations);
    return u"%1$%2$%3$%4"_s.arg(saltedScheme)
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

Match check(const QString &password, const QString &stored)
{
    if (stored.size() == 128 && isLowerOrUpperHex(stored)) {
        const QByteArray expected = QByteArray::fromHex(stored.toLatin1());
        const QByteArray given
                = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha512);
        return equalInConstantTime(given, expected) ? Match::YesOutdated : Match::No;
    }

    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != saltedScheme)
        return Match::No;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations < 1 || iterations > MaximumIterations)
        return Match::No;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != keyBytes)
        return Match::No;
    return equalInConstantTime(deriveKey(password, salt.decoded, iterations), key.decoded)
                   ? Match::Yes
                   : Match::No;
}

QString unsaltedHex(const QString &password)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha512).toHex());
}

bool equalInConstantTime(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // volatile keeps the compiler from turning the loop into an early-exit comparison.
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference
                     | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return difference == 0;
}

} // namespace PasswordDigest
