// The sorting and filtering proxy that the client's QML uses in place of the
// SortFilterProxyModel QML module, keeping its namespace and type names: a
// QSortFilterProxyModel addressed by role names, with QML lists of filters, sorters and
// proxy roles. The concrete filters, sorters and roles derive from the three bases below and
// are added with the screens that use them.
// Nothing is filtered or sorted before the element is complete (QQmlParserStatus), so the
// properties that QML sets one by one while creating it cost one pass at the end.
// GUI thread only.
#pragma once

#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QVariant>

namespace qqsfpm {

class QQmlSortFilterProxyModel;

// Decides whether a source row passes. All enabled filters of a proxy must let a row pass.
class Filter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged)

public:
    explicit Filter(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool inverted() const { return m_inverted; }
    void setInverted(bool inverted);

    // The row test with the inversion applied.
    bool filterAcceptsRow(const QModelIndex &sourceIndex,
                          const QQmlSortFilterProxyModel &proxyModel) const;
    virtual void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel);

signals:
    void enabledChanged();
    void invertedChanged();
    // The filter's result may have changed for any row.
    void invalidated();

protected:
    // sourceIndex: column 0 of the source row.
    virtual bool filterRow(const QModelIndex &sourceIndex,
                           const QQmlSortFilterProxyModel &proxyModel) const = 0;
    void invalidate();

private:
    bool m_enabled = true;
    bool m_inverted = false;
};

// Orders two source rows. The proxy asks its enabled sorters by descending priority
// (equal priorities in list order) until one tells the rows apart.
class Sorter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(
            bool ascendingOrder READ ascendingOrder WRITE setAscendingOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY priorityChanged)

public:
    explicit Sorter(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool ascendingOrder() const { return m_sortOrder == Qt::AscendingOrder; }
    void setAscendingOrder(bool ascending);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order);
    int priority() const { return m_priority; }
    void setPriority(int priority);

    // Negative when left goes first, positive when right does, 0 when undecided; the sort
    // order applied.
    int compareRows(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                    const QQmlSortFilterProxyModel &proxyModel) const;
    virtual void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel);

signals:
    void enabledChanged();
    void sortOrderChanged();
    void priorityChanged();
    void invalidated();

protected:
    // The ascending comparison: negative, 0 or positive.
    virtual int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const QQmlSortFilterProxyModel &proxyModel) const = 0;
    void invalidate();

private:
    bool m_enabled = true;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_priority = 0;
};

// A role the proxy adds to the source's roles, computed from the source row.
class ProxyRole : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit ProxyRole(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);

    virtual QVariant data(const QModelIndex &sourceIndex,
                          const QQmlSortFilterProxyModel &proxyModel)
            = 0;
    virtual void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel);

signals:
    void nameAboutToBeChanged();
    void nameChanged();
    // The role's values may have changed for any row.
    void invalidated();

protected:
    void invalidate();

private:
    QString m_name;
};

class QQmlSortFilterProxyModel
    : public QSortFilterProxyModel
    , public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString filterRoleName READ filterRoleName WRITE setFilterRoleName NOTIFY
                       filterRoleNameChanged)
    Q_PROPERTY(QString filterPattern READ filterPattern WRITE setFilterPattern NOTIFY
                       filterPatternChanged)
    Q_PROPERTY(QVariant filterValue READ filterValue WRITE setFilterValue NOTIFY filterValueChanged)
    Q_PROPERTY(
            QString sortRoleName READ sortRoleName WRITE setSortRoleName NOTIFY sortRoleNameChanged)
    Q_PROPERTY(bool ascendingSortOrder READ ascendingSortOrder WRITE setAscendingSortOrder NOTIFY
                       ascendingSortOrderChanged)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Sorter> sorters READ sortersListProperty)
    Q_PROPERTY(QQmlListProperty<qqsfpm::ProxyRole> proxyRoles READ proxyRolesListProperty)

