/*
 * Gives QML the client's version text, its three numbers, a display line and the vendor's contact
 * lines. The texts come from the class constants and the build macros; the numbers come from one
 * parse of `Version`, shared by the three getters. An edit of `Version` therefore changes the text
 * and the numbers together.
 */
#include "app/client/versioncontroller.h"

#include <QVersionNumber>

// The vendor's contact lines come from the build (TARVIK_VENDOR_SITE, TARVIK_VENDOR_HOTLINE,
// TARVIK_VENDOR_EMAIL): a build given none shows none rather than invented ones.
#ifndef TARVIK_VENDOR_SITE
#define TARVIK_VENDOR_SITE ""
#endif
#ifndef TARVIK_VENDOR_HOTLINE
#define TARVIK_VENDOR_HOTLINE ""
#endif
#ifndef TARVIK_VENDOR_EMAIL
#define TARVIK_VENDOR_EMAIL ""
#endif

namespace {

const QVersionNumber &parsedVersion()
{
    // Parsed at the first call and kept; C++ makes the initialisation of a local static
    // thread-safe. segmentAt() gives 0 for a segment the text lacks.
    static const QVersionNumber version = QVersionNumber::fromString(VersionController::Version);
    return version;
}

} // namespace

VersionController::VersionController()
    : QObject(nullptr)
{
}

QString VersionController::version() const
{
    return Version.toString();
}

QString VersionController::revision() const
{
    return QStringLiteral("N/A");
}

QString VersionController::verboseVersion() const
{
    return DisplayName.toString() + QLatin1Char(' ') + version();
}

int VersionController::versionMajor() const
{
    return parsedVersion().segmentAt(0);
}

int VersionController::versionMinor() const
{
    return parsedVersion().segmentAt(1);
}

int VersionController::versionPatch() const
{
    return parsedVersion().segmentAt(2);
}

int VersionController::compareVersions(int major, int minor, int patch, int otherMajor,
                                       int otherMinor, int otherPath) const
{
    // Segments compare as numbers: 5.8.0 against 5.10.0 gives -1, though as text "8" would sort
    // after "10".
    const int order = QVersionNumber::compare(QVersionNumber(major, minor, patch),
                                              QVersionNumber(otherMajor, otherMinor, otherPath));
    // QVersionNumber::compare promises just the sign of its result, so it is narrowed to -1, 0 or
    // 1 here.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QString VersionController::vendorSite() const
{
    // QStringLiteral needs a literal at compile time, so the build must define the macro with its
    // quotes.
    return QStringLiteral(TARVIK_VENDOR_SITE);
}

QString VersionController::vendorHotline() const
{
    return QStringLiteral(TARVIK_VENDOR_HOTLINE);
}

QString VersionController::vendorEmail() const
{
    return QStringLiteral(TARVIK_VENDOR_EMAIL);
}
