#include "state/view3dbundlearchive.h"

#include "conversion/recordnumbers.h"
#include "model/meshfile.h"
#include "state/zipentries.h"
#include "storage/filemanager.h"

#include <QBuffer>
#include <QCoreApplication>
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

// Logs why the archive is refused, as its developer reads it, and says it to the one who sent
// it in the server's language; false, for the caller to return.
bool refused(QString *reason, const char *text, const QString &argument, const QString &log)
{
    qWarning("3D bundle archive refused: %s", qUtf8Printable(log));
    if (reason) {
        const QString translated = QCoreApplication::translate("View3DBundleArchive", text);
        *reason = argument.isNull() ? translated : translated.arg(argument);
    }
    return false;
}

} // namespace

bool View3DBundleArchive::unpack(const QByteArray &archive, const QDir &target,
                                 const Limits &limits, QString *reason)
{
    const char *const unpackable = QT_TRANSLATE_NOOP("View3DBundleArchive",
                                                     "архив не удалось распаковать");
    // Read from memory, not from a file: an entry whose directory record claims more bytes
    // than the archive holds has the ZIP reader try each of them past its end, which from a
    // file costs a system call a try and made a small archive take seconds.
    QBuffer device;
    device.setData(archive);
    QuaZip zip(&device);
    if (!zip.open(QuaZip::mdUnzip))
        return refused(reason, QT_TRANSLATE_NOOP("View3DBundleArchive", "это не архив ZIP"), {},
                       u"not a readable ZIP archive"_s);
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
            return refused(reason, unpackable, {}, u"its directory cannot be read"_s);
        if (int(entries.size()) >= limits.maxEntries)
            return refused(reason,
                           QT_TRANSLATE_NOOP("View3DBundleArchive", "в архиве больше %1 файлов"),
                           QString::number(limits.maxEntries),
                           u"more than %1 entries"_s.arg(limits.maxEntries));
        Entry entry;
        entry.name = info.name;
        const std::optional<QStringList> parts = ZipEntries::plainParts(info.name, &entry.folder);
        if (!parts)
            return refused(reason,
                           QT_TRANSLATE_NOOP("View3DBundleArchive",
                                             "файл архива «%1» лёг бы вне своей папки"),
                           info.name,
                           u"entry \"%1\" would land outside its folder"_s.arg(info.name));
        if (ZipEntries::isLink(info))
            return refused(reason,
                           QT_TRANSLATE_NOOP("View3DBundleArchive", "файл архива «%1» — ссылка"),
                           info.name, u"entry \"%1\" is a link"_s.arg(info.name));
        if (info.isEncrypted())
            return refused(reason,
                           QT_TRANSLATE_NOOP("View3DBundleArchive", "файл архива «%1» зашифрован"),
                           info.name, u"entry \"%1\" is encrypted"_s.arg(info.name));
        entry.parts = *parts;
        const QString relative = entry.parts.join(u'/');
        if (names.contains(relative))
            return refused(reason,
                           QT_TRANSLATE_NOOP("View3DBundleArchive", "файл архива «%1» дан дважды"),
                           info.name, u"entry \"%1\" is given twice"_s.arg(info.name));
        names.insert(relative);
        entry.size
                = qint64(qMin<quint64>(info.uncompressedSize, quint64(limits.maxTotalSize) + 1));
        total += entry.size;
        if (entry.size > limits.maxEntrySize || total > limits.maxTotalSize)
            return refused(reason,
                           QT_TRANSLATE_NOOP("View3DBundleArchive",
                                             "файл архива «%1» распаковывается больше, чем "
                                             "допустимо"),
                           info.name,
                           u"entry \"%1\" unpacks to more than allowed"_s.arg(info.name));
        entries.push_back(entry);
    }
    if (zip.getZipError() != UNZ_OK)
        return refused(reason, unpackable, {}, u"its directory cannot be read"_s);

    for (const Entry &entry : entries) {
        const QString relative = entry.parts.join(u'/');
        const QString failed = u"entry \"%1\" cannot be unpacked"_s.arg(entry.name);
        if (entry.folder) {
            if (!target.mkpath(relative))
                return refused(reason, unpackable, {}, failed);
            continue;
        }
        if (entry.parts.size() > 1
            && !target.mkpath(QStringList(entry.parts.mid(0, entry.parts.size() - 1)).join(u'/')))
            return refused(reason, unpackable, {}, failed);
        if (!zip.setCurrentFile(entry.name, QuaZip::csSensitive))
            return refused(reason, unpackable, {}, failed);
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return refused(reason, unpackable, {}, failed);
        // The directory's sizes may lie: no more than the declared size is unpacked.
        QString why;
        if (!ZipEntries::unpack(in, target.filePath(relative), entry.size, nullptr, &why))
            return refused(reason, unpackable, {}, why);
    }
    return true;
}

