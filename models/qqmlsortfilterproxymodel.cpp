/*
 * Filters and sorts a source model for QML by role names, by attached filter and sorter objects,
 * and with extra roles computed by ProxyRole objects. Until componentComplete sets m_completed,
 * changes are only stored; from then on each one triggers a new filter or sort run. The name and
 * number tables of the roles are rebuilt together by updateRoles, and filters, sorters and data()
 * all resolve roles through them. The attached objects are not owned: their signals drive the
 * proxy, and their destruction takes them out of its lists.
 */
#include "models/qqmlsortfilterproxymodel.h"

#include "models/qqmlsortfilterproxyfilters.h"

#include <QJSValue>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace qqsfpm {

namespace {

// -1, 0 or 1; texts by the proxy's case sensitivity and locale setting, anything else by
// QVariant's ordering, which leaves values of unrelated types undecided.
int compareValues(const QVariant &left, const QVariant &right, Qt::CaseSensitivity sensitivity,
                  bool localeAware)
{
    const bool leftText = left.metaType().id() == QMetaType::QString;
    const bool rightText = right.metaType().id() == QMetaType::QString;
    // One text against a number is not compared as text but left to QVariant below.
    if (leftText && rightText) {
        // The locale-aware comparison takes no case argument, so for an insensitive one both texts
        // are folded beforehand; the plain comparison takes the setting directly.
        const int result
                = localeAware ? (
                          sensitivity == Qt::CaseSensitive
                                  ? QString::localeAwareCompare(left.toString(), right.toString())
                                  : QString::localeAwareCompare(left.toString().toCaseFolded(),
                                                                right.toString().toCaseFolded()))
                              : QString::compare(left.toString(), right.toString(), sensitivity);
        return (result > 0) - (result < 0);
    }
    const QPartialOrdering order = QVariant::compare(left, right);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    // Equal and undecidable values both end here, so the caller goes on to its next criterion.
    return 0;
}

} // namespace

// ---- Filter

Filter::Filter(QObject *parent)
    : QObject(parent)
{ }

void Filter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    // Emitted directly: invalidate() is silent for a disabled object, so the proxy would never
    // learn that the filter was switched off.
    emit invalidated();
}

void Filter::setInverted(bool inverted)
{
    if (m_inverted == inverted)
        return;
    m_inverted = inverted;
    emit invertedChanged();
    invalidate();
}

bool Filter::filterAcceptsRow(const QModelIndex &sourceIndex,
                              const QQmlSortFilterProxyModel &proxyModel) const
{
    // The inequality works as an exclusive or: a row that filterRow accepts is refused when
    // inverted, and the other way round.
    return filterRow(sourceIndex, proxyModel) != m_inverted;
}

void Filter::proxyModelCompleted(const QQmlSortFilterProxyModel &) { }

void Filter::invalidate()
{
    // A disabled filter does not affect the rows, so changing it needs no new run; enabling it
    // later signals by itself.
    if (m_enabled)
        emit invalidated();
}

// ---- Sorter

Sorter::Sorter(QObject *parent)
    : QObject(parent)
{ }

void Sorter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    // Direct for the same reason as in Filter::setEnabled: switching off has to be heard too.
    emit invalidated();
}

