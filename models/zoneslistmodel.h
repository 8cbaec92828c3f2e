// The zones the logged-in user may see, for QML: the context property "zonesListModel" and
// the singleton "ZonesListModel" of "ZonesListModel" 1.0, which also carries the enumerations
// `Shape` and `TextShape`. Each row is a published zone with its plan part's name, the
// schedule days that name it, a sort key, its live power, manual mode, fault count, zone
// state colour and text, and the local file of its image. Rows change only when a zone list
// is merged; the parts, schedules, devices and zone states each keep a table of their own
// and update fields in place. The edits only send requests. Zone images are fetched by
// their SHA-256 digest, checked, and kept in the file cache folder "zone_images".
// GUI thread.
#pragma once

#include "models/filecache.h"
#include "models/planitems.h"
#include "models/uidkeyabstractlistmodel.h"

#include "model/devicestate.h"
#include "model/imageitem.h"
#include "model/scheduleday.h"
#include "model/shoppart.h"
#include "model/userinfo.h"
#include "model/zone.h"
#include "storage/clock.h"

#include <QColor>
#include <QHash>
#include <QJSValue>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

class ColorTheme;
class DevicesListModelBase;
class UsersListModel;

class ZonesListModel : public UidKeyAbstractListModel
{
    Q_OBJECT

public:
    enum Shape {
        ShapeRectangle = 0,
        ShapeTriangle = 1,
        ShapeDot = 2,
        ShapeNone = 3,
        ShapeImage = 4,
    };
    Q_ENUM(Shape)

    enum TextShape {
        TextAutomatic = 0,
        TextManual = 1,
        TextHidden = 2,
    };
    Q_ENUM(TextShape)

    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        ScheduleNameRole,
        XRole,
        YRole,
        WidthRole,
        HeightRole,
        PartUidRole,
        PartNameRole,
        SortRole,
        ManualRole,
        PowerRole,
        ErroredDevicesCountRole,
        ColorRole,
        StatusTextRole,
        HasCustomColorRole,
        ShapeRole,
        TextShapeRole,
        ShapeParametersRole,
        LabelGeometryRole,
        InfoGeometryRole,
        FaultsPositionRole,
        MaxTextSizeRole,
        ImageUrlRole,
        // Whether a device of the zone reports a power: a zone without one has nothing to
        // switch, and its power (100 by default) means nothing.
        HasPowerRole,
        // The name, with the part's where another zone shown has the same name.
        TitleRole,
    };
    Q_ENUM(Roles)

    struct ZoneModelItem
    {
        Model::Zone zone;
        QString partName;
        QStringList scheduleName; // without repeats
        bool manual = false;
        int power = 100;
        bool hasPower = false;
        int erroredDevicesCount = 0;
        QColor color; // used while hasCustomColor is set
        bool hasCustomColor = false;
        std::optional<QString> statusText;
        QString sort;
        QUrl imageUrl; // empty until the checked image is in the cache
    };

    // Cached zone images unused for this long (seconds) go at shutdown.
    static constexpr qint64 ImageCacheMaxAge = 2592000;
    static constexpr double PlanWidth = PlanItems::PlanWidth;

    // All four must outlive the model; `clock` gives the image cache's housekeeping time.
    ZonesListModel(AbstractBackendCommunicator *communicator, DevicesListModelBase *devicesModel,
                   UsersListModel *usersModel, ColorTheme *colorTheme, QObject *parent = nullptr,
                   const Clock &clock = Clock::system());
    ~ZonesListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Valid until the model's next update.
    const std::vector<ZoneModelItem> &zones() const { return m_rows; }
    QString imageCacheFolder() const { return m_imageCache.folder(); }

    // The digest an image zone's "hash" shape parameter names: exactly 64 lower-case
    // hexadecimal characters, else nothing (no image, no request).
    static std::optional<QByteArray> imageDigest(const Model::Zone &zone);
    // The sort key "part name padded with # to partWidth:part uid hash:name:uid hash".
    static QString sortKey(const ZoneModelItem &row, qsizetype partWidth);

    // Registers `instance` as the singleton "ZonesListModel" 1.0 with its enumerations; the
    // application keeps it, and it must outlive every engine that uses it.
    static void registerQmlSingleton(ZonesListModel *instance);

    // A zone list reuses what has not changed since the last one (the per-zone device
    // tables while no device row changed, the sort key of a zone whose parts of it stayed)
    // instead of working it all out again. On by default; the tests and the benchmark turn
    // it off to compare both ways, which give the same rows and the same notifications.
    void setIncrementalMerges(bool on) { m_incrementalMerges = on; }

