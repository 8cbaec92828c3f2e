/*
 * Keeps the allowed uids as a set and tests the text of a source row against it. Both setters
 * store their value, rerun the filter if the element is completed and only then notify, so a
 * handler of the signal meets the new rows.
 */
#include "models/uidfilterproxymodel.h"

UidFilterProxyModel::UidFilterProxyModel(QObject *parent)
    : qqsfpm::QQmlSortFilterProxyModel(parent)
{ }

QStringList UidFilterProxyModel::allowedUids() const
{
    return QStringList(m_allowedUids.begin(), m_allowedUids.end());
}

void UidFilterProxyModel::setAllowedUids(const QStringList &uids)
{
    m_allowedUids = QSet<QString>(uids.begin(), uids.end());
    if (m_completed)
        invalidateFilter();
    emit allowedUidsChanged();
}

void UidFilterProxyModel::setFilterEnabled(bool enabled)
{
    m_filterEnabled = enabled;
    if (m_completed)
        invalidateFilter();
    emit filterEnabledChanged();
}

void UidFilterProxyModel::classBegin() { }

void UidFilterProxyModel::componentComplete()
{
    // Set before the base completes, so a write arriving from within its completion already
    // re-filters.
    m_completed = true;
    qqsfpm::QQmlSortFilterProxyModel::componentComplete();
}

bool UidFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_filterEnabled)
        return true;
    const QAbstractItemModel *source = sourceModel();
    const QModelIndex sourceIndex = source->index(sourceRow, 0, sourceParent);
    if (!filterRoleName().isEmpty()) {
        if (!sourceIndex.isValid())
            return true;
        return m_allowedUids.contains(source->data(sourceIndex, filterRole()).toString());
    }
    const QHash<int, QByteArray> roles = roleNames();
    // One match in any role is enough here, so a row also passes when a role other than its own
    // uid holds an allowed one.
    for (auto it = roles.begin(); it != roles.end(); ++it) {
        if (m_allowedUids.contains(source->data(sourceIndex, it.key()).toString()))
            return true;
    }
    return false;
}
