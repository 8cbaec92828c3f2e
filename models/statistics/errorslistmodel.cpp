/*
 * Collects errors in order of arrival and offers them to views as rows, as a list of maps and as a
 * text. Both ways of adding append inside an insert notification and end in updateLastError, which
 * publishes the newest entry. An entry counts as unread for as long as it exists, because readAll
 * removes the entries instead of marking them.
 */
#include "models/statistics/errorslistmodel.h"

#include <QSet>

using namespace Qt::StringLiterals;

ErrorsListModel::ErrorsListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int ErrorsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ErrorsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0
        || size_t(index.row()) >= m_entries.size())
        return {};
    const ErrorItem &entry = m_entries[size_t(index.row())];
    switch (role) {
    case CodeRole:
        return entry.code;
    case TitleRole:
        return entry.title;
    case DetailRole:
        return entry.detail;
    case UnreadRole:
        return true;
    default:
        return {};
    }
}

QHash<int, QByteArray> ErrorsListModel::roleNames() const
{
    static const QHash<int, QByteArray> names = {
        {CodeRole, "code"},
        {TitleRole, "title"},
        {DetailRole, "detail"},
        {UnreadRole, "unread"},
    };
    return names;
}

// Joins the titles one per line, each once and in order of first appearance: titles A, B, A give A
// and B.
QString ErrorsListModel::summary() const
{
    QStringList titles;
    QSet<QString> seen;
    for (const ErrorItem &entry : m_entries) {
        if (seen.contains(entry.title))
            continue;
        seen.insert(entry.title);
        titles.append(entry.title);
    }
    return titles.join(u'\n');
}

QVariantList ErrorsListModel::unreadErrors() const
{
    QVariantList list;
    list.reserve(qsizetype(m_entries.size()));
    for (const ErrorItem &entry : m_entries) {
        list.append(QVariantMap{{u"error"_s, entry.title}, {u"source"_s, entry.code},
                                {u"unread"_s, true}});
    }
    return list;
}

void ErrorsListModel::logError(const QString &code, const QString &title, const QString &detail)
{
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back({code, title, detail});
    endInsertRows();
    updateLastError();
}

void ErrorsListModel::logError(const QString &code, const QString &title)
{
    logError(code, title, QString());
}

void ErrorsListModel::onErrorsReceived(const std::vector<Model::Result::Error> &errors)
{
    // An empty batch would announce a last row before the first, which beginInsertRows does not
    // allow.
    if (errors.empty())
        return;
    const int first = int(m_entries.size());
    // The last row is inclusive: two errors added to three entries take rows 3 and 4.
    beginInsertRows(QModelIndex(), first, first + int(errors.size()) - 1);
    // The record's three strings, in their order, are the entry's code, title and detail.
    for (const Model::Result::Error &error : errors)
        m_entries.push_back({error.code, error.detail, error.uid});
    endInsertRows();
    updateLastError();
}

// The last error is kept, so the same error logged again afterwards does not emit newError.
void ErrorsListModel::readAll()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
    emit haveUnreadChanged();
    emit unreadErrorsChanged();
}

void ErrorsListModel::updateLastError()
{
    if (m_entries.empty())
        return;
    const QVariant previous = m_lastError;
    const ErrorItem &newest = m_entries.back();
    m_lastError = QVariantMap{{u"code"_s, newest.code}, {u"title"_s, newest.title},
                              {u"detail"_s, newest.detail}};
    emit lastErrorChanged();
    emit haveUnreadChanged();
    emit unreadErrorsChanged();
    // A repeat of the same code, title and detail updates the list without emitting newError. Of a
    // batch, just its last entry is compared.
    if (m_lastError != previous)
        emit newError();
}
