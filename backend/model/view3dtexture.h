// A texture that materials refer to by name; its image lives in the bundle's
// image table. Plain value, usable on any thread.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Model {

struct View3DTexture
{
    Q_GADGET

public:
    // The enumerator names are also the stored texts.
    enum MipFilter : int {
        None = 0,
        Nearest = 1,
        Linear = 2,
    };
    Q_ENUM(MipFilter)

    // Names compare without regard to case; anything unknown is None both ways.
    static QString mipFilterToString(MipFilter filter);
    static MipFilter mipFilterFromString(const QString &text);

    // Reads a texture of a bundle manifest (camelCase keys); never fails.
    static View3DTexture fromVariant(const QVariant &value);

    QString name;
    bool generateMipmaps = false;
    MipFilter mipFilter = None;
    // SHA-256 digest of the image file, the key of the bundle's image table.
    QByteArray imageHash;

    bool operator==(const View3DTexture &other) const = default;
};

} // namespace Model
