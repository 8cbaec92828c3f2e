// Pictures placed on plan parts, the picture payload they share with image zones, and
// the rules for the file names their pictures are kept under. Plain values and pure
// functions, usable on any thread.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace Model {

struct ImageItem
{
    struct Image
    {
        Image() = default;
        Image(const QByteArray &data, const QString &format)
            : format(format)
            , data(data)
        { }

        // The file's suffix as written in its name and all its bytes; empty when the file
        // cannot be opened.
        static Image fromFile(const QString &path);

        bool operator==(const Image &other) const = default;

        QString format; // file-name suffix, such as "png"
        QByteArray data; // the encoded image file
    };

    ImageItem() = default;
    explicit ImageItem(const QUuid &uid)
        : uid(uid)
    { }

    bool operator==(const ImageItem &other) const = default;

    QUuid uid;
    QUuid partUid;
    QString name;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // The shown part of the picture.
    double cropX = 0;
    double cropY = 0;
    double cropWidth = 0;
    double cropHeight = 0;
    double opacity = 1.0;
    bool onTop = false; // drawn above the other plan items
    bool locked = false; // the editor may not move it
    std::optional<Image> image; // only when the picture travels with the record
};

// SHA-256 of the picture's bytes, 32 raw bytes; the format takes no part. Keys image
// zones and the zone picture store.
QByteArray imageHash(const ImageItem::Image &image);

// An image type becomes a file suffix, so only short plain names pass: [a-z0-9]{1,8}.
bool isValidImageType(const QString &type);
// "{uid}.type" for the picture of the item with that uid; empty when the type is not valid.
QString imageFileName(const QUuid &uid, const QString &type);
// A name made as above or otherwise safe to put below the pictures' folder: no folder part
// and a valid image type as suffix.
bool isImageFileName(const QString &name);

} // namespace Model

Q_DECLARE_METATYPE(Model::ImageItem)
Q_DECLARE_METATYPE(Model::ImageItem::Image)
