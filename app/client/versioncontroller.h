// The client's version for QML, and the comparison of three-part version numbers with which
// QML enables features by the connected server's version. No state; any thread.
#pragma once

#include <QObject>
#include <QString>

class VersionController : public QObject
{
    Q_OBJECT

public:
    // The text the program sets as its application version.
    static constexpr QStringView Version = u"5.8.0";
    static constexpr QStringView DisplayName = u"Tarvik Dured";

    VersionController();

    Q_INVOKABLE QString version() const;
    Q_INVOKABLE QString revision() const;
    Q_INVOKABLE QString verboseVersion() const;
    Q_INVOKABLE int versionMajor() const;
    Q_INVOKABLE int versionMinor() const;
    Q_INVOKABLE int versionPatch() const;
    // -1, 0 or 1 as the first version is lower than, equal to or higher than the other.
    Q_INVOKABLE int compareVersions(int major, int minor, int patch, int otherMajor,
                                    int otherMinor, int otherPath) const;
    // The vendor's web address, hotline and e-mail address that the build was given; empty
    // where it was given none.
    Q_INVOKABLE QString vendorSite() const;
    Q_INVOKABLE QString vendorHotline() const;
    Q_INVOKABLE QString vendorEmail() const;
};
