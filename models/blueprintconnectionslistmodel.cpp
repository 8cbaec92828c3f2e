/*
 * Keeps the wires in a flat vector and looks them up by destination row and input name, the pair
 * that identifies a wire. Setting, removing and querying a wire all go through the same linear
 * search, so an input has at most one source while an output may feed many inputs. Each change is
 * announced to the views as it is made.
 */
#include "models/blueprintconnectionslistmodel.h"

BlueprintConnectionsListModel::BlueprintConnectionsListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int BlueprintConnectionsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_connections.size());
}

QVariant BlueprintConnectionsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Connection &connection = m_connections[size_t(index.row())];
    switch (role) {
    case SourceIndexRole:
        return connection.sourceIndex;
    case DestinationIndexRole:
        return connection.destinationIndex;
    case SourceOutputRole:
        return connection.sourceOutput;
    case DestinationInputRole:
        return connection.destinationInput;
    default:
        return {};
    }
}

// The names match the keys of the map from getSource, so QML reads a wire the same way from a
// delegate and from a query.
QHash<int, QByteArray> BlueprintConnectionsListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {SourceIndexRole, "sourceIndex"},
            {DestinationIndexRole, "destinationIndex"},
            {SourceOutputRole, "sourceOutput"},
            {DestinationInputRole, "destinationInput"},
    };
    return names;
}

QVariant BlueprintConnectionsListModel::getSource(int destIndex, const QString &input) const
{
    const int row = find(destIndex, input);
    if (row < 0)
        return {};
    const Connection &connection = m_connections[size_t(row)];
    return QVariantMap{
            {QStringLiteral("sourceIndex"), connection.sourceIndex},
            {QStringLiteral("sourceOutput"), connection.sourceOutput},
            {QStringLiteral("destinationIndex"), connection.destinationIndex},
            {QStringLiteral("destinationInput"), connection.destinationInput},
    };
}

void BlueprintConnectionsListModel::clear()
{
    beginResetModel();
    m_connections.clear();
    endResetModel();
}

// Feeding input "a" of row 3 first from row 1 and then from row 2 leaves one row, whose source is
// 2.
void BlueprintConnectionsListModel::setConnection(int sourceIndex, const QString &sourceOutput,
                                                  int destinationIndex,
                                                  const QString &destinationInput)
{
    const int row = find(destinationIndex, destinationInput);
    if (row >= 0) {
        Connection &connection = m_connections[size_t(row)];
        connection.sourceIndex = sourceIndex;
        connection.sourceOutput = sourceOutput;
        const QModelIndex changed = index(row);
        // The destination is the key the row was found by, so only the source roles can have
        // changed.
        emit dataChanged(changed, changed, {SourceIndexRole, SourceOutputRole});
        return;
    }
    const int last = rowCount();
    beginInsertRows(QModelIndex(), last, last);
    // The fields follow the order of the struct, not of the parameters: both indices come first.
    // Swapped indices would still compile and turn the wire round.
    m_connections.push_back({sourceIndex, destinationIndex, sourceOutput, destinationInput});
    endInsertRows();
}

void BlueprintConnectionsListModel::removeConnection(int destinationIndex,
                                                     const QString &destinationInput)
{
    const int row = find(destinationIndex, destinationInput);
    // Removing a wire that does not exist is allowed and signals nothing.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_connections.erase(m_connections.begin() + row);
    endRemoveRows();
}

// Both parts of the key must match, since different nodes may have inputs of the same name. The
// result is a row number that holds only until the next removal or clear.
int BlueprintConnectionsListModel::find(int destinationIndex, const QString &destinationInput) const
{
    for (size_t i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i].destinationIndex == destinationIndex
            && m_connections[i].destinationInput == destinationInput)
            return int(i);
    }
    return -1;
}