std::optional<Model::View3DBundle> View3DBundleArchive::read(const QByteArray &archive,
                                                             const Limits &limits,
                                                             const Stores &stores,
                                                             QString *reason)
{
    if (reason)
        reason->clear();
    QTemporaryDir unpacked;
    if (!unpacked.isValid()) {
        refused(reason, QT_TRANSLATE_NOOP("View3DBundleArchive", "архив не удалось распаковать"),
                {}, u"no temporary folder to unpack it into"_s);
        return std::nullopt;
    }
    if (!unpack(archive, QDir(unpacked.path()), limits, reason))
        return std::nullopt;
    const QDir folder(unpacked.path());

    const std::optional<QByteArray> manifestText = readFile(folder.filePath(u"manifest.json"_s));
    if (!manifestText) {
        refused(reason, QT_TRANSLATE_NOOP("View3DBundleArchive", "в архиве нет manifest.json"), {},
                u"it has no manifest.json"_s);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument manifest = QJsonDocument::fromJson(*manifestText, &parseError);
    if (parseError.error != QJsonParseError::NoError || !manifest.isObject()) {
        refused(reason,
                QT_TRANSLATE_NOOP("View3DBundleArchive", "manifest.json архива — не объект JSON"),
                {}, u"manifest.json is no JSON object: %1"_s.arg(parseError.errorString()));
        return std::nullopt;
    }
    QString unusable;
    std::optional<Model::View3DBundle> bundle
            = Model::View3DBundle::fromManifest(manifest.toVariant(), &unusable);
    if (!bundle) {
        refused(reason, QT_TRANSLATE_NOOP("View3DBundleArchive", "manifest.json архива не принят: %1"),
                unusable, unusable);
        return std::nullopt;
    }
    for (const Model::View3DItem &item : bundle->items) {
        if (const QStringList invalid = RecordNumbers::invalid(item); !invalid.isEmpty()) {
            refused(reason,
                    QT_TRANSLATE_NOOP("View3DBundleArchive",
                                      "у 3D объекта архива непригодные числа: %1"),
                    item.name + u" ("_s + invalid.join(u", "_s) + u')',
                    u"item \"%1\" has unusable numbers (%2)"_s.arg(item.name,
                                                                   invalid.join(u", "_s)));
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
            refused(reason, QT_TRANSLATE_NOOP("View3DBundleArchive", "в архиве нет модели %1"),
                    path, u"the mesh %1 is missing"_s.arg(path));
            return std::nullopt;
        }
        // Stored, it would reach every client that opens the scene, at every start: a mesh
        // that Quick 3D cannot read safely is refused here.
        if (const MeshFile::Check checked = MeshFile::check(*mesh); !checked.usable()) {
            refused(reason, QT_TRANSLATE_NOOP("View3DBundleArchive", "модель %1 архива повреждена"),
                    path, u"the mesh %1 is damaged (%2)"_s.arg(path, checked.error));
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
            refused(reason,
                    QT_TRANSLATE_NOOP("View3DBundleArchive",
                                      "изображения текстуры «%1» нет в архиве или их несколько"),
                    texture.name,
                    u"the image of texture %1 is missing or ambiguous"_s.arg(texture.name));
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
