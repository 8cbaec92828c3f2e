// Zone access of a user, as the request dispatcher and the client's list models decide it.
#include "model/userinfo.h"

namespace Model {

bool UserInfo::canAccessZone(const QUuid &zone) const
{
    if (!zonesWhitelist)
        return true;
    return zonesWhitelist->contains(zone);
}

} // namespace Model
