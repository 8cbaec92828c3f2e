// The 3D items of the building scene the logged-in user may see, for QML: the context
// property "view3DItemsListModel". Each row is a published item with its mesh state: the
// mesh is fetched by its SHA-256 digest into the file cache folder "view3dcache", verified
// before it counts or is written, and asked of the server at most once in 20 seconds per
// row. The model owns the scene's textures and materials models and hands them each
// bundle; "materialsReady" follows the materials model's readiness. A ready mesh's bounds
// ("boundsMinimum", "boundsMaximum") are read from its file as it is verified, so the scene
// can size what goes around a model before it has drawn it; both are undefined while not
// known. A mesh file that fails the mesh check is never handed to the scene: its row stays
// not ready, and "meshError" says why (empty otherwise). Edits send requests; rows
// change when the server publishes a bundle, and when it answers that it stored a change.
// GUI thread.
#pragma once

#include "models/filecache.h"
#include "models/meshbounds.h"
#include "models/planitems.h"
#include "models/uidkeyabstractlistmodel.h"
#include "models/view3dmaterialslistmodel.h"
#include "models/view3dtextureslistmodel.h"

#include "model/view3dbundle.h"
#include "storage/clock.h"

#include <QDateTime>
#include <QJSValue>
#include <QSet>
#include <QUrl>

#include <optional>
#include <vector>

class UsersListModel;

class View3DItemsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(View3DTexturesListModel *texturesModel READ texturesModel CONSTANT)
    Q_PROPERTY(View3DMaterialsListModel *materialsModel READ materialsModel CONSTANT)

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        PartUidRole,
        NameRole,
        XRole,
        YRole,
        ZRole,
        PositionRole,
        ScaleXRole,
        ScaleYRole,
        ScaleZRole,
        ScaleRole,
        RotationWRole,
        RotationXRole,
        RotationYRole,
        RotationZRole,
        RotationRole,
        OpacityRole,
        LockedRole,
        ModelUriRole,
        MaterialsRole,
        MeshReadyRole,
        MaterialsReadyRole,
        HasProxyRole,
        ProxyTypeRole,
        ProxyUidRole,
        UseProxyColorRole,
        PressActionsRole,
        BoundsMinimumRole,
        BoundsMaximumRole,
        MeshErrorRole,
    };

    struct Item
    {
        Model::View3DItem item;
        QDateTime lastRequest; // UTC; invalid until the mesh was first asked for
        QUrl modelUri; // empty until the mesh is ready
        bool meshReady = false;
        std::optional<MeshBounds::Box> bounds; // of the ready mesh
        // Why the row's mesh file, as received, is not shown; empty while none failed.
        QString meshError;
        QSet<QString> notReadyMaterials;
    };

    static constexpr qint64 CacheMaxAgeSecs = 2592000;
    // Since the last mesh request of a row, the time before it may be asked again.
    static constexpr qint64 RequestIntervalSecs = 20;

    // Neither the communicator, the users model nor the clock is owned; all must outlive
    // the model.
    View3DItemsListModel(AbstractBackendCommunicator *communicator, UsersListModel *usersModel,
                         QObject *parent = nullptr, const Clock &clock = Clock::system());
    ~View3DItemsListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    View3DTexturesListModel *texturesModel() { return &m_texturesModel; }
    View3DMaterialsListModel *materialsModel() { return &m_materialsModel; }
    QString cacheFolder() const { return m_fileCache.folder(); }

    void onView3DBundleUpdated(const Model::View3DBundle &bundle);
    void onView3DItemMeshReceived(const QByteArray &hash, const Model::View3DModel &item);
    void onMaterialReady(const QString &material, bool ready);

    // Imports a bundle archive (a file URL) into a plan part; callback gets the new
    // items' uids once their rows exist, or an empty list at once when the server added
    // nothing, so the screen can tell the operator. False, with nothing sent, when the
    // URL names no local file. The file is read in the thread pool and sent once read;
    // one that cannot be read, or holds nothing, is not sent and the callback gets an
    // empty list.
    Q_INVOKABLE bool add(const QString &filePath, const QString &partUid, const QJSValue &callback);
    // Sends the row's item with the fields item holds changed (by role name). Once the server
    // answers that it took it, the row holds the change, unless a later publication came
    // first. A function `callback` hears whether the server took it, once the rows show where
    // the server has the item: false at once for an unknown row, on a refusal or when no
    // answer came (the rows hold what the server published), else true; so a view holding a
    // moved item till then never shows it anywhere the server does not have it. With it
    // comes the refusal's text for the operator, empty once the server took it.
    Q_INVOKABLE void change(const QString &uid, const QVariantMap &item,
                            const QJSValue &callback = QJSValue());
    Q_INVOKABLE void remove(const QStringList &uids, const QJSValue &callback);

private:
    void onUsersChanged();
    // The row's mesh is at `url` from now on, with the bounds its file gave; or, when the
    // file failed the mesh check, the row's mesh is not ready and says why.
    void setMesh(Item &row, const QUrl &url);
    // Brings each row's not-ready materials in line with the materials model.
    void settleMaterials();
    // `base` is the row's item that `sent` was made from.
    void onChangeAnswered(const Model::View3DItem &base, const Model::View3DItem &sent,
                          bool stored, const QString &refusal, const QJSValue &callback);
    static void answerChange(const QJSValue &callback, bool stored, const QString &refusal);

    AbstractBackendCommunicator *m_communicator;
    UsersListModel *m_usersModel;
    const Clock *m_clock;
    FileCache m_fileCache;
    View3DTexturesListModel m_texturesModel;
    View3DMaterialsListModel m_materialsModel;
    std::vector<Item> m_items;
    PlanItems::AccessFilter m_access;
};
