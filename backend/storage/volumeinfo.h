// Size figures of the disk volume that holds a file, for the history stores' retention and
// for the free space the API reports. The server asks the operating system; tests hand in
// figures of their own. Implementations are safe to use from any thread.
#pragma once

#include <QString>
#include <QtGlobal>

class VolumeInfo
{
public:
    struct Figures
    {
        qint64 total = 0; // size of the whole volume
        qint64 available = 0; // free bytes this program may use
        qint64 free = 0; // free bytes, including those reserved for the system
    };

    virtual ~VolumeInfo();

    // Figures of the volume that holds `path` (a file or a folder); zeros when unknown.
    virtual Figures measure(const QString &path) const = 0;

    // The operating system's figures, shared by the whole process.
    static const VolumeInfo &system();
};
