/*
 * Turns the data cache's image items into rows with picture URLs. Each list is filtered by the
 * user's access and merged into m_rows; an item whose file is known gets its URL at once,
 * otherwise the picture is requested and onImageReceived later stores it and fills in the URL. A
 * change of users replays the cached list when the filter is stale. Edits work on copies and only
 * send requests, so m_rows changes in these two handlers alone. Reading a new picture's file is
 * the one job handed to the thread pool.
 */
#include "models/imageitemslistmodel.h"

#include "models/saveanswer.h"
#include "models/userslistmodel.h"
#include "storage/atomicfile.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

ImageItemsListModel::ImageItemsListModel(AbstractBackendCommunicator *communicator,
                                         UsersListModel *usersModel, QObject *parent,
                                         const Clock &clock)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_usersModel(usersModel)
    , m_cache(u"imageitemscache"_s, CacheMaxAge, clock)
    , m_access(usersModel)
{
    connect(&communicator->cache(), &BackendDataCache::imageItemsChanged, this,
            &ImageItemsListModel::onImageItemsUpdated);
    // Queued, so that a picture announced from within getImage is handled after
    // onImageItemsUpdated has put its new rows in place. Handled directly, it would search the old
    // rows and the new one would keep an empty URL.
    connect(communicator, &AbstractBackendCommunicator::imageReceived, this,
            &ImageItemsListModel::onImageReceived, Qt::QueuedConnection);
    connect(usersModel, &UsersListModel::usersChanged, this,
            &ImageItemsListModel::onUsersChanged);
}

// The cache's housekeeping runs with the members' destruction.
ImageItemsListModel::~ImageItemsListModel() = default;

int ImageItemsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ImageItemsListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index of another model and a row past the end, which a view may still hold after
    // rows have gone.
    if (!index.isValid() || index.model() != this || index.row() >= int(m_rows.size()))
        return {};
    const Item &row = m_rows[std::size_t(index.row())];
    const Model::ImageItem &item = row.item;
    switch (role) {
    case UidRole:
        return item.uid.toString();
    case PartUidRole:
        return item.partUid.toString();
    case NameRole:
        return item.name;
    case XRole:
        return item.x;
    case YRole:
        return item.y;
    case WidthRole:
        return item.width;
    case HeightRole:
        return item.height;
    case OpacityRole:
        return item.opacity;
    case CropXRole:
        return item.cropX;
    case CropYRole:
        return item.cropY;
    case CropWidthRole:
        return item.cropWidth;
    case CropHeightRole:
        return item.cropHeight;
    case OnTopRole:
        return item.onTop;
    case LockedRole:
        return item.locked;
    case UrlRole:
        return row.url;
    default:
        return {};
    }
}

QHash<int, QByteArray> ImageItemsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},
            {PartUidRole, "partUid"},
            {NameRole, "name"},
            {XRole, "x"},
            {YRole, "y"},
            {WidthRole, "width"},
            {HeightRole, "height"},
            {OpacityRole, "opacity"},
            {CropXRole, "cropX"},
            {CropYRole, "cropY"},
            {CropWidthRole, "cropWidth"},
            {CropHeightRole, "cropHeight"},
            {OnTopRole, "onTop"},
            {LockedRole, "locked"},
            {UrlRole, "url"},
    };
    return roles;
}

QString ImageItemsListModel::cacheName(const QUuid &uid)
{
    // The 16 raw bytes in hexadecimal, without braces or hyphens:
    // {00112233-4455-6677-8899-aabbccddeeff} becomes 00112233445566778899aabbccddeeff.
    return QString::fromLatin1(uid.toRfc4122().toHex());
}

