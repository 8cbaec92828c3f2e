/*
 * Follows one row of an item model and offers its values as a map from role name to value. The row
 * is picked by number or, once a search role is named, as the first row whose value in that role
 * equals the wanted one; both ways end in setItemIndex(). A persistent index then carries the row
 * through inserts, removals and sorting. The model's signals come back to checkFollow(), which
 * searches again only when the followed row is gone or no longer matches.
 */
#include "modelitemobserver.h"

ModelItemObserver::ModelItemObserver(QObject *parent)
    : QObject(parent)
{
}

int ModelItemObserver::itemIndex() const
{
    // A destroyed model leaves the persistent index behind; the guarded pointer tells.
    if (!m_model || !m_followed.isValid())
        return -1;
    return m_followed.row();
}

void ModelItemObserver::setItemIndex(int row)
{
    // Kept even without a model, so that a row asked for early is applied when setSourceModel()
    // brings one. A search that finds nothing stores -1 here.
    m_requestedRow = row;
    if (m_model && row >= 0) {
        m_followed = QPersistentModelIndex(m_model->index(row, 0));
        emit itemIndexChanged();
        if (m_followed.isValid()) {
            rebuildItem();
            emit itemChanged();
        }
        emit currentIndexChanged();
        return;
    }
    // The persistent index of a removed row is already invalid; the copy tells.
    const bool hadItem = !m_item.isEmpty();
    m_followed = QPersistentModelIndex();
    // Readers of `item` learn that the row they held is gone.
    if (hadItem) {
        m_item.clear();
        emit itemChanged();
    }
    emit currentIndexChanged();
}

void ModelItemObserver::setFollowRoleName(const QByteArray &name)
{
    m_followRoleName = name;
    applyFollowRoleName();
}

// Looks the name up in the current model's roles. An unknown name, or no model, gives -1, and the
// search then drops the followed row; an empty name leaves the row as it is.
void ModelItemObserver::applyFollowRoleName()
{
    m_followRoleId = -1;
    if (!m_followRoleName.isEmpty()) {
        m_followRoleId = roleId(m_followRoleName);
        searchFollowValue();
    }
    emit itemSearchRoleChanged();
}

void ModelItemObserver::setFollowValue(const QVariant &value)
{
    if (value == m_followValue)
        return;
    m_followValue = value;
    emit itemSearchValueChanged();
    // Without a search role the value just waits for one.
    if (!m_followRoleName.isEmpty())
        searchFollowValue();
}

void ModelItemObserver::setSourceModel(QAbstractItemModel *model)
{
    // A reset passes the same model in again; without this each signal would then arrive twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // An invalid index makes checkFollow() below search the new model.
    m_followed = QPersistentModelIndex();
    m_model = model;
    if (!model) {
        m_roleNames.clear();
        emit currentIndexChanged();
        emit modelChanged();
        return;
    }
    // Must come before the lookups below, which resolve their names through this table.
    m_roleNames = model->roleNames();
    resolveObservedRoles();
    if (!m_followRoleName.isEmpty())
        checkFollow();
    else
        setItemIndex(m_requestedRow);
    // Connected after the first lookup, so signals the model sends during it do not come back in
    // here.
    connect(model, &QAbstractItemModel::dataChanged, this, &ModelItemObserver::onModelDataChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ModelItemObserver::onModelReset);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ModelItemObserver::onLayoutChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ModelItemObserver::onRowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ModelItemObserver::onRowsChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ModelItemObserver::onRowsChanged);
    emit modelChanged();
}

// The roles narrow down which data changes refresh the item; the item itself holds every role.
// Names the model lacks are skipped, and if none is left every change refreshes.
void ModelItemObserver::setRoles(const QStringList &roles)
{
    m_roles = roles;
    if (m_model)
        resolveObservedRoles();
    emit rolesChanged();
}

QVariant ModelItemObserver::item() const
{
    if (!m_model || !m_followed.isValid() || m_requestedRow < 0)
        return QVariant();
    return m_item;
}

void ModelItemObserver::setFollowItemAfterSort(bool follow)
{
    if (follow == m_followItemAfterSort)
        return;
    m_followItemAfterSort = follow;
    emit followItemAfterSortChanged();
}

// The first match among the top-level rows, column 0; -1 when there is none, the role is unknown
// or no model is set.
int ModelItemObserver::indexByFieldId(int roleId, const QVariant &value) const
{
    if (roleId < 0 || !m_model)
        return -1;
    // The count is asked again each time: data() of some models changes their rows.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->data(m_model->index(row, 0), roleId) == value)
            return row;
    }
    return -1;
}

int ModelItemObserver::indexByField(const QByteArray &roleName, const QVariant &value) const
{
    if (!m_model)
        return -1;
    return indexByFieldId(roleId(roleName), value);
}

void ModelItemObserver::onModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                           const QList<int> &roles)
{
    if (!m_followed.isValid())
        return;
    const int row = m_followed.row();
    if (row < topLeft.row() || row > bottomRight.row())
        return;
    // An empty list from the model means that any role may have changed.
    bool refresh = roles.isEmpty() || m_observedRoleIds.isEmpty();
    for (int role : roles) {
        if (refresh)
            break;
        // The search role counts even when it is not observed, as a change in it can end the
        // match.
        refresh = m_observedRoleIds.contains(role) || role == m_followRoleId;
    }
    if (!refresh)
        return;
    // May move to another row, so it comes before the item is read again.
    checkFollow();
    rebuildItem();
    emit itemChanged();
}

void ModelItemObserver::onModelReset()
{
    // Role names may have changed with the reset, so the model is taken up from scratch.
    setSourceModel(m_model.data());
}

void ModelItemObserver::onLayoutChanged()
{
    // The persistent index has moved with its item. If row 2 was asked for and sorting put its
    // item at row 5, following stays on 5; otherwise the item now at row 2 is taken.
    if (!m_followItemAfterSort)
        setItemIndex(m_requestedRow);
    emit currentIndexChanged();
}

// Two rows inserted above row 4 leave the same item followed, now at row 6. An insert can also
// bring the value that an earlier search missed.
void ModelItemObserver::onRowsChanged()
{
    checkFollow();
    emit currentIndexChanged();
}

int ModelItemObserver::roleId(const QByteArray &name) const
{
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

void ModelItemObserver::resolveObservedRoles()
{
    m_observedRoleIds.clear();
    for (const QString &name : std::as_const(m_roles)) {
        const int id = roleId(name.toLatin1());
        if (id >= 0)
            m_observedRoleIds.insert(id);
    }
}

// Copies the values, so readers of the item see later changes only after another rebuild.
void ModelItemObserver::rebuildItem()
{
    m_item.clear();
    if (!m_model || !m_followed.isValid())
        return;
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it)
        m_item.insert(QString::fromUtf8(it.value()), m_model->data(m_followed, it.key()));
}

void ModelItemObserver::searchFollowValue()
{
    setItemIndex(indexByFieldId(m_followRoleId, m_followValue));
}

void ModelItemObserver::checkFollow()
{
    if (m_followRoleName.isEmpty() || !m_model)
        return;
    if (!m_followed.isValid() || m_model->data(m_followed, m_followRoleId) != m_followValue)
        applyFollowRoleName();
}
