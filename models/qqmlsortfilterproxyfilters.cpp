/*
 * Decides row by row what a sort-filter proxy shows and how two rows compare, reading values
 * through the proxy's sourceData so that computed proxy roles work like source roles. A setter
 * that changes something emits its change signal and calls invalidate, which travels through any
 * enclosing container up to the proxy and makes it filter or sort again. Filters that need the
 * proxy's roles prepare themselves in proxyModelCompleted, which containers pass on to their
 * members. The filterRow methods give the plain answer; inversion is applied by the caller,
 * filterAcceptsRow.
 */
#include "models/qqmlsortfilterproxyfilters.h"

#include "models/userslistmodel.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlInfo>

namespace qqsfpm {

// ---- RoleFilter

RoleFilter::RoleFilter(QObject *parent)
    : Filter(parent)
{ }

void RoleFilter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    emit roleNameChanged();
    invalidate();
}

QVariant RoleFilter::sourceValue(const QModelIndex &sourceIndex,
                                 const QQmlSortFilterProxyModel &proxyModel) const
{
    // The name is looked up on each call, so a role that appears later is found without any update
    // here; an unknown name gives an invalid value.
    return proxyModel.sourceData(sourceIndex, m_roleName);
}

// ---- ValueFilter

ValueFilter::ValueFilter(QObject *parent)
    : RoleFilter(parent)
{ }

void ValueFilter::setValue(const QVariant &value)
{
    // Validity is compared as well, because an invalid value switches the comparison off and must
    // not be taken for a valid value that happens to compare equal.
    if (m_value == value && m_value.isValid() == value.isValid())
        return;
    m_value = value;
    emit valueChanged();
    invalidate();
}

bool ValueFilter::filterRow(const QModelIndex &sourceIndex,
                            const QQmlSortFilterProxyModel &proxyModel) const
{
    return !m_value.isValid() || sourceValue(sourceIndex, proxyModel) == m_value;
}

// ---- RegExpFilter

RegExpFilter::RegExpFilter(QObject *parent)
    : RoleFilter(parent)
{ }

void RegExpFilter::setPattern(const QString &pattern)
{
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    emit patternChanged();
    updateExpression();
}

void RegExpFilter::setSyntax(PatternSyntax syntax)
{
    if (m_syntax == syntax)
        return;
    m_syntax = syntax;
    emit syntaxChanged();
    updateExpression();
}

void RegExpFilter::setCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    if (m_caseSensitivity == sensitivity)
        return;
    m_caseSensitivity = sensitivity;
    emit caseSensitivityChanged();
    updateExpression();
}

// Compiles the pattern once per property change, so that filterRow only has to match. All three
// setters end here, and the invalidate at the end is their only one.
void RegExpFilter::updateExpression()
{
    QString pattern;
    switch (m_syntax) {
    case RegExp:
        pattern = m_pattern;
        break;
    case Wildcard:
        // A wildcard matches anywhere in the text, as a search field expects.
        pattern = QRegularExpression::wildcardToRegularExpression(
                m_pattern, QRegularExpression::UnanchoredWildcardConversion);
        break;
    case FixedString:
        // Escaping makes every character literal: "a.b" then finds "a.b" anywhere in the text but
        // not "axb".
        pattern = QRegularExpression::escape(m_pattern);
        break;
    }
    // Lets classes such as \w and \d cover letters and digits outside ASCII, for instance Cyrillic
    // ones.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (m_caseSensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_expression = QRegularExpression(pattern, options);
    // Reported here, once per change, rather than for each row that is filtered.
    if (!m_expression.isValid())
        qmlWarning(this) << "Invalid pattern \"" << m_pattern
                         << "\": " << m_expression.errorString();
    invalidate();
}

bool RegExpFilter::filterRow(const QModelIndex &sourceIndex,
                             const QQmlSortFilterProxyModel &proxyModel) const
{
    if (m_pattern.isEmpty())
        return true;
    // A pattern that does not compile matches nothing rather than everything.
    if (!m_expression.isValid())
        return false;
    // A value that has no text form reads as an empty text, which a pattern such as "^$" still
    // matches.
    return m_expression.match(sourceValue(sourceIndex, proxyModel).toString()).hasMatch();
}

// ---- ValueSetFilter

ValueSetFilter::ValueSetFilter(QObject *parent)
    : RoleFilter(parent)
{ }

void ValueSetFilter::setValues(const QVariantList &values)
{
    if (m_values == values)
        return;
    m_values = values;
    emit valuesChanged();
    invalidate();
}

bool ValueSetFilter::filterRow(const QModelIndex &sourceIndex,
                               const QQmlSortFilterProxyModel &proxyModel) const
{
    // Uses QVariant's equality, under which numbers of different types can be equal: a role
    // holding the integer 1 is found in a set holding 1.0.
    return m_values.contains(sourceValue(sourceIndex, proxyModel));
}

