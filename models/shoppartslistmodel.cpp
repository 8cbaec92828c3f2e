/*
 * Keeps the visible plan parts as rows and sends edits to the server. Two signals lead to
 * `onPartsReceived`: the cache's new parts, and a user change whose whitelist differs from the one
 * last applied. It filters the parts and merges them into `m_parts`. The add, rename and remove
 * methods leave `m_parts` alone, so their effect shows only when parts arrive again.
 */
#include "models/shoppartslistmodel.h"

#include "models/saveanswer.h"

#include "models/userslistmodel.h"

ShopPartsListModel::ShopPartsListModel(AbstractBackendCommunicator *communicator,
                                       UsersListModel *usersModel, QObject *parent)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_usersModel(usersModel)
{
    // Nothing is read from the cache here: the model starts empty and fills when one of these
    // signals leads to a filtering.
    connect(&communicator->cache(), &BackendDataCache::shopPartsChanged, this,
            &ShopPartsListModel::onPartsReceived);
    connect(usersModel, &UsersListModel::usersChanged, this, &ShopPartsListModel::onUsersChanged);
}

ShopPartsListModel::~ShopPartsListModel() = default;

int ShopPartsListModel::rowCount(const QModelIndex &) const
{
    return int(m_parts.size());
}

QVariant ShopPartsListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= rowCount())
        return {};
    const Model::ShopPart &part = m_parts[std::size_t(index.row())];
    switch (role) {
    case UidRole:
        return part.uid.toString(QUuid::WithBraces);
    case NameRole:
    case SortRole:
        return part.name;
    default:
        return {};
    }
}

Qt::ItemFlags ShopPartsListModel::flags(const QModelIndex &index) const
{
    // The root of a list has no flags in Qt's contract, which proxies and views rely on.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ShopPartsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},
            {NameRole, "name"},
            {SortRole, "sort"},
    };
    return roles;
}

void ShopPartsListModel::onPartsReceived(const std::vector<Model::ShopPart> &parts)
{
    const Model::UserInfo user = m_usersModel->currentUser();
    std::vector<Model::ShopPart> visible;
    visible.reserve(parts.size());
    for (const Model::ShopPart &part : parts) {
        if (user.canAccessZone(part.uid))
            visible.push_back(part);
    }
    // Recorded with every filtering, since `onUsersChanged` compares against it to decide whether
    // the rows are out of date.
    m_appliedWhitelist = user.zonesWhitelist;
    // The uid identifies a row from one publication to the next, so a renamed part is matched to
    // its old row.
    DiffTransform<std::vector, Model::ShopPart> transform(
            m_parts, std::move(visible), [](const Model::ShopPart &part) { return part.uid; },
            this);
    transform.apply();
}

// Filters the cache's full list again, not `m_parts`, because parts hidden earlier are missing
// from the rows.
void ShopPartsListModel::onUsersChanged()
{
    // Also when the whitelist is lifted: the rows filtered under it would stay short until
    // the server next publishes its parts.
    if (m_usersModel->currentUser().zonesWhitelist != m_appliedWhitelist)
        onPartsReceived(m_communicator->cache().shopParts());
}

void ShopPartsListModel::addShopPart(QJSValue callback)
{
    // The server gives the part its uid.
    m_communicator->addShopParts({Model::ShopPart()}, immediateUidCallback(std::move(callback)));
}

bool ShopPartsListModel::changeShopPartName(const QString &uid, const QString &name,
                                            const QJSValue &answer)
{
    const QUuid wanted = QUuid::fromString(uid);
    const auto row
            = std::find_if(m_parts.cbegin(), m_parts.cend(),
                           [&wanted](const Model::ShopPart &part) { return part.uid == wanted; });
    if (row == m_parts.cend()) {
        // Gone from the server's list meanwhile: the editor keeps its edits and says why.
        if (answer.isCallable())
            SaveAnswer::callScript(answer, {SaveAnswer::missingRecord(*m_communicator, tr("Не сохранено: участок удалён на сервере"))});
        return false;
    }
    // A copy with only the name replaced is sent, so the other fields go back as last received and
    // the row keeps its old name for now.
    Model::ShopPart part = *row;
    part.name = name;
    m_communicator->changeShopParts({part}, SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

void ShopPartsListModel::removeShopParts(const QStringList &uids)
{
    // Only the uid is filled in. The texts are not checked against the rows, so three texts make
    // three entries, even when some repeat or match no row.
    std::vector<Model::ShopPart> parts;
    parts.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids) {
        Model::ShopPart part;
        part.uid = QUuid::fromString(uid);
        parts.push_back(part);
    }
    m_communicator->removeShopParts(parts);
}