void ImageItemsListModel::onImageItemsUpdated(const std::vector<Model::ImageItem> &imageItems)
{
    // The new list is built aside, so m_rows still matches what the views know until the merge.
    std::vector<Item> rows;
    rows.reserve(imageItems.size());
    const Model::UserInfo user = m_access.filterUser();
    for (const Model::ImageItem &item : imageItems) {
        if (!user.canAccessZone(item.uid))
            continue;
        Item row;
        row.item = item;
        // Only the row's copy gets the shown sizes, not the data cache's item. change and
        // moveImageItemsByOffset start from the row, so these are the sizes they send back.
        row.item.width = PlanItems::shownSize(item.width);
        row.item.height = PlanItems::shownSize(item.height);
        row.item.cropWidth = PlanItems::shownSize(item.cropWidth);
        row.item.cropHeight = PlanItems::shownSize(item.cropHeight);
        const QString name = cacheName(item.uid);
        if (m_cache.contains(name)) {
            // A file found at construction counts as unused until now; without this mark the cache
            // could delete a picture still on a plan once it is older than the age limit.
            m_cache.insert(name);
            row.url = QUrl::fromLocalFile(m_cache.filePath(name));
        } else {
            // Asked again on every list until it arrives: a failed fetch gets another go.
            m_communicator->getImage(item.uid);
        }
        rows.push_back(std::move(row));
    }

    // Rows are matched by uid, the one identity that survives an edit: change sends other fields
    // under the same uid.
    DiffTransform<std::vector, Item> transform(
            m_rows, std::move(rows), [](const Item &row) { return row.item.uid; }, this);
    transform.apply();
    finishMerge();
}

void ImageItemsListModel::onImageReceived(const QUuid &uid, const Model::ImageItem::Image &image)
{
    // No bytes is no picture: kept, it would be trusted and never fetched again.
    if (image.data.isEmpty()) {
        qWarning() << "The picture of" << uid << "arrived empty: discarded";
        return;
    }
    const QString path = m_cache.filePath(cacheName(uid));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isSymLink()) {
        // Not ours to write through: the link goes, the download takes its place.
        QFile::remove(path);
    }
    // Written whole or not at all: the cache trusts any file it finds.
    QString reason;
    // After a failed write nothing is marked in the cache and no URL is set, so a picture not yet
    // listed there is requested again with the next list.
    if (!AtomicFile::write(path, image.data, &reason)) {
        qWarning().noquote() << "Cannot write the picture" << path << ":" << reason;
        return;
    }
    // Marked only once the file is complete: from here on contains answers true and
    // onImageItemsUpdated stops requesting this picture.
    m_cache.insert(path);
    const QUrl url = QUrl::fromLocalFile(path);
    // The item may have been removed or hidden since the request. Then no row matches, and the
    // stored file simply waits for a later list.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Item &row = m_rows[std::size_t(i)];
        if (row.item.uid != uid)
            continue;
        row.url = url;
        const QModelIndex at = index(i, 0);
        emit dataChanged(at, at, {UrlRole});
        break;
    }
}

// Replays the data cache's full list, because m_rows lacks the items the previous filter left out
// and could not bring them back.
void ImageItemsListModel::onUsersChanged()
{
    // A new whitelist hides pictures at once, a lifted one shows them again.
    if (m_access.isStale())
        onImageItemsUpdated(m_communicator->cache().imageItems());
}

// ---------------------------------------------------------------------------------------
// Edits: requests only; the rows follow the server's next list.

const ImageItemsListModel::Item *ImageItemsListModel::findRow(const QUuid &uid) const
{
    // The pointer leads into m_rows and is good only until the next merge, so change copies the
    // item at once. Text that is no uid parses to a null uid and normally finds nothing.
    for (const Item &row : m_rows) {
        if (row.item.uid == uid)
            return &row;
    }
    return nullptr;
}

namespace {

struct ReadPicture
{
    Model::ImageItem::Image image;
    QSize size; // invalid when the bytes are no picture this client can show
};

// Runs in the thread pool, hence a free function that sees only its path and returns everything by
// value.
ReadPicture readPicture(const QString &path)
{
    ReadPicture read{Model::ImageItem::Image::fromFile(path), {}};
    QBuffer bytes(&read.image.data);
    bytes.open(QIODevice::ReadOnly);
    QImageReader reader(&bytes);
    // The format is told from the bytes, so a wrong file extension does not matter. The size comes
    // from the format's own header where the format offers it, without decoding the whole picture.
    reader.setDecideFormatFromContent(true);
    read.size = reader.size();
    return read;
}

} // namespace

