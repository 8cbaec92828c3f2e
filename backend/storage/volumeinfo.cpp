/*
 * Looks up the mounted volume through QStorageInfo on each call, keeping no figures between calls.
 */
#include "storage/volumeinfo.h"

#include <QStorageInfo>

namespace {

class SystemVolumeInfo final : public VolumeInfo
{
public:
    Figures measure(const QString &path) const override
    {
        const QStorageInfo storage(path);
        if (!storage.isValid())
            return {};
        return {storage.bytesTotal(), storage.bytesAvailable(), storage.bytesFree()};
    }
};

} // namespace

VolumeInfo::~VolumeInfo() = default;

const VolumeInfo &VolumeInfo::system()
{
    // Initialised once, even when several threads make the first call together.
    static const SystemVolumeInfo info;
    return info;
}
