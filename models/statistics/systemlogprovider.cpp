#include "models/statistics/systemlogprovider.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/clientcontext.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

SystemLogProvider::SystemLogProvider(QObject *parent)
    : QAbstractListModel(parent)
    , m_communicator(ClientContext::communicator())
{
    qRegisterMetaType<std::vector<Model::LogEntry>>("std::vector<Model::LogEntry>");
    if (!m_communicator) {
        qWarning() << "SystemLogProvider: no communicator; the journal stays empty";
        return;
    }
    // Queued: the rows change on a later pass of the event loop, never inside the
    // communicator's handling of the reply.
    connect(m_communicator, &AbstractBackendCommunicator::logReceived, this,
            &SystemLogProvider::updateLog, Qt::QueuedConnection);
    connect(m_communicator, &AbstractBackendCommunicator::logFailed, this,
            &SystemLogProvider::onLogFailed, Qt::QueuedConnection);
}

int SystemLogProvider::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SystemLogProvider::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_entries.size())
        return {};
    const Model::LogEntry &entry = m_entries[size_t(index.row())];
    switch (role) {
    case TimeRole:
        return entry.time;
    case CauseRole:
        return int(entry.cause);
    case UsernameRole:
        return entry.username;
    case ActionRole:
        return entry.action;
    case TimeStringRole:
        return entry.time.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    default:
        return {};
    }
}

QHash<int, QByteArray> SystemLogProvider::roleNames() const
{
    static const QHash<int, QByteArray> names = {
        {TimeRole, "time"},
        {CauseRole, "cause"},
        {UsernameRole, "username"},
        {ActionRole, "action"},
        {TimeStringRole, "timeString"},
    };
    return names;
}

void SystemLogProvider::setFrom(const QDateTime &from)
{
    if (from == m_from)
        return;
    m_from = from;
    emit fromChanged();
}

void SystemLogProvider::setTo(const QDateTime &to)
{
    if (to == m_to)
        return;
    m_to = to;
    emit toChanged();
}

void SystemLogProvider::update()
{
    m_requestId = QUuid::createUuid();
    if (!m_communicator) {
        qWarning() << "SystemLogProvider: no communicator to ask for the journal";
        return;
    }
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    m_communicator->getLog(m_from, m_to, m_requestId);
}

void SystemLogProvider::updateLog(const std::vector<Model::LogEntry> &entries, const QUuid &id)
{
    if (id == m_requestId)
        finish(entries, QString());
}

void SystemLogProvider::onLogFailed(const QUuid &id, const QString &reason)
{
    if (id != m_requestId)
        return;
    qWarning() << "SystemLogProvider: the journal was not read:" << reason;
    // The rows of an earlier answer, of another range maybe, would pass for this one's.
    finish({}, reason);
}

void SystemLogProvider::finish(const std::vector<Model::LogEntry> &entries,
                               const QString &failure)
{
    replaceRows(entries);
    if (m_failure != failure) {
        m_failure = failure;
        emit failureChanged();
    }
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
}

void SystemLogProvider::replaceRows(const std::vector<Model::LogEntry> &entries)
{
    // A poll of a range that ends today brings back every row it had and those written
    // since: the rows both hold at either end stay as they are, with their indexes, and only
    // the stretch between is removed and inserted, so the window does not lay out and
    // filter the whole journal anew every few seconds. Rows that share nothing (another
    // range) are replaced at once.
    const size_t had = m_entries.size();
    const size_t has = entries.size();
    size_t head = 0;
    while (head < had && head < has && m_entries[head] == entries[head])
        ++head;
    size_t tail = 0;
    while (tail < had - head && tail < has - head
           && m_entries[had - 1 - tail] == entries[has - 1 - tail])
        ++tail;
    if (head + tail == 0) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
        return;
    }
    if (had - tail > head) {
        beginRemoveRows(QModelIndex(), int(head), int(had - tail - 1));
        m_entries.erase(m_entries.begin() + qsizetype(head),
                        m_entries.begin() + qsizetype(had - tail));
        endRemoveRows();
    }
    if (has - tail > head) {
        beginInsertRows(QModelIndex(), int(head), int(has - tail - 1));
        m_entries.insert(m_entries.begin() + qsizetype(head), entries.begin() + qsizetype(head),
                         entries.begin() + qsizetype(has - tail));
        endInsertRows();
    }
}
