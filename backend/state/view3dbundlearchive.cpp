#include "state/view3dbundlearchive.h"

#include "conversion/recordnumbers.h"
#include "model/meshfile.h"
#include "state/zipentries.h"
#include "storage/filemanager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

using namespace Qt::StringLiterals;

namespace {

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

bool View3DBundleArchive::unpack(const QByteArray &archive, const QDir &target,
                                 const Limits &limits)
{
    // Read from memory, not from a file: an entry whose directory record claims more bytes
    // than the archive holds has the ZIP reader try each of them past its end, which from a
    // file costs a system call a try and made a small archive take seconds.
    QBuffer device;
    device.setData(archive);
    QuaZip zip(&device);
    if (!zip.open(QuaZip::mdUnzip)) {
        qWarning("3D bundle archive refused: not a readable ZIP archive");
        return false;
    }
    // Every entry is checked before the first byte is written, so that a refused archive
    // leaves nothing behind.
    struct Entry
    {
        QString name;
        QStringList parts;
        bool folder = false;
        qint64 size = 0;
    };
    std::vector<Entry> entries;
    // A name given twice would be unpacked once, by whichever copy came last: what the
    // archive adds would not be what it shows. Folders count, so that a file and a
    // folder of one name are refused alike.
    QSet<QString> names;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        if (int(entries.size()) >= limits.maxEntries) {
            qWarning("3D bundle archive refused: more than %d entries", limits.maxEntries);
            return false;
        }
        Entry entry;
        entry.name = info.name;
        const std::optional<QStringList> parts = ZipEntries::plainParts(info.name, &entry.folder);
        if (!parts) {
            qWarning("3D bundle archive refused: entry \"%s\" would land outside its folder",
                     qUtf8Printable(info.name));
            return false;
        }
        if (ZipEntries::isLink(info)) {
            qWarning("3D bundle archive refused: entry \"%s\" is a link",
                     qUtf8Printable(info.name));
            return false;
        }
        if (info.isEncrypted()) {
            qWarning("3D bundle archive refused: entry \"%s\" is encrypted",
                     qUtf8Printable(info.name));
            return false;
        }
        entry.parts = *parts;
        const QString relative = entry.parts.join(u'/');
        if (names.contains(relative)) {
            qWarning("3D bundle archive refused: entry \"%s\" is given twice",
                     qUtf8Printable(info.name));
            return false;
        }
        names.insert(relative);
        entry.size
                = qint64(qMin<quint64>(info.uncompressedSize, quint64(limits.maxTotalSize) + 1));
        total += entry.size;
        if (entry.size > limits.maxEntrySize || total > limits.maxTotalSize) {
            qWarning("3D bundle archive refused: entry \"%s\" unpacks to more than allowed",
                     qUtf8Printable(info.name));
            return false;
        }
        entries.push_back(entry);
    }
    if (zip.getZipError() != UNZ_OK)
        return false;

    for (const Entry &entry : entries) {
        const QString relative = entry.parts.join(u'/');
        if (entry.folder) {
            if (!target.mkpath(relative))
                return false;
            continue;
        }
        if (entry.parts.size() > 1
            && !target.mkpath(QStringList(entry.parts.mid(0, entry.parts.size() - 1)).join(u'/')))
            return false;
        if (!zip.setCurrentFile(entry.name, QuaZip::csSensitive))
            return false;
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        // The directory's sizes may lie: no more than the declared size is unpacked.
        QString reason;
        if (!ZipEntries::unpack(in, target.filePath(relative), entry.size, nullptr, &reason)) {
            qWarning("3D bundle archive not unpacked: %s", qUtf8Printable(reason));
            return false;
        }
    }
    return true;
}

std::optional<Model::View3DBundle> View3DBundleArchive::read(const QByteArray &archive,
                                                             const Limits &limits,
                                                             const Stores &stores)
{
    QTemporaryDir unpacked;
    if (!unpacked.isValid() || !unpack(archive, QDir(unpacked.path()), limits))
        return std::nullopt;
    const QDir folder(unpacked.path());

    const std::optional<QByteArray> manifestText = readFile(folder.filePath(u"manifest.json"_s));
    if (!manifestText) {
        qWarning("3D bundle archive refused: it has no manifest.json");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument manifest = QJsonDocument::fromJson(*manifestText, &parseError);
    if (parseError.error != QJsonParseError::NoError || !manifest.isObject()) {
        qWarning("3D bundle archive refused: manifest.json is no JSON object: %s",
                 qUtf8Printable(parseError.errorString()));
        return std::nullopt;
    }
    QString reason;
    std::optional<Model::View3DBundle> bundle
            = Model::View3DBundle::fromManifest(manifest.toVariant(), &reason);
    if (!bundle) {
        qWarning("3D bundle archive refused: %s", qUtf8Printable(reason));
        return std::nullopt;
    }
    for (const Model::View3DItem &item : bundle->items) {
        if (const QStringList invalid = RecordNumbers::invalid(item); !invalid.isEmpty()) {
            qWarning("3D bundle archive refused: item \"%s\" has unusable numbers (%s)",
                     qUtf8Printable(item.name), qUtf8Printable(invalid.join(u", "_s)));
            return std::nullopt;
        }
    }

    // One file at a time, straight into the store; the controller's bundle never holds it.
    // An item without its mesh or a texture without its image would be answered as added
    // and then be gone at the next start: such an archive is refused.
    for (Model::View3DItem &item : bundle->items) {
        QString path = QString::fromLatin1(item.modelHash);
        if (!path.endsWith(u".mesh"_s))
            path += u".mesh"_s;
        const std::optional<QByteArray> mesh = readFile(folder.filePath(path));
        if (!mesh) {
            qWarning("3D bundle archive refused: the mesh %s is missing", qUtf8Printable(path));
            return std::nullopt;
        }
        // Stored, it would reach every client that opens the scene, at every start: a mesh
        // that Quick 3D cannot read safely is refused here.
        if (const MeshFile::Check checked = MeshFile::check(*mesh); !checked.usable()) {
            qWarning("3D bundle archive refused: the mesh %s is damaged (%s)",
                     qUtf8Printable(path), qUtf8Printable(checked.error));
            return std::nullopt;
        }
        item.modelHash = Model::View3DModel::hash(*mesh);
        if (!stores.addMesh(*mesh))
            return std::nullopt;
    }
    for (Model::View3DTexture &texture : bundle->textures) {
        const std::vector<QString> matches
                = FileManager::findFiles(folder, {QString::fromUtf8(texture.imageHash) + u'*'});
        std::optional<QByteArray> data;
        if (matches.size() == 1)
            data = readFile(folder.filePath(matches.front()));
        if (!data) {
            qWarning("3D bundle archive refused: the image of texture %s is missing or ambiguous",
                     qUtf8Printable(texture.name));
            return std::nullopt;
        }
        Model::View3DImage image;
        image.data = std::move(*data);
        image.type = QFileInfo(matches.front()).suffix();
        texture.imageHash = Model::View3DImage::hash(image.data);
        if (!stores.addImage(image))
            return std::nullopt;
    }
    return bundle;
}
