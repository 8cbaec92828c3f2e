/*
 * Keeps a bounded list of log lines for a view and evaluates typed code against a QML object.
 * Lines from the log slot and from script pass through the same append step, which notifies the
 * views and drops the oldest row beyond the limit. Evaluation needs an expression object that is
 * created when a scope is set, so the scope comes first. A result goes back to the caller and is
 * not added to the list here.
 */
#include "qmlhelpers/applicationjsconsole.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

using namespace Qt::StringLiterals;

ApplicationJsConsole::ApplicationJsConsole(QQmlEngine *engine)
    : m_engine(engine)
{ }

ApplicationJsConsole::~ApplicationJsConsole() = default;

int ApplicationJsConsole::rowCount(const QModelIndex &) const
{
    return int(m_entries.size());
}

QVariant ApplicationJsConsole::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case EntryRole:
        return entry.entry;
    case TypeRole:
        return entry.type;
    case TimestampRole:
        return entry.timestamp;
    default:
        return {};
    }
}

Qt::ItemFlags ApplicationJsConsole::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QHash<int, QByteArray> ApplicationJsConsole::roleNames() const
{
    static const QHash<int, QByteArray> names = {
        {EntryRole, "entry"},
        {TypeRole, "type"},
        {TimestampRole, "timestamp"},
    };
    return names;
}

void ApplicationJsConsole::setScope(QObject *scope)
{
    // The stored scope starts as null, so setting null first returns here and creates no
    // expression.
    if (scope == m_scope)
        return;
    m_scope = scope;
    QQmlContext *context = scope ? qmlContext(scope) : nullptr;
    if (!context && m_engine)
        context = m_engine->rootContext();
    auto expression = std::make_unique<QQmlExpression>(context, scope, QString());
    m_expression = std::move(expression);
    emit scopeChanged();
}

QVariant ApplicationJsConsole::eval(const QString &code)
{
    if (!m_expression)
        return {};
    m_expression->setExpression(code);
    bool undefined = false;
    const QVariant result = m_expression->evaluate(&undefined);
    if (m_expression->hasError()) {
        qWarning() << m_expression->error().toString();
        m_expression->clearError();
        return {};
    }
    return result;
}

void ApplicationJsConsole::log(const QString &type, const QString &value)
{
    append(type, value);
}

void ApplicationJsConsole::debug(const QJSValue &value)
{
    qDebug() << value.toVariant();
}

QString ApplicationJsConsole::escapeHtml(const QString &value) const
{
    return value.toHtmlEscaped();
}

void ApplicationJsConsole::onLogMessage(int type, const QString &message)
{
    static const QStringList names = {u"debug"_s, u"warning"_s, u"critical"_s, u"fatal"_s,
                                      u"info"_s};
    // The list follows the numbering of QtMsgType, so 1 gives "warning" and 4 gives "info". A
    // number outside it gives an empty type, and the line is still kept.
    append(names.value(type), message);
}

void ApplicationJsConsole::append(const QString &type, const QString &text)
{
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append({QDateTime::currentDateTime(), text, type});
    endInsertRows();
    // The new row goes in before the oldest goes out, so the list briefly holds 1001 entries. Each
    // change has its own begin/end pair, which keeps the row count the views see in step with the
    // list.
    if (m_entries.size() > MaximumEntries) {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_entries.removeFirst();
        endRemoveRows();
    }
}
