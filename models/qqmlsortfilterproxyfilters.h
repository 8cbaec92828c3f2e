// The filters and sorters that the client's QML puts into a SortFilterProxyModel: rows
// chosen by a role's value, a pattern, a set of values or a QML expression, the
// combinations of other filters, and the order by a role.
// GUI thread only.
#pragma once

#include "models/planitems.h"
#include "models/qqmlsortfilterproxymodel.h"

#include <QQmlScriptString>
#include <QRegularExpression>

#include <memory>

class QQmlContext;
class QQmlExpression;

namespace qqsfpm {

// A filter that reads one role of the source row.
class RoleFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)

public:
    explicit RoleFilter(QObject *parent = nullptr);

    const QString &roleName() const { return m_roleName; }
    void setRoleName(const QString &roleName);

signals:
    void roleNameChanged();

protected:
    QVariant sourceValue(const QModelIndex &sourceIndex,
                         const QQmlSortFilterProxyModel &proxyModel) const;

private:
    QString m_roleName;
};

// Rows whose role equals `value`; without a value every row passes.
class ValueFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit ValueFilter(QObject *parent = nullptr);

    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value);

signals:
    void valueChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex,
                   const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    QVariant m_value;
};

// Rows whose role's text contains a match of `pattern`; an empty pattern lets every row pass.
class RegExpFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(PatternSyntax syntax READ syntax WRITE setSyntax NOTIFY syntaxChanged)
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity
                       NOTIFY caseSensitivityChanged)

public:
    enum PatternSyntax { RegExp, Wildcard, FixedString };
    Q_ENUM(PatternSyntax)

    explicit RegExpFilter(QObject *parent = nullptr);

    const QString &pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);
    PatternSyntax syntax() const { return m_syntax; }
    void setSyntax(PatternSyntax syntax);
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity);

signals:
    void patternChanged();
    void syntaxChanged();
    void caseSensitivityChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex,
                   const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    void updateExpression();

    QString m_pattern;
    PatternSyntax m_syntax = RegExp;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    QRegularExpression m_expression;
};

// Rows whose role is one of `values`; an empty set lets no row pass.
class ValueSetFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)

public:
    explicit ValueSetFilter(QObject *parent = nullptr);

    const QVariantList &values() const { return m_values; }
    void setValues(const QVariantList &values);

signals:
    void valuesChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex,
                   const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    QVariantList m_values;
};

// Rows the logged-in user may see by the zone uid in the role (a zone's own uid, or the
// zone a device is in), by the rule of the plan models; a whitelist narrowed or lifted
// filters the rows again at once.
class ZoneAccessFilter : public RoleFilter
{
    Q_OBJECT

public:
    explicit ZoneAccessFilter(QObject *parent = nullptr);

protected:
    bool filterRow(const QModelIndex &sourceIndex,
                   const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    PlanItems::AccessFilter m_access;
    Model::UserInfo m_user;
};

// Rows for which a QML expression is true. The expression sees `index` (the source row),
// every role by its name and `model`, a map of them.
class ExpressionFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY
                       expressionChanged)

public:
    explicit ExpressionFilter(QObject *parent = nullptr);
    ~ExpressionFilter() override;

    const QQmlScriptString &expression() const { return m_scriptString; }
    void setExpression(const QQmlScriptString &expression);
    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

signals:
    void expressionChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex,
                   const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    void updateContext(const QQmlSortFilterProxyModel &proxyModel);
    void updateExpression();

    QQmlScriptString m_scriptString;
    std::unique_ptr<QQmlContext> m_context;
    std::unique_ptr<QQmlExpression> m_expression;
    QMetaObject::Connection m_sourceConnection;
};

// A filter made of others; disabled members are left out.
class FilterContainer : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    explicit FilterContainer(QObject *parent = nullptr);

    QQmlListProperty<Filter> filtersListProperty();
    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

protected:
    QList<Filter *> m_filters;

private:
    static void append(QQmlListProperty<Filter> *list, Filter *filter);
    static qsizetype count(QQmlListProperty<Filter> *list);
    static Filter *at(QQmlListProperty<Filter> *list, qsizetype index);
    static void clear(QQmlListProperty<Filter> *list);
};

// Rows that every enabled member lets pass.
class AllOfFilter : public FilterContainer
{
    Q_OBJECT

public:
    using FilterContainer::FilterContainer;

protected:
    bool filterRow(const QModelIndex &sourceIndex,
                   const QQmlSortFilterProxyModel &proxyModel) const override;
};

// Rows that at least one enabled member lets pass; without enabled members no row.
class AnyOfFilter : public FilterContainer
{
    Q_OBJECT

public:
    using FilterContainer::FilterContainer;

protected:
    bool filterRow(const QModelIndex &sourceIndex,
                   const QQmlSortFilterProxyModel &proxyModel) const override;
};

// Orders rows by one role; texts without regard to case.
class RoleSorter : public Sorter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)

public:
    explicit RoleSorter(QObject *parent = nullptr);

    const QString &roleName() const { return m_roleName; }
    void setRoleName(const QString &roleName);

signals:
    void roleNameChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    QString m_roleName;
};

} // namespace qqsfpm
