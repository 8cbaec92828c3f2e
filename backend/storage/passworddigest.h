// How account passwords are kept: a salted PBKDF2-SHA512 digest whose stored text carries
// its own salt and iteration count, so that the count can be raised later without losing
// older accounts. The unsalted SHA-512 text of older databases is still recognised so that
// those accounts can log in once and be rewritten. Free functions, usable on any thread.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace PasswordDigest {

// Iterations for new digests: under a tenth of a second on a desktop core.
inline constexpr int DefaultIterations = 100000;
// The most a stored text may ask for: a text from a backup could otherwise hold every login
// for as long as it likes.
inline constexpr int MaximumIterations = 1'000'000;

enum class Match {
    No,
    Yes,
    // The password is right, but the stored text is of the older unsalted form and should
    // be replaced by `make` of the same password.
    YesOutdated,
};

// The stored text of a fresh digest with a random salt:
// "pbkdf2-sha512$<iterations>$<salt, base64>$<derived key, base64>".
QString make(const QString &password, int iterations = DefaultIterations);

// Checks a password against a stored text of either form. A stored text of neither form
// (or asking for more than `MaximumIterations`) matches nothing.
Match check(const QString &password, const QString &stored);

// The older form: the SHA-512 of the password's UTF-8 bytes as 128 lower-case hex digits.
QString unsaltedHex(const QString &password);

// Equal contents, compared without an early exit, so that the time taken says nothing
// about where two digests differ. Different lengths compare unequal at once; lengths
// are no secret.
bool equalInConstantTime(QByteArrayView a, QByteArrayView b);

} // namespace PasswordDigest