void Sorter::setAscendingOrder(bool ascending)
{
    // The flag is another view of the sort order, so the comparison with the old value and the
    // signals are left to setSortOrder.
    setSortOrder(ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void Sorter::setSortOrder(Qt::SortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    emit sortOrderChanged();
    invalidate();
}

void Sorter::setPriority(int priority)
{
    if (m_priority == priority)
        return;
    m_priority = priority;
    emit priorityChanged();
    invalidate();
}

int Sorter::compareRows(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const QQmlSortFilterProxyModel &proxyModel) const
{
    const int result = compare(sourceLeft, sourceRight, proxyModel);
    // Negating turns the order round and leaves 0 as it is, so ties still pass to the next sorter.
    return m_sortOrder == Qt::AscendingOrder ? result : -result;
}

void Sorter::proxyModelCompleted(const QQmlSortFilterProxyModel &) { }

void Sorter::invalidate()
{
    if (m_enabled)
        emit invalidated();
}

// ---- ProxyRole

ProxyRole::ProxyRole(QObject *parent)
    : QObject(parent)
{ }

void ProxyRole::setName(const QString &name)
{
    if (m_name == name)
        return;
    // Sent while the old name is still readable; nameChanged below is the signal on which the
    // proxy rebuilds its role table.
    emit nameAboutToBeChanged();
    m_name = name;
    emit nameChanged();
}

void ProxyRole::proxyModelCompleted(const QQmlSortFilterProxyModel &) { }

void ProxyRole::invalidate()
{
    emit invalidated();
}

// ---- QQmlSortFilterProxyModel

QQmlSortFilterProxyModel::QQmlSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The row count has no single signal of its own, so each signal that may go with a changed
    // number of rows is forwarded. countChanged can therefore come with the count unchanged.
    connect(this, &QAbstractItemModel::rowsInserted, this, &QQmlSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QQmlSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &QQmlSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this,
            &QQmlSortFilterProxyModel::countChanged);
}

// The connections are cut while the lists still exist. QObject's own clean-up comes after the
// members are destroyed, and the handlers connected here use those members.
QQmlSortFilterProxyModel::~QQmlSortFilterProxyModel()
{
    // The filters, sorters and roles belong to QML or to whoever added them; only the
    // connections to them end here.
    for (QObject *object : std::as_const(m_filters))
        object->disconnect(this);
    for (QObject *object : std::as_const(m_sorters))
        object->disconnect(this);
    for (QObject *object : std::as_const(m_proxyRoles))
        object->disconnect(this);
}

int QQmlSortFilterProxyModel::count() const
{
    return rowCount();
}

void QQmlSortFilterProxyModel::setFilterRoleName(const QString &name)
{
    if (m_filterRoleName == name)
        return;
    m_filterRoleName = name;
    // The role number has to be current before the filter runs, since filterAcceptsRow reads
    // filterRole() and not the name.
    updateFilterRole();
    invalidateProxyFilter();
    emit filterRoleNameChanged();
}

QString QQmlSortFilterProxyModel::filterPattern() const
{
    return m_filterPattern.pattern();
}

void QQmlSortFilterProxyModel::setFilterPattern(const QString &pattern)
{
    if (m_filterPattern.pattern() == pattern)
        return;
    m_filterPattern.setPattern(pattern);
    m_filterPattern.setPatternOptions(filterCaseSensitivity() == Qt::CaseInsensitive
                                              ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
    invalidateProxyFilter();
    emit filterPatternChanged();
}

void QQmlSortFilterProxyModel::setFilterValue(const QVariant &value)
{
    // As an invalid value means "do not compare", going to or from it counts as a change even if
    // the two compare equal.
    if (m_filterValue == value && m_filterValue.isValid() == value.isValid())
        return;
    m_filterValue = value;
    invalidateProxyFilter();
    emit filterValueChanged();
}

void QQmlSortFilterProxyModel::setSortRoleName(const QString &name)
{
    if (m_sortRoleName == name)
        return;
    m_sortRoleName = name;
    // Done before the sort, which reads the number through sortRole().
    updateSortRole();
    invalidateProxySort();
    emit sortRoleNameChanged();
}

void QQmlSortFilterProxyModel::setAscendingSortOrder(bool ascending)
{
    if (m_ascendingSortOrder == ascending)
        return;
    m_ascendingSortOrder = ascending;
    invalidateProxySort();
    emit ascendingSortOrderChanged();
}

QQmlListProperty<Filter> QQmlSortFilterProxyModel::filtersListProperty()
{
    // The list functions find the proxy through the property's object, so changes made from QML
    // pass through the same connecting and invalidating steps.
    return QQmlListProperty<Filter>(this, &m_filters, &appendFilter, &filterCount, &filterAt,
                                    &clearFilters);
}

QQmlListProperty<Sorter> QQmlSortFilterProxyModel::sortersListProperty()
{
    return QQmlListProperty<Sorter>(this, &m_sorters, &appendSorter, &sorterCount, &sorterAt,
                                    &clearSorters);
}

QQmlListProperty<ProxyRole> QQmlSortFilterProxyModel::proxyRolesListProperty()
{
    return QQmlListProperty<ProxyRole>(this, &m_proxyRoles, &appendProxyRole, &proxyRoleCount,
                                       &proxyRoleAt, &clearProxyRoles);
}

void QQmlSortFilterProxyModel::classBegin() { }

void QQmlSortFilterProxyModel::componentComplete()
{
    // Set first, because filterAcceptsRow accepts every row and lessThan ignores the sort role and
    // sorters while it is false.
    m_completed = true;
    // The helpers are told before the first real run, so that those which need the proxy's roles
    // are ready when rows are tested.
    for (Filter *filter : std::as_const(m_filters))
        filter->proxyModelCompleted(*this);
    for (Sorter *sorter : std::as_const(m_sorters))
        sorter->proxyModelCompleted(*this);
    for (ProxyRole *role : std::as_const(m_proxyRoles))
        role->proxyModelCompleted(*this);
    // Switches sorting on or off first; the invalidate that follows then filters and sorts the
    // rows with everything in place.
    updateSorting();
    invalidate();
}

void QQmlSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Otherwise a reset of the former source would go on rebuilding the roles of this proxy.
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    // The role table first: views read it while the base resets the proxy.
    m_roleNames.clear();
    // Numbers given out for the old source may be ordinary roles in the new one, and data() would
    // answer them from a proxy role.
    m_proxyRoleNumbers.clear();
    if (model)
        m_roleNames = model->roleNames();
    // Keeps lookups by name in step with the new table while the base class resets and filters.
    indexRoleNames();
    QSortFilterProxyModel::setSourceModel(model);
    // Only now does sourceModel() return the new model; this adds the proxy roles and resolves the
    // filter and sort roles again.
    updateRoles();
    if (model) {
        // A source may name its roles only once it has rows.
        m_sourceConnections << connect(model, &QAbstractItemModel::modelReset, this,
                                       &QQmlSortFilterProxyModel::updateRoles);
    }
}

QVariant QQmlSortFilterProxyModel::data(const QModelIndex &index, int role) const
{
    if (ProxyRole *proxyRole = m_proxyRoleNumbers.value(role)) {
        // A proxy role computes from a source index, and only an index of this model can be mapped
        // to one.
        if (!index.isValid() || index.model() != this)
            return {};
        return proxyRole->data(mapToSource(index), *this);
    }
    // No role has a negative number, and QML's ListModel reads out of its role table when
    // asked for one (QAbstractItemModelTester does).
    if (role < 0)
        return {};
    return QSortFilterProxyModel::data(index, role);
}

QHash<int, QByteArray> QQmlSortFilterProxyModel::roleNames() const
{
    return m_roleNames;
}

int QQmlSortFilterProxyModel::roleForName(const QString &roleName) const
{
    // -1 stands for an unknown name; sourceData and get answer it with an invalid value.
    return m_roleNumbers.value(roleName, -1);
}

QVariant QQmlSortFilterProxyModel::sourceData(const QModelIndex &sourceIndex,
                                              const QString &roleName) const
{
    return sourceData(sourceIndex, roleForName(roleName));
}

QVariant QQmlSortFilterProxyModel::sourceData(const QModelIndex &sourceIndex, int role) const
{
    // Works on the source index, so a filter can read a proxy role of a row that is not shown, or
    // not yet.
    if (ProxyRole *proxyRole = m_proxyRoleNumbers.value(role))
        return proxyRole->data(sourceIndex, *this);
    // A role name not (yet) known to the source gives -1, which some models (QML's ListModel)
    // do not check before indexing their role table.
    if (!sourceModel() || !sourceIndex.isValid() || role < 0)
        return {};
    return sourceModel()->data(sourceIndex, role);
}

QVariantMap QQmlSortFilterProxyModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= rowCount())
        return map;
    const QModelIndex proxyIndex = index(row, 0);
    // The table includes the proxy roles, so computed values are in the map beside the source's.
    for (auto it = m_roleNames.begin(); it != m_roleNames.end(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(proxyIndex, it.key()));
    return map;
}