// ---- ZoneAccessFilter

ZoneAccessFilter::ZoneAccessFilter(QObject *parent)
    : RoleFilter(parent)
    , m_user(m_access.filterUser())
{
    // Without a users model nothing can signal a change, so the user taken in the initialiser list
    // stays. That initialiser needs m_access to be declared before m_user.
    if (const UsersListModel *users = m_access.users()) {
        connect(users, &UsersListModel::usersChanged, this, [this] {
            // The signal may come for changes that leave the whitelist as it was; those cost no
            // new filtering.
            if (!m_access.isStale())
                return;
            // Taking the user also records the new whitelist, so the next isStale compares against
            // this one.
            m_user = m_access.filterUser();
            invalidate();
        });
    }
}

bool ZoneAccessFilter::filterRow(const QModelIndex &sourceIndex,
                                 const QQmlSortFilterProxyModel &proxyModel) const
{
    // A text that is no uid becomes the null uid and is judged like a device in no zone.
    return PlanItems::canSeeDevice(m_user, QUuid(sourceValue(sourceIndex, proxyModel).toString()));
}

// ---- ExpressionFilter

ExpressionFilter::ExpressionFilter(QObject *parent)
    : Filter(parent)
{ }

// Defined here, where QQmlContext and QQmlExpression are complete types; the header only declares
// them, and the unique_ptr members need the full types to delete their objects.
ExpressionFilter::~ExpressionFilter() = default;

void ExpressionFilter::setExpression(const QQmlScriptString &expression)
{
    if (m_scriptString == expression)
        return;
    m_scriptString = expression;
    // Does nothing until proxyModelCompleted has built the context, which then picks up the stored
    // script itself.
    updateExpression();
    emit expressionChanged();
    invalidate();
}

void ExpressionFilter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    // The roles are known once a source is set, which QML may do after completion.
    disconnect(m_sourceConnection);
    auto *proxy = const_cast<QQmlSortFilterProxyModel *>(&proxyModel);
    // The handle is kept so that a repeated call replaces the connection instead of adding a
    // second one.
    m_sourceConnection = connect(proxy, &QAbstractProxyModel::sourceModelChanged, this,
                                 [this, proxy] { updateContext(*proxy); });
    updateContext(proxyModel);
}

// The context of the watching expression names every role (undefined), so that the
// expression binds to what else it reads and re-filters when that changes.
void ExpressionFilter::updateContext(const QQmlSortFilterProxyModel &proxyModel)
{
    // An object created outside QML has no context; it then gets no watching expression.
    QQmlContext *parentContext = qmlContext(this);
    if (!parentContext)
        return;
    // The expression refers to the old context, so it has to go before that context is replaced on
    // the next line.
    m_expression.reset();
    m_context = std::make_unique<QQmlContext>(parentContext);
    QVariantMap modelMap;
    QList<QByteArray> roles = proxyModel.roleNames().values();
    // The source's names are added to the proxy's; a name in both lists merely sets the same
    // property twice.
    if (proxyModel.sourceModel())
        roles += proxyModel.sourceModel()->roleNames().values();
    for (const QByteArray &name : std::as_const(roles)) {
        m_context->setContextProperty(QString::fromUtf8(name), QVariant());
        modelMap.insert(QString::fromUtf8(name), QVariant());
    }
    m_context->setContextProperty(QStringLiteral("index"), -1);
    m_context->setContextProperty(QStringLiteral("model"), modelMap);
    updateExpression();
}

void ExpressionFilter::updateExpression()
{
    if (!m_context)
        return;
    m_expression = std::make_unique<QQmlExpression>(m_scriptString, m_context.get());
    connect(m_expression.get(), &QQmlExpression::valueChanged, this, &ExpressionFilter::invalidate);
    m_expression->setNotifyOnValueChanged(true);
    // The first evaluation is what records the properties the script reads. Without it
    // valueChanged would never be emitted. Its result is not used.
    m_expression->evaluate();
}

