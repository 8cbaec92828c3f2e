// The wires of the blueprint the graph editor edits, one row per connected input, named by
// the graph model's row numbers and port names. The graph model fills and edits it; QML
// only reads it, and asks where a dragged input is fed from. GUI thread.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariant>

#include <vector>

class BlueprintConnectionsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Connection
    {
        int sourceIndex = -1;
        int destinationIndex = -1;
        QString sourceOutput;
        QString destinationInput;
    };

    enum Roles {
        SourceIndexRole = Qt::UserRole + 1,
        DestinationIndexRole,
        SourceOutputRole,
        DestinationInputRole,
    };

    explicit BlueprintConnectionsListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The wire into that input as a map, or undefined in QML for an unconnected input.
    Q_INVOKABLE QVariant getSource(int destIndex, const QString &input) const;

    // The graph model keeps at most one row per destination input; nothing here checks
    // the indices against its rows.
    void clear();
    // Overwrites the source of an input's row in place, or appends a row for a new one.
    void setConnection(int sourceIndex, const QString &sourceOutput, int destinationIndex,
                       const QString &destinationInput);
    void removeConnection(int destinationIndex, const QString &destinationInput);

    const std::vector<Connection> &connections() const { return m_connections; }

private:
    int find(int destinationIndex, const QString &destinationInput) const;

    std::vector<Connection> m_connections;
};