QVariant QQmlSortFilterProxyModel::get(int row, const QString &roleName) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const int role = roleForName(roleName);
    return role < 0 ? QVariant() : data(index(row, 0), role);
}

namespace {

// A value as a number the way script's Number() reads it: null and an empty or blank text are 0,
// a yes/no 1 or 0; NaN for what is no number.
double scriptNumber(const QVariant &value)
{
    // Covers an invalid value too, which is null to QVariant.
    if (value.isNull())
        return 0;
    bool ok = false;
    double number = 0;
    if (value.typeId() == QMetaType::QString) {
        // Blanks around a number are ignored: " 12 " gives 12, while "12 kg" gives NaN.
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        number = text.toDouble(&ok);
    } else {
        number = value.toDouble(&ok);
    }
    return ok ? number : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

// Looks in the shown rows at the map held by the role, rounds the number under key down and counts
// the rows per result. Values 2.3, 2.9 and 5 give level 2 with count 2 and level 5 with count 1.
// An unknown role gives an empty list.
QVariantList QQmlSortFilterProxyModel::countLevels(const QString &roleName,
                                                   const QString &key) const
{
    const int role = roleForName(roleName);
    // Ordered by key, so the result lists the levels from low to high.
    std::map<double, int> levels;
    if (role >= 0) {
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row) {
            QVariant value = data(index(row, 0), role);
            // An object made in script may arrive wrapped; it is unwrapped first so that toMap
            // sees its properties.
            if (value.typeId() == qMetaTypeId<QJSValue>())
                value = value.value<QJSValue>().toVariant();
            const QVariantMap map = value.toMap();
            const auto found = map.constFind(key);
            // A row without the key is left out, whereas a key holding null counts as level 0.
            if (found == map.cend())
                continue;
            const double level = std::floor(scriptNumber(*found));
            // NaN must not become a key: it compares false with everything, which breaks the
            // ordering the map relies on.
            if (!std::isnan(level))
                ++levels[level];
        }
    }
    QVariantList result;
    result.reserve(qsizetype(levels.size()));
    for (const auto &[level, count] : levels)
        result.append(
                QVariantMap{{QStringLiteral("level"), level}, {QStringLiteral("count"), count}});
    return result;
}

// Declared here as well because the overload for row numbers would otherwise hide the base class's
// version from callers of this class.
QModelIndex QQmlSortFilterProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    return QSortFilterProxyModel::mapToSource(proxyIndex);
}

