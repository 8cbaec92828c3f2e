#include "models/view3ditemslistmodel.h"

#include "communicator/backenddatacache.h"
#include "communicator/clientcontext.h"
#include "models/saveanswer.h"
#include "models/userslistmodel.h"

#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QQuaternion>
#include <QVector3D>
#include <QtConcurrent>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

View3DItemsListModel::View3DItemsListModel(AbstractBackendCommunicator *communicator,
                                           UsersListModel *usersModel, QObject *parent,
                                           const Clock &clock)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_usersModel(usersModel)
    , m_clock(&clock)
    , m_fileCache(u"view3dcache"_s, CacheMaxAgeSecs, clock)
    , m_texturesModel(communicator, &m_fileCache, nullptr, clock)
    , m_materialsModel(&m_texturesModel)
    , m_access(usersModel)
{
    // The whole mesh check, off the window's thread where the cache verifies; the textures
    // share the cache, and only a mesh row ever asks what their files gave.
    m_fileCache.setInspector([](QIODevice &bytes) {
        QString error;
        const std::optional<MeshBounds::Box> bounds = MeshBounds::read(bytes, &error);
        return bounds ? QVariant::fromValue(*bounds) : QVariant(error);
    });
    // A cached mesh is checked, and a downloaded one stored, off the window's thread: once
    // intact or stored it shows, once found damaged it is fetched. One that could not be
    // stored stays not ready until a bundle asks for it again.
    m_fileCache.addCheckHandler(this, [this](const QByteArray &hash, const QString &path,
                                             const QString &storeError) {
        if (path.isEmpty() && !storeError.isEmpty())
            return;
        const QUrl url = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
        const QDateTime now = m_clock->now().toUTC();
        for (int i = 0; i < int(m_items.size()); ++i) {
            Item &row = m_items[std::size_t(i)];
            if (row.item.modelHash != hash || row.meshReady || !row.meshError.isEmpty())
                continue;
            if (url.isEmpty()) {
                // Asked for as a bundle asks for the meshes it lacks.
                if (row.lastRequest.isValid()
                    && row.lastRequest.secsTo(now) <= RequestIntervalSecs)
                    continue;
                row.lastRequest = now;
                m_communicator->getView3DModel(hash);
                continue;
            }
            setMesh(row, url);
            emit dataChanged(index(i), index(i),
                             {MeshReadyRole, ModelUriRole, BoundsMinimumRole, BoundsMaximumRole,
                              MeshErrorRole});
        }
    });
    // Queued: a bundle is applied after the data cache's emission, each one whole and in
    // the order of publication.
    connect(&m_communicator->cache(), &BackendDataCache::view3DBundleChanged, this,
            &View3DItemsListModel::onView3DBundleUpdated, Qt::QueuedConnection);
    connect(m_communicator, &AbstractBackendCommunicator::view3DModelReceived, this,
            &View3DItemsListModel::onView3DItemMeshReceived);
    connect(m_usersModel, &UsersListModel::usersChanged, this,
            &View3DItemsListModel::onUsersChanged);
    connect(&m_materialsModel, &View3DMaterialsListModel::materialReady, this,
            &View3DItemsListModel::onMaterialReady);
}

// The sub-models go before the cache, whose housekeeping then runs.
View3DItemsListModel::~View3DItemsListModel() = default;

