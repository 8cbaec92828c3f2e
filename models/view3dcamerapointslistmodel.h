// The saved camera points of the 3D building view, for QML (context property
// "view3DCameraPointsListModel"): the points the server last published, filtered through the
// current user's whitelist by their plan part and merged into the rows by uid. Rows keep the
// place the merge gave them; views sort through proxies on "name" or "sort". Edits are only
// sent: the rows change with the server's next publication. Also keeps the forest the points
// form through their parents, to answer which cameras watch a zone. GUI thread.
#pragma once

#include "models/uidkeyabstractlistmodel.h"
#include "model/shoppart.h"
#include "model/view3dcamerapoint.h"

#include <QHash>
#include <QJSValue>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <optional>
#include <vector>

class UsersListModel;

class View3DCameraPointsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString longestName READ longestName NOTIFY longestNameChanged)

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        PartUidRole,
        NameRole,
        TargetXRole,
        TargetYRole,
        TargetZRole,
        DistanceRole,
        PitchRole,
        YawRole,
        MinDistanceRole,
        MaxDistanceRole,
        MinPitchRole,
        MaxPitchRole,
        MinYawRole,
        MaxYawRole,
        FovRole,
        OvershootRole,
        LockedRole,
        OpacityOverridesRole,
        ZonesRole,
        ButtonsRole,
        IndicatorsRole,
        ParentCameraUidRole,
        SortRole,
    };
    Q_ENUM(Roles)

    // One camera point in the forest of parents.
    struct CameraNode
    {
        QUuid uid;
        QUuid parentUid; // null at the top level
        QString name;
        // The points that name this one as parent, by name (UTF-16 order), ties in row order.
        std::vector<QUuid> children;
        QSet<QUuid> zones;
    };
    using CameraTree = QHash<QUuid, CameraNode>;

    // Both must outlive the model.
    View3DCameraPointsListModel(AbstractBackendCommunicator *communicator,
                                UsersListModel *usersModel, QObject *parent = nullptr);
    ~View3DCameraPointsListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Model::View3DCameraPoint> &cameraPoints() const { return m_rows; }
    QString longestName() const { return m_longestName; }

    // A point as `add` starts it, without part and name: distance 40 from the origin at
    // pitch 45 and yaw 0, distance 1 to 300, pitch 0 to 89, yaw -180 to 180, fov 60,
    // overshoot 1, nothing overridden, no parent.
    static Model::View3DCameraPoint newPoint();
    // "Камера NN" after the greatest number that the last two characters of a row's name
    // make, at least two digits.
    QString nextDefaultName() const;
    // Sets the fields whose keys the map holds; a list key replaces the whole list. "uid"
    // and "partUid" are never read. Uid texts that do not parse give the null uid.
    static void applyParams(Model::View3DCameraPoint &point, const QVariantMap &params);
    static CameraTree buildCameraTree(const std::vector<Model::View3DCameraPoint> &rows);

    // Sends one new point of the part, started from the defaults and the params; a function
    // `callback` receives the array of uid texts the server reports, once the published
    // point is a row.
    Q_INVOKABLE void add(const QString &partUid, const QVariantMap &params, QJSValue callback);
    // Sends the row of that uid with the params applied; nothing when no row has it. A
    // function `answer` hears the server's answer as the other editors' saves do: "" once the
    // server took it, else why not (a point gone here too). True when the change was sent.
    Q_INVOKABLE bool change(const QString &uid, const QVariantMap &params,
                            const QJSValue &answer = QJSValue());
    // Sends the removal of one point per text (none included); a function `callback` is
    // called without arguments after a reply without errors.
    Q_INVOKABLE void remove(const QStringList &uids, QJSValue callback);
    // Uid texts of the points that watch the zone, in the order a click on the zone steps
    // through them: below the current camera breadth first, then its ancestors, then each
    // top-level camera by name with its descendants; no uid twice.
    Q_INVOKABLE QStringList camerasForZone(const QString &zone, const QString &currentCamera) const;

public slots:
    void onCameraPointsUpdated(const std::vector<Model::View3DCameraPoint> &cameraPoints);
    void onShopPartsUpdated(const std::vector<Model::ShopPart> &parts);

signals:
    void longestNameChanged();

private:
    void onUsersChanged();
    QVariant value(const Model::View3DCameraPoint &point, int role) const;
    // The descendants of `start` that watch the zone, level by level.
    std::vector<QUuid> descendantsSeeingZone(const CameraNode &start, const QUuid &zone) const;

    AbstractBackendCommunicator *m_communicator = nullptr;
    UsersListModel *m_usersModel = nullptr;
    std::vector<Model::View3DCameraPoint> m_rows;
    QHash<QUuid, QString> m_partNames;
    QString m_longestName;
    CameraTree m_cameraTree;
    // The whitelist the rows were last filtered with.
    std::optional<QSet<QUuid>> m_appliedWhitelist;
};