int QQmlSortFilterProxyModel::mapToSource(int proxyRow) const
{
    if (proxyRow < 0 || proxyRow >= rowCount())
        return -1;
    return mapToSource(index(proxyRow, 0)).row();
}

QModelIndex QQmlSortFilterProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    return QSortFilterProxyModel::mapFromSource(sourceIndex);
}

int QQmlSortFilterProxyModel::mapFromSource(int sourceRow) const
{
    if (!sourceModel() || sourceRow < 0 || sourceRow >= sourceModel()->rowCount())
        return -1;
    // A source row that the filter hides maps to an invalid index, whose row is -1, the same
    // answer as for a row out of range.
    return mapFromSource(sourceModel()->index(sourceRow, 0)).row();
}

bool QQmlSortFilterProxyModel::filterAcceptsRow(int sourceRow,
                                                const QModelIndex &sourceParent) const
{
    // While QML is still setting properties no row is refused; componentComplete starts the first
    // real run.
    if (!m_completed)
        return true;
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!m_filterRoleName.isEmpty()) {
        // If the source does not know the role, its number is -1 and the value invalid, so a valid
        // filter value refuses the row.
        const QVariant value = sourceData(sourceIndex, filterRole());
        if (m_filterValue.isValid() && value != m_filterValue)
            return false;
        // Value and pattern both have to hold when both are set; an empty pattern is skipped.
        if (!m_filterPattern.pattern().isEmpty()
            && !m_filterPattern.match(value.toString()).hasMatch())
            return false;
    }
    // Every enabled filter has to accept the row, and the first refusal ends the search.
    for (Filter *filter : m_filters) {
        if (filter->enabled() && !filter->filterAcceptsRow(sourceIndex, *this))
            return false;
    }
    return true;
}