public:
    explicit QQmlSortFilterProxyModel(QObject *parent = nullptr);
    ~QQmlSortFilterProxyModel() override;

    int count() const;

    const QString &filterRoleName() const { return m_filterRoleName; }
    void setFilterRoleName(const QString &name);
    QString filterPattern() const;
    void setFilterPattern(const QString &pattern);
    const QVariant &filterValue() const { return m_filterValue; }
    void setFilterValue(const QVariant &value);
    const QString &sortRoleName() const { return m_sortRoleName; }
    void setSortRoleName(const QString &name);
    bool ascendingSortOrder() const { return m_ascendingSortOrder; }
    void setAscendingSortOrder(bool ascending);

    QQmlListProperty<Filter> filtersListProperty();
    QQmlListProperty<Sorter> sortersListProperty();
    QQmlListProperty<ProxyRole> proxyRolesListProperty();
    const QList<Filter *> &filters() const { return m_filters; }
    const QList<Sorter *> &sorters() const { return m_sorters; }
    const QList<ProxyRole *> &proxyRoles() const { return m_proxyRoles; }

    bool isCompleted() const { return m_completed; }

    void classBegin() override;
    void componentComplete() override;

    void setSourceModel(QAbstractItemModel *sourceModel) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The number of a role of the proxy (source or proxy role); -1 for an unknown name.
    Q_INVOKABLE int roleForName(const QString &roleName) const;
    // The source model's value of a source row in a named role, proxy roles included.
    QVariant sourceData(const QModelIndex &sourceIndex, const QString &roleName) const;
    QVariant sourceData(const QModelIndex &sourceIndex, int role) const;

    // Role name to value of a proxy row; empty outside the rows.
    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE QVariant get(int row, const QString &roleName) const;
    // How many rows hold each whole number under `key` of the map in role `roleName`: the
    // number cut down to the integer at or below it, one map {"level", "count"} per level in
    // ascending order. Rows without the key, or with no number under it, are left out. Done
    // here rather than row by row in script, where reading thousands of maps costs far more
    // than the count.
    Q_INVOKABLE QVariantList countLevels(const QString &roleName, const QString &key) const;
    Q_INVOKABLE QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    Q_INVOKABLE int mapToSource(int proxyRow) const;
    Q_INVOKABLE QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    Q_INVOKABLE int mapFromSource(int sourceRow) const;

signals:
    void countChanged();
    void filterRoleNameChanged();
    void filterPatternChanged();
    void filterValueChanged();
    void sortRoleNameChanged();
    void ascendingSortOrderChanged();

protected:
    // The role name, pattern and value tests, then every enabled filter.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // The sort role, then the sorters; rows that nothing tells apart keep the source order.
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

    // Re-runs the filter over all rows once complete.
    void invalidateProxyFilter();
    void invalidateProxySort();

private:
    void updateRoles();
    void indexRoleNames();
    void updateFilterRole();
    void updateSortRole();
    void updateSorting();
    void onProxyRolesChanged();

    static void appendFilter(QQmlListProperty<Filter> *list, Filter *filter);
    static qsizetype filterCount(QQmlListProperty<Filter> *list);
    static Filter *filterAt(QQmlListProperty<Filter> *list, qsizetype index);
    static void clearFilters(QQmlListProperty<Filter> *list);
    static void appendSorter(QQmlListProperty<Sorter> *list, Sorter *sorter);
    static qsizetype sorterCount(QQmlListProperty<Sorter> *list);
    static Sorter *sorterAt(QQmlListProperty<Sorter> *list, qsizetype index);
    static void clearSorters(QQmlListProperty<Sorter> *list);
    static void appendProxyRole(QQmlListProperty<ProxyRole> *list, ProxyRole *role);
    static qsizetype proxyRoleCount(QQmlListProperty<ProxyRole> *list);
    static ProxyRole *proxyRoleAt(QQmlListProperty<ProxyRole> *list, qsizetype index);
    static void clearProxyRoles(QQmlListProperty<ProxyRole> *list);

    bool m_completed = false;
    QString m_filterRoleName;
    QRegularExpression m_filterPattern;
    QVariant m_filterValue;
    QString m_sortRoleName;
    bool m_ascendingSortOrder = true;
    QList<Filter *> m_filters;
    QList<Sorter *> m_sorters;
    // The enabled sorters by descending priority, made again after any change of the
    // sorters: a sort asks for it at every comparison.
    mutable QList<Sorter *> m_orderedSorters;
    mutable bool m_sortersChanged = true;
    QList<ProxyRole *> m_proxyRoles;
    // The source's role names and the proxy roles numbered after its largest role, and the
    // numbers by name: filters look a role up by its name for every row they test.
    QHash<int, QByteArray> m_roleNames;
    QHash<QString, int> m_roleNumbers;
    QHash<int, ProxyRole *> m_proxyRoleNumbers;
    QList<QMetaObject::Connection> m_sourceConnections;
};

// Registers the proxy as the element "SortFilterProxyModel" of the import
// "SortFilterProxyModel" 0.2, with the three bases as uncreatable types of that import so
// that QML can put their subclasses into the lists, and the filters and sorters of
// qqmlsortfilterproxyfilters.h. Once per process; later calls do nothing.
void registerQmlTypes();

} // namespace qqsfpm