bool ExpressionFilter::filterRow(const QModelIndex &sourceIndex,
                                 const QQmlSortFilterProxyModel &proxyModel) const
{
    if (m_scriptString.isEmpty())
        return true;
    QQmlContext *parentContext = qmlContext(this);
    // With no QML context there is nothing to evaluate the script in, so the filter lets the row
    // pass.
    if (!parentContext)
        return true;
    // A context per row: the watching expression's context stays untouched, so evaluating
    // rows does not make it re-filter.
    QQmlContext context(parentContext);
    QVariantMap modelMap;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        const QString name = QString::fromUtf8(it.value());
        // Asked by number through the proxy, which also answers for its computed roles.
        const QVariant value = proxyModel.sourceData(sourceIndex, it.key());
        context.setContextProperty(name, value);
        modelMap.insert(name, value);
    }
    // Set after the roles, so "index" and "model" win over roles of the same names.
    context.setContextProperty(QStringLiteral("index"), sourceIndex.row());
    context.setContextProperty(QStringLiteral("model"), modelMap);
    QQmlExpression expression(m_scriptString, &context);
    const QVariant result = expression.evaluate();
    // A failing script warns and keeps the row, so a mistake in it does not empty the list.
    if (expression.hasError()) {
        qmlWarning(this) << expression.error().toString();
        return true;
    }
    // QVariant's rule applies: undefined, 0 and an empty text are false, and so are the texts
    // "false" and "0".
    return result.toBool();
}

// ---- FilterContainer

FilterContainer::FilterContainer(QObject *parent)
    : Filter(parent)
{ }

QQmlListProperty<Filter> FilterContainer::filtersListProperty()
{
    return QQmlListProperty<Filter>(this, &m_filters, &FilterContainer::append,
                                    &FilterContainer::count, &FilterContainer::at,
                                    &FilterContainer::clear);
}

void FilterContainer::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    // A member that is itself a container hands the call on to its own members in turn.
    for (Filter *filter : std::as_const(m_filters))
        filter->proxyModelCompleted(proxyModel);
}

void FilterContainer::append(QQmlListProperty<Filter> *list, Filter *filter)
{
    if (!filter)
        return;
    auto *container = static_cast<FilterContainer *>(list->object);
    container->m_filters.append(filter);
    // A member's change goes through the container's own invalidate, so it stays quiet while the
    // container is disabled.
    connect(filter, &Filter::invalidated, container, &FilterContainer::invalidate);
    container->invalidate();
}

qsizetype FilterContainer::count(QQmlListProperty<Filter> *list)
{
    return static_cast<FilterContainer *>(list->object)->m_filters.size();
}

Filter *FilterContainer::at(QQmlListProperty<Filter> *list, qsizetype index)
{
    return static_cast<FilterContainer *>(list->object)->m_filters.at(index);
}

void FilterContainer::clear(QQmlListProperty<Filter> *list)
{
    auto *container = static_cast<FilterContainer *>(list->object);
    // Cuts the members' connections to this container alone; the filters themselves are not
    // deleted and keep their other connections.
    for (Filter *filter : std::as_const(container->m_filters))
        disconnect(filter, nullptr, container, nullptr);
    container->m_filters.clear();
    container->invalidate();
}

bool AllOfFilter::filterRow(const QModelIndex &sourceIndex,
                            const QQmlSortFilterProxyModel &proxyModel) const
{
    for (const Filter *filter : m_filters) {
        // Disabled members are skipped, so a group with none enabled accepts every row. Each
        // member applies its own inversion inside filterAcceptsRow.
        if (filter->enabled() && !filter->filterAcceptsRow(sourceIndex, proxyModel))
            return false;
    }
    return true;
}

bool AnyOfFilter::filterRow(const QModelIndex &sourceIndex,
                            const QQmlSortFilterProxyModel &proxyModel) const
{
    // Any of none holds for no row: cause filters that are all switched off list nothing. The
    // container's own enabled is what switches the whole group off.
    for (const Filter *filter : m_filters) {
        // The group's own inversion comes after this result: an inverted group without enabled
        // members gets false here and so accepts every row.
        if (filter->enabled() && filter->filterAcceptsRow(sourceIndex, proxyModel))
            return true;
    }
    return false;
}

// ---- RoleSorter

RoleSorter::RoleSorter(QObject *parent)
    : Sorter(parent)
{ }

void RoleSorter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    emit roleNameChanged();
    invalidate();
}

int RoleSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const QQmlSortFilterProxyModel &proxyModel) const
{
    const QVariant left = proxyModel.sourceData(sourceLeft, m_roleName);
    const QVariant right = proxyModel.sourceData(sourceRight, m_roleName);
    if (left.metaType().id() == QMetaType::QString && right.metaType().id() == QMetaType::QString) {
        // localeAwareCompare has no case option, so both texts are folded first; "Pump" and "pump"
        // compare as equal.
        const int result = QString::localeAwareCompare(left.toString().toCaseFolded(),
                                                       right.toString().toCaseFolded());
        // Reduces the result to -1, 0 or 1, the same range the other branch gives.
        return (result > 0) - (result < 0);
    }
    // Values that QVariant cannot order, such as those of unrelated types, end as 0 and leave the
    // decision to the next sorter or the source order.
    const QPartialOrdering order = QVariant::compare(left, right);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

} // namespace qqsfpm