bool QQmlSortFilterProxyModel::lessThan(const QModelIndex &sourceLeft,
                                        const QModelIndex &sourceRight) const
{
    if (m_completed) {
        // The sort role decides first; the sorters are asked only when it is unset or finds the
        // two rows equal.
        if (!m_sortRoleName.isEmpty()) {
            const int result = compareValues(sourceData(sourceLeft, sortRole()),
                                             sourceData(sourceRight, sortRole()),
                                             sortCaseSensitivity(), isSortLocaleAware());
            // Descending order is made here: with result 1 the left row comes first just when
            // m_ascendingSortOrder is false. Equal rows must not get this far, as both directions
            // would then claim to be less.
            if (result != 0)
                return (result < 0) == m_ascendingSortOrder;
        }
        // The list is rebuilt at the first comparison after a change, not for each pair of rows.
        if (m_sortersChanged) {
            m_orderedSorters.clear();
            for (Sorter *sorter : m_sorters) {
                if (sorter->enabled())
                    m_orderedSorters.append(sorter);
            }
            // Higher priority comes first, and stability keeps equal ones in the order they were
            // added: priorities 0, 5, 0 run as second, first, third.
            std::stable_sort(m_orderedSorters.begin(), m_orderedSorters.end(),
                             [](Sorter *a, Sorter *b) { return a->priority() > b->priority(); });
            m_sortersChanged = false;
        }
        for (Sorter *sorter : std::as_const(m_orderedSorters)) {
            // compareRows has already applied the sorter's own order; m_ascendingSortOrder
            // concerns the sort role alone.
            const int result = sorter->compareRows(sourceLeft, sourceRight, *this);
            if (result != 0)
                return result < 0;
        }
    }
    // Undecided rows keep the source's order: the sort always runs ascending.
    return sourceLeft.row() < sourceRight.row();
}

void QQmlSortFilterProxyModel::invalidateProxyFilter()
{
    if (m_completed)
        invalidateFilter();
}

void QQmlSortFilterProxyModel::invalidateProxySort()
{
    // Marked even before completion, so the first comparison never uses an outdated list.
    m_sortersChanged = true;
    if (!m_completed)
        return;
    // Only switches sorting on or off. If it is on already, the invalidate below is what orders
    // the rows again.
    updateSorting();
    invalidate();
}

void QQmlSortFilterProxyModel::updateRoles()
{
    // Starts again from the source's own table, which drops proxy roles that were renamed or
    // removed.
    m_roleNames = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    m_proxyRoleNumbers.clear();
    // Proxy roles are numbered above both Qt::UserRole and the highest source role, so they cannot
    // collide: a source going up to 260 gives 261, 262 and so on.
    int next = Qt::UserRole;
    for (auto it = m_roleNames.begin(); it != m_roleNames.end(); ++it)
        next = std::max(next, it.key());
    for (ProxyRole *role : std::as_const(m_proxyRoles)) {
        // A role without a name cannot be asked for; it gets its number once nameChanged brings
        // the proxy back here.
        if (role->name().isEmpty())
            continue;
        ++next;
        m_roleNames.insert(next, role->name().toUtf8());
        m_proxyRoleNumbers.insert(next, role);
    }
    // The name index comes before the two updates below, which look their numbers up in it.
    indexRoleNames();
    updateFilterRole();
    updateSortRole();
}

// Two roles of one name (a proxy role named like a source role) give the lower number.
void QQmlSortFilterProxyModel::indexRoleNames()
{
    m_roleNumbers.clear();
    m_roleNumbers.reserve(m_roleNames.size());
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it) {
        const QString name = QString::fromUtf8(it.value());
        const auto known = m_roleNumbers.constFind(name);
        // The hash has no fixed order, so the numbers are compared explicitly. As proxy roles are
        // numbered higher, a source role wins over a proxy role of its name.
        if (known == m_roleNumbers.cend() || it.key() < *known)
            m_roleNumbers.insert(name, it.key());
    }
}

void QQmlSortFilterProxyModel::updateFilterRole()
{
    // Without a name the number set through the base class is left alone.
    if (!m_filterRoleName.isEmpty())
        setFilterRole(roleForName(m_filterRoleName));
}

void QQmlSortFilterProxyModel::updateSortRole()
{
    if (!m_sortRoleName.isEmpty())
        setSortRole(roleForName(m_sortRoleName));
}