int View3DItemsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant View3DItemsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_items.size()))
        return {};
    const Item &row = m_items[std::size_t(index.row())];
    const Model::View3DItem &item = row.item;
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
    case ZRole:
        return item.z;
    case PositionRole:
        return QVector3D(float(item.x), float(item.y), float(item.z));
    case ScaleXRole:
        return item.scaleX;
    case ScaleYRole:
        return item.scaleY;
    case ScaleZRole:
        return item.scaleZ;
    case ScaleRole:
        return QVector3D(float(item.scaleX), float(item.scaleY), float(item.scaleZ));
    case RotationWRole:
        return item.rotationW;
    case RotationXRole:
        return item.rotationX;
    case RotationYRole:
        return item.rotationY;
    case RotationZRole:
        return item.rotationZ;
    case RotationRole:
        return QQuaternion(float(item.rotationW), float(item.rotationX), float(item.rotationY),
                           float(item.rotationZ));
    case OpacityRole:
        return item.opacity;
    case LockedRole:
        return item.locked;
    case ModelUriRole:
        return row.modelUri;
    case MaterialsRole:
        return item.materials;
    case MeshReadyRole:
        return row.meshReady;
    case MeshErrorRole:
        return row.meshError;
    case MaterialsReadyRole:
        return row.notReadyMaterials.isEmpty();
    case HasProxyRole:
        return item.proxyType != Model::View3DItem::ProxyNone && !item.proxyUid.isNull();
    case ProxyTypeRole:
        return Model::View3DItem::proxyTypeToString(item.proxyType);
    case ProxyUidRole:
        if (item.proxyType == Model::View3DItem::ProxyNone)
            return {};
        return item.proxyUid.toString();
    case UseProxyColorRole:
        return item.useProxyColor;
    case PressActionsRole: {
        QVariantList actions;
        for (const Model::View3DItem::PressAction &action : item.pressActions)
            actions << Model::View3DItem::parametersToVariant(action);
        return actions;
    }
    case BoundsMinimumRole:
        return row.bounds ? QVariant(row.bounds->minimum) : QVariant();
    case BoundsMaximumRole:
        return row.bounds ? QVariant(row.bounds->maximum) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> View3DItemsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},
            {PartUidRole, "partUid"},
            {NameRole, "name"},
            {XRole, "x"},
            {YRole, "y"},
            {ZRole, "z"},
            {PositionRole, "position"},
            {ScaleXRole, "scaleX"},
            {ScaleYRole, "scaleY"},
            {ScaleZRole, "scaleZ"},
            {ScaleRole, "scale"},
            {RotationWRole, "rotationW"},
            {RotationXRole, "rotationX"},
            {RotationYRole, "rotationY"},
            {RotationZRole, "rotationZ"},
            {RotationRole, "rotation"},
            {OpacityRole, "opacity"},
            {LockedRole, "locked"},
            {ModelUriRole, "modelUri"},
            {MaterialsRole, "materials"},
            {MeshReadyRole, "meshReady"},
            {MaterialsReadyRole, "materialsReady"},
            {HasProxyRole, "hasProxy"},
            {ProxyTypeRole, "proxyType"},
            {ProxyUidRole, "proxyUid"},
            {UseProxyColorRole, "useProxyColor"},
            {PressActionsRole, "pressActions"},
            {BoundsMinimumRole, "boundsMinimum"},
            {BoundsMaximumRole, "boundsMaximum"},
            {MeshErrorRole, "meshError"},
    };
    return roles;
}

// ---------------------------------------------------------------------------------------
// Bundles and meshes

void View3DItemsListModel::setMesh(Item &row, const QUrl &url)
{
    const QVariant inspection = m_fileCache.inspection(row.item.modelHash);
    if (inspection.metaType() != QMetaType::fromType<MeshBounds::Box>()) {
        // Quick 3D reads a damaged file past its ends; the digest matching says only that
        // the server sent these bytes, so asking again brings the same.
        row.modelUri.clear();
        row.meshReady = false;
        row.bounds.reset();
        row.meshError = inspection.toString();
        if (row.meshError.isEmpty())
            row.meshError = u"the mesh file was not checked"_s;
        qWarning().noquote() << "3D item" << row.item.name << "not shown:" << row.meshError;
        return;
    }
    row.modelUri = url;
    row.meshReady = true;
    row.meshError.clear();
    row.bounds = inspection.value<MeshBounds::Box>();
}

void View3DItemsListModel::onView3DBundleUpdated(const Model::View3DBundle &bundle)
{
    qDebug() << "New bundle";
    QHash<QUuid, const Item *> current;
    current.reserve(qsizetype(m_items.size()));
    for (const Item &row : m_items)
        current.insert(row.item.uid, &row);

    const Model::UserInfo user = m_access.filterUser();
    std::vector<Item> rows;
    rows.reserve(bundle.items.size());
    for (const Model::View3DItem &item : bundle.items) {
        if (!user.canAccessZone(item.partUid))
            continue;
        if (item.proxyType != Model::View3DItem::ProxyNone && !item.proxyUid.isNull()
            && !user.canAccessZone(item.proxyUid))
            continue;
        const Item *old = current.value(item.uid);
        Item row = old ? *old : Item();
        if (old && old->item.modelHash != item.modelHash)
            row.meshError.clear();
        row.item = item;
        if (!row.meshReady && row.meshError.isEmpty()) {
            const QString path = m_fileCache.verifiedFile(item.modelHash);
            if (!path.isEmpty())
                setMesh(row, QUrl::fromLocalFile(path));
        }
        rows.push_back(std::move(row));
    }
    current.clear();

    DiffTransform<std::vector, Item> transform(
            m_items, std::move(rows), [](const Item &row) { return row.item.uid; }, this);
    transform.apply();

    m_texturesModel.setBundle(bundle);
    m_materialsModel.setBundle(bundle);
    settleMaterials();

    const QDateTime now = m_clock->now().toUTC();
    for (Item &row : m_items) {
        if (row.meshReady || !row.meshError.isEmpty()
            || m_fileCache.isChecking(row.item.modelHash))
            continue;
        if (row.lastRequest.isValid() && row.lastRequest.secsTo(now) <= RequestIntervalSecs)
            continue;
        row.lastRequest = now;
        m_communicator->getView3DModel(row.item.modelHash);
    }

    finishMerge();
}

