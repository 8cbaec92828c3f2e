/*
 * Brings each published texture from its image hash to a local file the scene can load. setBundle
 * matches rows by name and looks each new image up in the file cache; what is missing is asked of
 * the backend by requestMissingImages, and onImageReceived hands matching data to the cache. The
 * cache's check handler then marks the rows ready, so a downloaded image does not count before its
 * file is stored. Readiness goes out as textureReady, which the materials model follows.
 */
#include "models/view3dtextureslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "models/filecache.h"

#include <QHash>
#include <QSet>

Q_LOGGING_CATEGORY(view3DLog, "view3D")

View3DTexturesListModel::View3DTexturesListModel(AbstractBackendCommunicator *communicator,
                                                 FileCache *cache, QObject *parent,
                                                 const Clock &clock)
    : QAbstractListModel(parent)
    , m_communicator(communicator)
    , m_cache(cache)
    , m_clock(&clock)
{
    connect(m_communicator, &AbstractBackendCommunicator::view3DImageReceived, this,
            &View3DTexturesListModel::onImageReceived);
    // A cached image is checked, and a downloaded one stored, off the window's thread: once
    // intact or stored it is ready, once found damaged it is fetched. One that could not be
    // stored stays not ready until a bundle asks for it again.
    m_cache->addCheckHandler(this, [this](const QByteArray &hash, const QString &path,
                                          const QString &storeError) {
        if (path.isEmpty()) {
            if (storeError.isEmpty())
                requestMissingImages();
            return;
        }
        const QUrl url = QUrl::fromLocalFile(path);
        for (int i = 0; i < int(m_rows.size()); ++i) {
            Item &item = m_rows[std::size_t(i)];
            // Rows are matched by hash, not name, so two textures with the same image both become
            // ready, while a row whose image has changed in the meantime is left alone. A row
            // already ready at this url is not told again.
            if (item.imageHash != hash || (item.ready && item.uri == url))
                continue;
            // Both fields are set before the signals, as a receiver may read the row back at once.
            item.uri = url;
            item.ready = true;
            emit dataChanged(index(i), index(i), {ReadyRole, UriRole});
            qCDebug(view3DLog) << "Texture ready:" << item.name;
            emit textureReady(item.name, true);
        }
    });
}

int View3DTexturesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant View3DTexturesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Item &item = m_rows[std::size_t(index.row())];
    switch (role) {
    case NameRole:
        return item.name;
    case GenerateMipmapsRole:
        return item.generateMipmaps;
    case MipFilterRole:
        return Model::View3DTexture::mipFilterToString(item.mipFilter);
    case UriRole:
        return item.uri;
    case ReadyRole:
        return item.ready;
    default:
        return {};
    }
}

QHash<int, QByteArray> View3DTexturesListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {NameRole, "name"},
            {GenerateMipmapsRole, "generateMipmaps"},
            {MipFilterRole, "mipFilter"},
            {UriRole, "uri"},
            {ReadyRole, "ready"},
    };
    return roles;
}

bool View3DTexturesListModel::isTextureReady(const QString &name) const
{
    if (name.isEmpty())
        return true;
    for (const Item &item : m_rows) {
        if (item.name == name)
            return item.ready;
    }
    return false;
}

// Sets ready and uri together, so that a row which is not ready has an empty uri and views get no
// path to a file that is not verified.
bool View3DTexturesListModel::settleFromCache(Item &item)
{
    const QString path = m_cache->verifiedFile(item.imageHash);
    item.ready = !path.isEmpty();
    item.uri = item.ready ? QUrl::fromLocalFile(path) : QUrl();
    return item.ready;
}

void View3DTexturesListModel::setBundle(const Model::View3DBundle &bundle)
{
    QHash<QString, const Model::View3DTexture *> textures;
    for (const Model::View3DTexture &texture : bundle.textures)
        textures.insert(texture.name, &texture);

    for (int i = 0; i < int(m_rows.size());) {
        if (textures.contains(m_rows[std::size_t(i)].name)) {
            ++i;
            continue;
        }
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }

    QSet<QString> present;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Item &item = m_rows[std::size_t(i)];
        const Model::View3DTexture &texture = *textures.value(item.name);
        const bool newImage = texture.imageHash != item.imageHash;
        // Every save of a 3D item publishes the whole bundle: a texture it brought as it was
        // is not told.
        const bool newSampling = texture.generateMipmaps != item.generateMipmaps
                                 || texture.mipFilter != item.mipFilter;
        item.generateMipmaps = texture.generateMipmaps;
        item.mipFilter = texture.mipFilter;
        item.imageHash = texture.imageHash;
        if (newImage) {
            // The waiting time belongs to the old image; without the reset the request for the new
            // one could be held back until it ran out.
            item.lastRequest = QDateTime();
            settleFromCache(item);
            emit dataChanged(index(i), index(i), {ReadyRole, UriRole});
            // Told also when false: a material using this name must stop counting it as ready
            // while the new image is fetched.
            emit textureReady(item.name, item.ready);
        }
        if (newSampling)
            emit dataChanged(index(i), index(i), {GenerateMipmapsRole, MipFilterRole});
        present.insert(item.name);
    }

    for (const Model::View3DTexture &texture : bundle.textures) {
        if (present.contains(texture.name))
            continue;
        present.insert(texture.name);
        Item item;
        item.name = texture.name;
        item.generateMipmaps = texture.generateMipmaps;
        item.mipFilter = texture.mipFilter;
        item.imageHash = texture.imageHash;
        settleFromCache(item);
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.push_back(item);
        endInsertRows();
        emit textureReady(item.name, item.ready);
    }

    // Runs once all rows are in place and covers rows kept from earlier bundles too, so a new
    // bundle also retries images that have not arrived.
    requestMissingImages();
}

void View3DTexturesListModel::requestMissingImages()
{
    const QDateTime now = m_clock->now().toUTC();
    for (Item &item : m_rows) {
        // Skipped before lastRequest is set, so the wait for a check does not itself delay the
        // request if the cached file turns out damaged.
        if (item.ready || m_cache->isChecking(item.imageHash))
            continue;
        // An invalid time means this image was not asked for yet. The limit is inclusive: at
        // exactly RequestIntervalSecs the row still waits.
        if (item.lastRequest.isValid() && item.lastRequest.secsTo(now) <= RequestIntervalSecs)
            continue;
        item.lastRequest = now;
        qCDebug(view3DLog) << "Texture requested:" << item.name
                           << QString::fromLatin1(item.imageHash.toHex());
        m_communicator->getView3DImage(item.imageHash);
    }
}

void View3DTexturesListModel::onImageReceived(const QByteArray &hash,
                                              const Model::View3DImage &image)
{
    const QString hex = QString::fromLatin1(hash.toHex());
    qCDebug(view3DLog) << "Texture received:" << hex;
    // Empty data has a hash too, so it is refused on its own. After a discard the row keeps its
    // lastRequest and can be asked for again only once the interval is over.
    if (image.data.isEmpty() || Model::View3DImage::hash(image.data) != hash) {
        qCDebug(view3DLog) << "Texture discarded, hash mismatch:" << hex;
        return;
    }
    // The row is not marked ready here; the check handler does that once the file is stored.
    m_cache->storeVerified(hash, image.data);
}
