// A texture that materials refer to by name; its image lives in the bundle's
// image table. Plain value, usable on any thread.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace Model {

struct View3DTexture
{
    Q_GADGET

public:
    // The enumerator names are also the stored texts.
    enum MipFilter {
        None = 0,
        Nearest = 1,
        Linear = 2,
    };
    Q_ENUM(MipFilter)

    QString name;
    bool generateMipmaps = false;
    MipFilter mipFilter = None;
    // SHA-256 digest of the image file, the key of the bundle's image table.
    QByteArray imageHash;

    bool operator==(const View3DTexture &other) const = default;
};

} // namespace Model