QRectF ImageItemsListModel::placeNewPicture(const QSize &own, const QPointF &point,
                                            const QRectF &visible)
{
    // Rounding the near edges up and the far edges down leaves whole units inside the area. A
    // visible area at (10.4, 20.6) of 200 x 100 gives left 11, top 21, width 199 and height 99.
    const double left = std::ceil(visible.left());
    const double top = std::ceil(visible.top());
    const double width = std::floor(visible.right()) - left;
    const double height = std::floor(visible.bottom()) - top;
    // Also keeps the clamps below valid: their upper bound must not lie under the lower one.
    if (width < 1 || height < 1)
        return QRectF(point, QSizeF(own));
    QSizeF size(own);
    if (size.width() > width || size.height() > height) {
        size.scale(width, height, Qt::KeepAspectRatio);
        // Rounding down keeps the picture inside, and the minimum of 1 keeps a thin one visible:
        // 1000 x 1 scaled to a width of 100 would otherwise have height 0.
        size = QSizeF(std::max(1.0, std::floor(size.width())), std::max(1.0, std::floor(size.height())));
    }
    // In the area above, a 400 x 300 picture becomes 132 x 99. Dropped at (150, 50), its x is
    // limited to 11 + 199 - 132 = 78 and its y to 21, so it ends at (78, 21).
    const double x = std::clamp(std::round(point.x()), left, left + width - size.width());
    const double y = std::clamp(std::round(point.y()), top, top + height - size.height());
    return QRectF(QPointF(x, y), size);
}

void ImageItemsListModel::add(const QString &filePath, const QString &partUid, double x,
                              double y, const QRectF &visible, const QJSValue &callback)
{
    const QUrl url(filePath, QUrl::TolerantMode);
    Model::ImageItem item{QUuid()};
    item.partUid = QUuid::fromString(partUid);
    item.name = QUrl(filePath, QUrl::TolerantMode).fileName();
    // A picture may be large and its file slow to read: the window does not wait for it.
    auto *reading = new QFutureWatcher<ReadPicture>(this);
    // Connected before setFuture, so the end of even a very quick read is heard. The captures are
    // copies because add has returned by then, and with the model as context the handler dies with
    // it.
    connect(reading, &QFutureWatcherBase::finished, this,
            [this, reading, item, url, filePath, callback, visible, x, y]() mutable {
                // Deferred, since this code runs inside the watcher's own signal.
                reading->deleteLater();
                const ReadPicture read = reading->result();
                // Stored without a size, a picture the client cannot show has none on the
                // plan either: it could never be seen, picked or moved there.
                if (!read.size.isValid() || read.size.isEmpty()) {
                    emit m_communicator->errorsReceived(
                            {{QStringLiteral("image_unreadable"),
                              tr("Не удалось прочитать файл изображения"),
                              url.isLocalFile() ? url.toLocalFile() : filePath}});
                    // The screen hears of no new item.
                    callJsWithUids({}, callback);
                    return;
                }
                item.image = read.image;
                const QRectF placed = placeNewPicture(read.size, QPointF(x, y), visible);
                item.x = placed.x();
                item.y = placed.y();
                item.width = placed.width();
                item.height = placed.height();
                m_communicator->addImageItem(
                        item, deferUidCallbackUntilRows(callback, m_communicator->clock()));
            });
    // A URL that is not a local file gives an empty path here; the error above then shows the text
    // as it was passed in.
    reading->setFuture(QtConcurrent::run(&readPicture, url.toLocalFile()));
}

