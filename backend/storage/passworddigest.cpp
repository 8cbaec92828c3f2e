#include "storage/passworddigest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PasswordDigest {

namespace {

const QString saltedScheme = u"pbkdf2-sha512"_s;
constexpr int saltBytes = 16;
constexpr int keyBytes = 64;

QByteArray deriveKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha512, password.toUtf8(), salt,
                                              iterations, keyBytes);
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