public slots:
    void onZonesReceived(const std::vector<Model::Zone> &zones);
    void onPartsReceived(const std::vector<Model::ShopPart> &parts);
    void onSchedulesReceived(const std::vector<Model::ScheduleDay> &schedules);
    void onDeviceTypesUpdated();
    void onDeviceStatesUpdated(const std::vector<Model::DeviceState> &states);
    void onDeviceModesUpdated();
    void onDeviceFaultsUpdated();
    void onZoneStatesUpdated(const std::vector<Model::ZoneState> &states);
    void onThemeChanged();
    void onImageReceived(const QByteArray &hash, const Model::ImageItem::Image &image);

public:
    // value: {partUid, width, height[, x, y]}; without both "x" and "y" the zone goes to
    // the right of the part's zones, bottom-aligned, or below them when it would pass the
    // plan's width. The callback gets the new uid once its row exists.
    Q_INVOKABLE void addZone(const QJSValue &value, const QJSValue &callback);
    Q_INVOKABLE void changeZoneGeometry(const QString &uid, double x, double y, double width,
                                        double height);
    Q_INVOKABLE void moveZonesByOffset(const QStringList &uids, double offsetX, double offsetY);
    // A function `answer` (here and in changeZone) hears the server's answer: the refusal's
    // text, empty once it took the change (SaveAnswer::toScript). True when the change went,
    // and so will be answered.
    Q_INVOKABLE bool changeZoneName(const QString &zoneUid, const QString &name,
                                    const QJSValue &answer = QJSValue());
    // item: the fields to change, by role name; an image zone with "imagePath" (a file URL)
    // uploads that file as its image together with the changes, applied to the zone as it is
    // once the file has been read (off the window's thread); of two pictures chosen for a
    // zone before the first was read, only the later goes. A file that cannot be read, or
    // holds nothing, sends nothing and is reported as the error "image_unreadable", and
    // `answer` hears that it was not saved.
    Q_INVOKABLE bool changeZone(const QString &zoneUid, const QVariantMap &item,
                                const QJSValue &answer = QJSValue());
    Q_INVOKABLE void removeZones(const QStringList &uids);

private:
    void onUsersChanged();
    // The fields of a `changeZone` item written into the zone.
    void applyChanges(Model::Zone &zone, const QVariantMap &item) const;
    // With `previous` (the rows before a merge of `rows`), a row keeps the key of the
    // previous row of its uid when nothing the key is made of changed.
    void refreshSortKeys(std::vector<ZoneModelItem> &rows,
                         const std::vector<ZoneModelItem> *previous = nullptr);
    // Each table from all device rows, then the rows from the table with their notices.
    void countZonePowers();
    void applyZonePowers();
    void collectManualZones();
    void applyManualZones();
    void requestMissingImages();
    // The local file URL of a cached, checked image; empty when there is none.
    QUrl cachedImageUrl(const Model::Zone &zone);
    QString partName(const QUuid &partUid) const;
    const ZoneModelItem *findRow(const QString &uid) const;
    void notifyRow(int row, const QList<int> &roles);
    // Finds the names the rows share again, and tells of each row whose title that changed.
    void refreshTitles();

    AbstractBackendCommunicator *m_communicator;
    DevicesListModelBase *m_devicesModel;
    UsersListModel *m_usersModel;
    ColorTheme *m_colorTheme;
    std::vector<ZoneModelItem> m_rows;
    QHash<QUuid, Model::ShopPart> m_parts;
    QSet<QUuid> m_manualZones;
    QHash<QUuid, QStringList> m_scheduleNames;
    QHash<QUuid, std::pair<int, int>> m_zonePower; // power, devices it came from
    QHash<QUuid, int> m_erroredCounts;
    QHash<QUuid, Model::ZoneState> m_zoneStates;
    QSet<QByteArray> m_requestedImages;
    // The latest picture chosen for each zone whose file is still being read.
    QHash<QUuid, quint64> m_pictureChoices;
    FileCache m_imageCache;
    PlanItems::AccessFilter m_access;
    // The names more than one of the rows hold.
    QSet<QString> m_sharedNames;
    bool m_incrementalMerges = true;
    // Set by every change of the device rows; until then the tables counted from them
    // stand as they are.
    bool m_zonePowerStale = true;
    bool m_manualZonesStale = true;
    // The part name width of the rows' sort keys.
    qsizetype m_sortWidth = 0;
};