void View3DItemsListModel::settleMaterials()
{
    // The materials model reports readiness only when a texture's changes; a row whose
    // material was not ready when it arrived would otherwise show its materials as ready.
    for (int i = 0; i < int(m_items.size()); ++i) {
        Item &row = m_items[std::size_t(i)];
        QSet<QString> notReady;
        for (const QString &material : row.item.materials) {
            if (!m_materialsModel.isMaterialReady(material))
                notReady.insert(material);
        }
        const bool changed = notReady.isEmpty() != row.notReadyMaterials.isEmpty();
        row.notReadyMaterials = std::move(notReady);
        if (changed)
            emit dataChanged(index(i), index(i), {MaterialsReadyRole});
    }
}

void View3DItemsListModel::onView3DItemMeshReceived(const QByteArray &hash,
                                                    const Model::View3DModel &item)
{
    if (item.data.isEmpty() || Model::View3DModel::hash(item.data) != hash)
        return;
    m_fileCache.storeVerified(hash, item.data);
}

void View3DItemsListModel::onMaterialReady(const QString &material, bool ready)
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        Item &row = m_items[std::size_t(i)];
        if (ready) {
            if (row.notReadyMaterials.remove(material) && row.notReadyMaterials.isEmpty())
                emit dataChanged(index(i), index(i), {MaterialsReadyRole});
        } else if (row.item.materials.contains(material)
                   && !row.notReadyMaterials.contains(material)) {
            const bool wasEmpty = row.notReadyMaterials.isEmpty();
            row.notReadyMaterials.insert(material);
            if (wasEmpty)
                emit dataChanged(index(i), index(i), {MaterialsReadyRole});
        }
    }
}

void View3DItemsListModel::onUsersChanged()
{
    // Lifting a whitelist shows the items it hid, and a new one hides them, without
    // waiting for the next bundle.
    if (m_access.isStale())
        onView3DBundleUpdated(m_communicator->cache().view3DBundle());
}

// ---------------------------------------------------------------------------------------
// Edits: requests; the rows follow the server's bundles, and a change the server answers as
// stored.

namespace {

// The whole bundle file; empty when it cannot be opened or read, or holds nothing. Pool
// thread: a large file, or one on a slow or hung disk, takes its time.
QByteArray readBundle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "The 3D bundle" << path << "cannot be opened:" << file.errorString();
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "The 3D bundle" << path << "cannot be read:" << file.errorString();
        return {};
    }
    return bytes;
}

} // namespace

bool View3DItemsListModel::add(const QString &filePath, const QString &partUid,
                               const QJSValue &callback)
{
    const QString path = QUrl(filePath).toLocalFile();
    if (path.isEmpty())
        return false;
    // Read off the window's thread; sent from it, where the communicator lives.
    auto *reading = new QFutureWatcher<QByteArray>(this);
    connect(reading, &QFutureWatcherBase::finished, this,
            [this, reading, partUid, callback] {
                reading->deleteLater();
                const QByteArray archive = reading->result();
                if (archive.isEmpty()) {
                    // Nothing was sent: the screen hears of no new item.
                    callJsWithUids({}, callback);
                    return;
                }
                qDebug() << "Adding a 3D bundle to the part" << partUid;
                // A refused or empty bundle has no rows to wait for; the caller still hears
                // of it.
                auto whenRows = deferUidCallbackUntilRows(callback, m_communicator->clock());
                m_communicator->addView3DBundle(
                        archive, QUuid::fromString(partUid),
                        [model = QPointer<View3DItemsListModel>(this),
                         whenRows = std::move(whenRows), callback](const std::vector<QUuid> &uids) {
                            if (!model)
                                return;
                            if (uids.empty())
                                callJsWithUids(uids, callback);
                            else
                                whenRows(uids);
                        });
            });
    reading->setFuture(QtConcurrent::run(&readBundle, path));
    return true;
}