void QQmlSortFilterProxyModel::updateSorting()
{
    const bool anySorter = std::any_of(m_sorters.begin(), m_sorters.end(),
                                       [](Sorter *sorter) { return sorter->enabled(); });
    if (!m_sortRoleName.isEmpty() || anySorter) {
        // Column 0 is sorted whenever there is something to sort by. The direction stays ascending
        // because lessThan handles descending order itself; a descending sort here would turn it
        // round twice.
        if (sortColumn() != 0)
            sort(0, Qt::AscendingOrder);
    } else if (sortColumn() != -1) {
        // Back to the source order.
        sort(-1, Qt::AscendingOrder);
    }
}

void QQmlSortFilterProxyModel::onProxyRolesChanged()
{
    // Views read the role names when a model resets, so a changed table is announced as a reset;
    // before completion it is just rebuilt.
    if (m_completed)
        beginResetModel();
    updateRoles();
    if (m_completed)
        endResetModel();
}

void QQmlSortFilterProxyModel::appendFilter(QQmlListProperty<Filter> *list, Filter *filter)
{
    auto *self = static_cast<QQmlSortFilterProxyModel *>(list->object);
    if (!filter)
        return;
    self->m_filters.append(filter);
    connect(filter, &Filter::invalidated, self, &QQmlSortFilterProxyModel::invalidateProxyFilter);
    // Runs while the filter is being destroyed: the pointer is only compared, never followed, and
    // has to leave the list before rows are filtered again.
    connect(filter, &QObject::destroyed, self, [self, filter] {
        self->m_filters.removeAll(filter);
        self->invalidateProxyFilter();
    });
    // A filter added late is told at once; those added earlier are told by componentComplete.
    if (self->m_completed)
        filter->proxyModelCompleted(*self);
    self->invalidateProxyFilter();
}

qsizetype QQmlSortFilterProxyModel::filterCount(QQmlListProperty<Filter> *list)
{
    return static_cast<QQmlSortFilterProxyModel *>(list->object)->m_filters.size();
}

Filter *QQmlSortFilterProxyModel::filterAt(QQmlListProperty<Filter> *list, qsizetype index)
{
    // value() gives a null pointer for an index outside the list.
    return static_cast<QQmlSortFilterProxyModel *>(list->object)->m_filters.value(index);
}

void QQmlSortFilterProxyModel::clearFilters(QQmlListProperty<Filter> *list)
{
    auto *self = static_cast<QQmlSortFilterProxyModel *>(list->object);
    // A filter taken out but still alive would otherwise keep making this proxy filter again. It
    // is not deleted here.
    for (Filter *filter : std::as_const(self->m_filters))
        filter->disconnect(self);
    self->m_filters.clear();
    self->invalidateProxyFilter();
}

void QQmlSortFilterProxyModel::appendSorter(QQmlListProperty<Sorter> *list, Sorter *sorter)
{
    auto *self = static_cast<QQmlSortFilterProxyModel *>(list->object);
    if (!sorter)
        return;
    self->m_sorters.append(sorter);
    connect(sorter, &Sorter::invalidated, self, &QQmlSortFilterProxyModel::invalidateProxySort);
    // Going through invalidateProxySort also marks the ordered list as outdated, so lessThan
    // rebuilds it without the destroyed sorter.
    connect(sorter, &QObject::destroyed, self, [self, sorter] {
        self->m_sorters.removeAll(sorter);
        self->invalidateProxySort();
    });
    if (self->m_completed)
        sorter->proxyModelCompleted(*self);
    self->invalidateProxySort();
}

qsizetype QQmlSortFilterProxyModel::sorterCount(QQmlListProperty<Sorter> *list)
{
    return static_cast<QQmlSortFilterProxyModel *>(list->object)->m_sorters.size();
}

Sorter *QQmlSortFilterProxyModel::sorterAt(QQmlListProperty<Sorter> *list, qsizetype index)
{
    return static_cast<QQmlSortFilterProxyModel *>(list->object)->m_sorters.value(index);
}

void QQmlSortFilterProxyModel::clearSorters(QQmlListProperty<Sorter> *list)
{
    auto *self = static_cast<QQmlSortFilterProxyModel *>(list->object);
    // As with the filters, only the connections to this proxy end; the sorters live on.
    for (Sorter *sorter : std::as_const(self->m_sorters))
        sorter->disconnect(self);
    self->m_sorters.clear();
    self->invalidateProxySort();
}

