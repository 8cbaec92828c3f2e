// The pictures on the plans that the logged-in user may see, for QML: the context property
// "imageItemsListModel". Each row is a published image item with the "file:" URL of its
// picture in the file cache folder "imageitemscache", where each picture is kept under its
// item's uid (32 hexadecimal digits) and fetched only when the folder lacks it. Rows follow
// the data cache's image item list; the edits only send requests. GUI thread.
#pragma once

#include "models/filecache.h"
#include "models/planitems.h"
#include "models/uidkeyabstractlistmodel.h"

#include "model/imageitem.h"
#include "storage/clock.h"

#include <QJSValue>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <vector>

class UsersListModel;

class ImageItemsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        PartUidRole,
        NameRole,
        XRole,
        YRole,
        WidthRole,
        HeightRole,
        OpacityRole,
        CropXRole,
        CropYRole,
        CropWidthRole,
        CropHeightRole,
        OnTopRole,
        LockedRole,
        UrlRole,
    };
    Q_ENUM(Roles)

    struct Item
    {
        Model::ImageItem item;
        QUrl url; // empty while the picture is not in the cache
    };

    // Cached pictures unused for this long (seconds) go at shutdown.
    static constexpr qint64 CacheMaxAge = 2592000;

    // Both must outlive the model; `clock` gives the cache's housekeeping time.
    ImageItemsListModel(AbstractBackendCommunicator *communicator, UsersListModel *usersModel,
                        QObject *parent = nullptr, const Clock &clock = Clock::system());
    ~ImageItemsListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString cacheFolder() const { return m_cache.folder(); }
    // The cache file name of an item's picture: its uid's 32 lower-case hexadecimal digits.
    static QString cacheName(const QUuid &uid);

    // filePath: a "file:" URL; the picture goes with the new item at (x, y) in its own size,
    // placed by placeNewPicture in `visible`, the part of the plan the operator sees (canvas
    // units). The callback gets the new uid once its row exists, or no uid when the item is
    // not added: a file that cannot be read, or holds no picture this client can show, sends
    // nothing and is reported as the error "image_unreadable".
    Q_INVOKABLE void add(const QString &filePath, const QString &partUid, double x, double y,
                         const QRectF &visible, const QJSValue &callback);
    // The rectangle a new picture of size `own` takes: its own size when that fits the whole
    // units of `visible`, else as large as fits them with its proportions kept; its top-left
    // corner at `point`, moved back only as far as needed to lie inside them. Without a
    // visible area of at least one unit each way, its own size at `point`.
    static QRectF placeNewPicture(const QSize &own, const QPointF &point, const QRectF &visible);
    // item: the fields to change by role name; "x", "y", "cropX" and "cropY" move one edge
    // and keep the opposite one. A function `answer` hears the server's answer: the refusal's
    // text, empty once it took the change (SaveAnswer::toScript). True when the change went,
    // and so will be answered.
    Q_INVOKABLE bool change(const QString &uid, const QVariantMap &item,
                            const QJSValue &answer = QJSValue());
    Q_INVOKABLE void moveImageItemsByOffset(const QStringList &uids, double offsetX,
                                            double offsetY);
    // The callback runs without arguments once the server confirms.
    Q_INVOKABLE void remove(const QStringList &uids, const QJSValue &callback);

private slots:
    void onImageItemsUpdated(const std::vector<Model::ImageItem> &imageItems);
    void onImageReceived(const QUuid &uid, const Model::ImageItem::Image &image);

private:
    void onUsersChanged();
    const Item *findRow(const QUuid &uid) const;

    AbstractBackendCommunicator *m_communicator;
    UsersListModel *m_usersModel;
    std::vector<Item> m_rows;
    FileCache m_cache;
    PlanItems::AccessFilter m_access;
};