void View3DItemsListModel::change(const QString &uid, const QVariantMap &item,
                                  const QJSValue &callback)
{
    const QUuid wanted = QUuid::fromString(uid);
    const auto row = std::find_if(m_items.cbegin(), m_items.cend(),
                                  [&wanted](const Item &row) { return row.item.uid == wanted; });
    if (row == m_items.cend()) {
        answerChange(callback, false, SaveAnswer::missingRecord(*m_communicator, tr("Не сохранено: модель удалена на сервере")));
        return;
    }
    Model::View3DItem changed = row->item;
    const auto has = [&item](const char *key) { return item.contains(QLatin1StringView(key)); };
    const auto value = [&item](const char *key) { return item.value(QLatin1StringView(key)); };
    if (has("partUid"))
        changed.partUid = QUuid::fromString(value("partUid").toString());
    if (has("name"))
        changed.name = value("name").toString();
    if (has("x"))
        changed.x = value("x").toDouble();
    if (has("y"))
        changed.y = value("y").toDouble();
    if (has("z"))
        changed.z = value("z").toDouble();
    if (has("position")) {
        const QVector3D position = value("position").value<QVector3D>();
        changed.x = position.x();
        changed.y = position.y();
        changed.z = position.z();
    }
    if (has("scaleX"))
        changed.scaleX = value("scaleX").toDouble();
    if (has("scaleY"))
        changed.scaleY = value("scaleY").toDouble();
    if (has("scaleZ"))
        changed.scaleZ = value("scaleZ").toDouble();
    if (has("scale")) {
        const QVector3D scale = value("scale").value<QVector3D>();
        changed.scaleX = scale.x();
        changed.scaleY = scale.y();
        changed.scaleZ = scale.z();
    }
    if (has("rotation")) {
        // A value that is no quaternion gives the default one, the identity.
        const QVariant rotationValue = value("rotation");
        const QQuaternion rotation = rotationValue.canConvert<QQuaternion>()
                ? rotationValue.value<QQuaternion>()
                : QQuaternion();
        changed.rotationW = rotation.scalar();
        changed.rotationX = rotation.x();
        changed.rotationY = rotation.y();
        changed.rotationZ = rotation.z();
    }
    if (has("opacity"))
        changed.opacity = float(value("opacity").toDouble());
    if (has("locked"))
        changed.locked = value("locked").toBool();
    if (has("proxyType"))
        changed.proxyType = Model::View3DItem::proxyTypeFromString(value("proxyType").toString());
    if (has("proxyUid"))
        changed.proxyUid = QUuid::fromString(value("proxyUid").toString());
    if (has("useProxyColor"))
        changed.useProxyColor = value("useProxyColor").toBool();
    if (has("pressActions")) {
        changed.pressActions.clear();
        for (const QVariant &action : value("pressActions").toList())
            changed.pressActions.push_back(Model::View3DItem::parametersFromVariant(action));
    }
    // The communicator reports a refusal to the operator itself; a reply may outlive the
    // model.
    // The editor hears why, in the words every save's answer uses: a reply that came after its
    // connection went is told as the connection gone.
    const auto stored = std::make_shared<bool>(false);
    const AbstractBackendCommunicator::ErrorsCallback told = SaveAnswer::told(
            *m_communicator,
            [model = QPointer<View3DItemsListModel>(this), base = row->item, changed, callback,
             stored](const QString &refusal) {
                if (model)
                    model->onChangeAnswered(base, changed, *stored, refusal, callback);
            });
    m_communicator->changeView3DItem(
            changed, [stored, told](const std::vector<Model::Result::Error> &errors) {
                *stored = errors.empty();
                told(errors);
            });
}

void View3DItemsListModel::onChangeAnswered(const Model::View3DItem &base,
                                            const Model::View3DItem &sent, bool stored,
                                            const QString &refusal, const QJSValue &callback)
{
    // The server holds what it took from now on. The bundle that carries it may come before
    // the reply, long after it, or never (a publication the connection lost): a row that
    // still shows what the change was made from takes it now, so that the item stands where
    // the server has it whatever comes, and a later edit starts from there. A row that shows
    // anything else has a later publication already, which stands.
    if (stored && !(base == sent)) {
        const auto row = std::find_if(m_items.begin(), m_items.end(),
                                      [&sent](const Item &row) { return row.item.uid == sent.uid; });
        if (row != m_items.end() && row->item == base) {
            row->item = sent;
            const QModelIndex changedRow = index(int(row - m_items.begin()));
            emit dataChanged(changedRow, changedRow);
        }
    }
    answerChange(callback, stored, refusal);
}

void View3DItemsListModel::answerChange(const QJSValue &callback, bool stored,
                                        const QString &refusal)
{
    // Not once the screens' engine has gone.
    if (!callback.isCallable() || !ClientContext::qmlEngine())
        return;
    // The callback's result and script errors are the screen's own business.
    QJSValue(callback).call({stored, refusal});
}

void View3DItemsListModel::remove(const QStringList &uids, const QJSValue &callback)
{
    std::vector<Model::View3DItem> items;
    items.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids) {
        Model::View3DItem item;
        item.uid = QUuid::fromString(uid);
        items.push_back(item);
    }
    m_communicator->removeView3DItems(items, [callback]() mutable {
        if (callback.isCallable())
            callback.call();
    });
}