void QQmlSortFilterProxyModel::appendProxyRole(QQmlListProperty<ProxyRole> *list, ProxyRole *role)
{
    auto *self = static_cast<QQmlSortFilterProxyModel *>(list->object);
    if (!role)
        return;
    self->m_proxyRoles.append(role);
    // A new name changes the role table, which takes a model reset, while a changed value below
    // only needs dataChanged.
    connect(role, &ProxyRole::nameChanged, self, &QQmlSortFilterProxyModel::onProxyRolesChanged);
    connect(role, &ProxyRole::invalidated, self, [self, role] {
        // Without rows there is no first and last index to report.
        if (!self->m_completed || self->rowCount() == 0)
            return;
        // A nameless role has no number and so nothing to report to the views. Otherwise all rows
        // are reported as changed, for this one role.
        const int number = self->m_proxyRoleNumbers.key(role, -1);
        if (number >= 0)
            emit self->dataChanged(self->index(0, 0), self->index(self->rowCount() - 1, 0),
                                   {number});
        // Filters and sorters may read the role.
        self->invalidate();
    });
    connect(role, &QObject::destroyed, self, [self, role] {
        self->m_proxyRoles.removeAll(role);
        // Rebuilding the table also removes the role's number, so data() can no longer reach the
        // destroyed object.
        self->onProxyRolesChanged();
    });
    if (self->m_completed)
        role->proxyModelCompleted(*self);
    self->onProxyRolesChanged();
}

qsizetype QQmlSortFilterProxyModel::proxyRoleCount(QQmlListProperty<ProxyRole> *list)
{
    return static_cast<QQmlSortFilterProxyModel *>(list->object)->m_proxyRoles.size();
}

ProxyRole *QQmlSortFilterProxyModel::proxyRoleAt(QQmlListProperty<ProxyRole> *list, qsizetype index)
{
    return static_cast<QQmlSortFilterProxyModel *>(list->object)->m_proxyRoles.value(index);
}

void QQmlSortFilterProxyModel::clearProxyRoles(QQmlListProperty<ProxyRole> *list)
{
    auto *self = static_cast<QQmlSortFilterProxyModel *>(list->object);
    for (ProxyRole *role : std::as_const(self->m_proxyRoles))
        role->disconnect(self);
    self->m_proxyRoles.clear();
    // Gives up the numbers of the removed roles within one reset.
    self->onProxyRolesChanged();
}

void registerQmlTypes()
{
    // The initialiser of a static local runs once, so calling this function again registers
    // nothing twice.
    static const bool registered = [] {
        const char *const uri = "SortFilterProxyModel";
        qmlRegisterType<QQmlSortFilterProxyModel>(uri, 0, 2, "SortFilterProxyModel");
        // The message QML reports when a document tries to create one of the types registered as
        // uncreatable; they are registered so that properties and lists can use them as types.
        const QString abstract = QStringLiteral("An abstract base");
        qmlRegisterUncreatableType<Filter>(uri, 0, 2, "Filter", abstract);
        qmlRegisterUncreatableType<Sorter>(uri, 0, 2, "Sorter", abstract);
        qmlRegisterUncreatableType<ProxyRole>(uri, 0, 2, "ProxyRole", abstract);
        qmlRegisterUncreatableType<RoleFilter>(uri, 0, 2, "RoleFilter", abstract);
        qmlRegisterType<ValueFilter>(uri, 0, 2, "ValueFilter");
        qmlRegisterType<RegExpFilter>(uri, 0, 2, "RegExpFilter");
        qmlRegisterType<ValueSetFilter>(uri, 0, 2, "ValueSetFilter");
        qmlRegisterType<ExpressionFilter>(uri, 0, 2, "ExpressionFilter");
        qmlRegisterType<ZoneAccessFilter>(uri, 0, 2, "ZoneAccessFilter");
        // The two containers go by shorter names in QML than their classes have here.
        qmlRegisterType<AllOfFilter>(uri, 0, 2, "AllOf");
        qmlRegisterType<AnyOfFilter>(uri, 0, 2, "AnyOf");
        qmlRegisterType<RoleSorter>(uri, 0, 2, "RoleSorter");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace qqsfpm
