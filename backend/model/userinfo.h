// A user of the server: login, group and the optional password, zone whitelist and
// access list. Plain value, usable on any thread.
#pragma once

#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace Model {

struct UserInfo
{
    bool operator==(const UserInfo &other) const = default;

    // Whether the user may see and change the zone; defined in tarvik_conversion.
    bool canAccessZone(const QUuid &zone) const;

    QString login; // identifies the user
    // Present only where a password is sent or verified.
    std::optional<QString> password;
    QString group; // the role, which decides the API operations the user may call
    // Unset: every zone may be reached; set: only these (an empty set denies all).
    std::optional<QSet<QUuid>> zonesWhitelist;
    std::optional<QSet<QString>> accessList; // privileges granted; unset when not given
};

} // namespace Model

Q_DECLARE_METATYPE(Model::UserInfo)
