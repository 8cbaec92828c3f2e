#include "model/imageitem.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Model {

ImageItem::Image ImageItem::Image::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Image(file.readAll(), QFileInfo(path).suffix());
}

QByteArray imageHash(const ImageItem::Image &image)
{
    return QCryptographicHash::hash(image.data, QCryptographicHash::Sha256);
}

bool isValidImageType(const QString &type)
{
    if (type.isEmpty() || type.size() > 8)
        return false;
    return std::all_of(type.begin(), type.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

QString imageFileName(const QUuid &uid, const QString &type)
{
    if (!isValidImageType(type))
        return {};
    return uid.toString(QUuid::WithBraces) + u'.' + type;
}

bool isImageFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || !isValidImageType(name.mid(dot + 1)))
        return false;
    // Separators of every platform and drive or stream marks; with them gone the name
    // cannot leave the folder.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace Model