bool ImageItemsListModel::change(const QString &uid, const QVariantMap &item,
                                 const QJSValue &answer)
{
    const Item *row = findRow(QUuid::fromString(uid));
    if (!row) {
        // Gone from the server's list meanwhile: the editor keeps its edits and says why.
        if (answer.isCallable())
            SaveAnswer::callScript(answer, {SaveAnswer::missingRecord(*m_communicator, tr("Не сохранено: изображение удалено на сервере"))});
        return false;
    }
    // A copy: fields the map does not name keep the row's values, and the row itself stays as it
    // is until the server's next list.
    Model::ImageItem changed = row->item;
    const auto has = [&item](const char *key) { return item.contains(QLatin1String(key)); };
    const auto value = [&item](const char *key) { return item.value(QLatin1String(key)); };
    if (has("name"))
        changed.name = value("name").toString();
    // A moved left or top edge keeps the opposite edge where it was, as far as there is one:
    // an edge moved past it leaves no size below 0 (an old picture stored as 0 x 0 simply
    // moves).
    if (has("x")) {
        // With x 10 and width 100 the right edge is at 110; moving x to 30 leaves width 80 and the
        // edge at 110.
        const double x = value("x").toDouble();
        changed.width = std::max(0.0, changed.width - (x - changed.x));
        changed.x = x;
    }
    if (has("y")) {
        const double y = value("y").toDouble();
        changed.height = std::max(0.0, changed.height - (y - changed.y));
        changed.y = y;
    }
    // Must follow the edge handling: a given width replaces the one derived from x, so x 30
    // together with width 100 moves the picture without resizing it.
    if (has("width"))
        changed.width = value("width").toDouble();
    if (has("height"))
        changed.height = value("height").toDouble();
    if (has("partUid"))
        changed.partUid = QUuid::fromString(value("partUid").toString());
    if (has("opacity"))
        changed.opacity = value("opacity").toDouble();
    // The crop rectangle follows the same rule and order: edges first, then any explicit crop
    // size.
    if (has("cropX")) {
        const double x = value("cropX").toDouble();
        changed.cropWidth = std::max(0.0, changed.cropWidth - (x - changed.cropX));
        changed.cropX = x;
    }
    if (has("cropY")) {
        const double y = value("cropY").toDouble();
        changed.cropHeight = std::max(0.0, changed.cropHeight - (y - changed.cropY));
        changed.cropY = y;
    }
    if (has("cropWidth"))
        changed.cropWidth = value("cropWidth").toDouble();
    if (has("cropHeight"))
        changed.cropHeight = value("cropHeight").toDouble();
    if (has("onTop"))
        changed.onTop = value("onTop").toBool();
    if (has("locked"))
        changed.locked = value("locked").toBool();
    m_communicator->changeImageItems({changed}, SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

void ImageItemsListModel::moveImageItemsByOffset(const QStringList &uids, double offsetX,
                                                 double offsetY)
{
    // As a set, a uid listed twice still moves its picture once; uids without a row are passed
    // over.
    QSet<QUuid> wanted;
    for (const QString &uid : uids)
        wanted.insert(QUuid::fromString(uid));
    std::vector<Model::ImageItem> moved;
    for (const Item &row : m_rows) {
        if (!wanted.contains(row.item.uid))
            continue;
        Model::ImageItem item = row.item;
        // Position alone changes, so both edges shift together, unlike a new x given to change.
        item.x += offsetX;
        item.y += offsetY;
        moved.push_back(std::move(item));
    }
    // The whole selection goes as one request, and none is sent when nothing matched.
    if (!moved.empty())
        m_communicator->changeImageItems(moved);
}

void ImageItemsListModel::remove(const QStringList &uids, const QJSValue &callback)
{
    std::vector<Model::ImageItem> items;
    items.reserve(std::size_t(uids.size()));
    // Only uids are filled in, and they are not looked up in the rows: unlike change, this also
    // sends a uid that has no row here.
    for (const QString &uid : uids)
        items.emplace_back(QUuid::fromString(uid));
    m_communicator->removeImageItems(items, [callback]() mutable {
        if (callback.isCallable())
            callback.call();
    });
}
