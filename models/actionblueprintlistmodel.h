// The node graph of one blueprint as the blueprint editor edits it: a row per node with its
// type's texts from the node catalogue, its editor fields and its property values, the
// wires as a second list model, and the graph edits. It never talks to the server: the
// editor reads the edited blueprint back and saves it through the blueprints list model.
// The shell's list models come from `ClientContext`; a missing one leaves names
// unresolved. GUI thread.
#pragma once

#include "model/actionblueprint.h"
#include "model/nodedescription.h"
#include "model/propertymanualcontrol.h"
#include "model/typedvalue.h"
#include "models/blueprintconnectionslistmodel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVersionNumber>

#include <optional>
#include <vector>

class ActionsListModel;
class UidKeyAbstractListModel;

class ActionBlueprintListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QVariant blueprint READ blueprint WRITE setBlueprint NOTIFY blueprintChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool modified READ modified NOTIFY modifiedChanged)
    Q_PROPERTY(QAbstractListModel *connections READ connections NOTIFY connectionsChanged)

public:
    // One editor field of a tile: a property with the ports linked to it, or a port that
    // has no property of its own.
    struct NodeField
    {
        QString input;
        QString output;
        QString property;
        QString description;
        QString type;
        QStringList inputTypes;
        QStringList outputTypes;
        bool requiresInput = false;
        bool canBeVoid = false;
    };

    struct NodeFieldValue
    {
        QString name;
        Model::TypedValue value;
        Model::ValueLimits definition;
        QString displayValue;
        bool exposed = false;
        QString userDescription;
        // The definition narrowed by the user; the editor keeps values inside them.
        Model::ValueLimits userLimits;
        int control = Model::PropertyManualControl::ControlNone;
    };

    // Field i and value i describe the same property for i below the number of values.
    struct NodeRow
    {
        QUuid uid;
        QString type;
        QString name;
        QString helpText;
        QString category;
        std::vector<NodeField> fields;
        std::vector<NodeFieldValue> values;
        QHash<QString, int> connectedInputs;
        QHash<QString, int> connectedOutputs;
    };

    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        HelpTextRole,
        CategoryRole,
        TypeRole,
        XRole,
        YRole,
        FieldsRole,
        FieldValuesRole,
        ConnectedInputsRole,
        ConnectedOutputsRole,
    };

    enum LayoutAlignment {
        AlignResort = 0,
        AlignKeepSort = 1,
    };
    Q_ENUM(LayoutAlignment)

    explicit ActionBlueprintListModel(QObject *parent = nullptr);
    ~ActionBlueprintListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Read back from the held blueprint at every read, so it always shows the edits; its nodes
    // in the order of the last `orderLike`, which the rows need not follow.
    QVariant blueprint() const;
    // Applies a blueprint: rebuilds every row and the wires and clears `modified`.
    void setBlueprint(const QVariant &blueprint);
    QString name() const { return m_blueprint.name; }
    void setName(const QString &name);
    bool modified() const { return m_modified; }
    // The editor's merge with another station's save (qml/controls/FieldMerge.qml) holds
    // its own count of the edits: it says here whether any is left.
    Q_INVOKABLE void setModified(bool modified);

    // A blueprint as the editor's merge takes it (models/fieldmerge.h): its "name", its
    // "nodes" keyed by uid, each with its "type", "x", "y" and its "properties" keyed by name,
    // and its "links" keyed by the input they feed ("{node uid}|input") with the output that
    // feeds it ("{node uid}|output") as the value. A node moved here and a property changed
    // there are two fields, as two links are; a wire is one value.
    static QVariantMap mergeRecord(const Model::ActionBlueprint &blueprint);
    // The merge record of a blueprint map, as the blueprint list's rows give it.
    Q_INVOKABLE QVariantMap recordOf(const QVariant &blueprint) const;
    // The merge record of the blueprint as edited.
    Q_INVOKABLE QVariantMap record() const { return mergeRecord(m_blueprint); }
    // A field's text typed and not yet confirmed (a text field reports its text once it is):
    // the value it would give the node's property, or, invalid (undefined), none any more.
    // What is typed is the operator's edit of that field for the merge, though the node
    // takes it only when it is confirmed; held until then or until another blueprint is
    // shown, and read only while the node is (a node gone has no field).
    Q_INVOKABLE void setTyped(const QString &node, const QString &property, const QVariant &value);
    // `record` with the values being typed in place of the node's, each converted as
    // `setNodeProperty` converts it: what the fields show, as the merge reads the edits.
    Q_INVOKABLE QVariantMap editingRecord() const;
    // The path of that property of the node in the merge record ("nodes.{uid}.properties.name"),
    // as the merge names its fields; a field of the property follows after a dot.
    Q_INVOKABLE static QString propertyPath(const QString &node, const QString &property);
    // Shows a merged record: the nodes keep their rows and order (so their tiles stay, and
    // only the rows whose node changed are announced, with the roles that changed), the nodes
    // that came from the server are appended, and a link whose nodes are gone goes with them.
    // `modified` is left as it is: the merge tells whether edits are left. A property whose
    // value in the record is the one being typed into its field (the merge kept the edit)
    // keeps the node's value: the text reaches the node when it is confirmed. The words of
    // each link of the record that could not be drawn since a node of it is gone (a wire drawn
    // here from a node removed elsewhere), as `fieldLabel` names links; empty when none.
    Q_INVOKABLE QStringList takeRecord(const QVariantMap &record);
    // The nodes in the order of those uids (the server's order, which the save dialog sets
    // for the exposed properties), the nodes they do not name after them as they were. Only
    // what is saved and offered to the save dialog (`blueprint`, `exposedNodes`) follows it:
    // the rows stay where they are, so that no tile is made anew and none loses what is being
    // typed into it.
    Q_INVOKABLE void orderLike(const QStringList &order);
    // The row of the node of that uid (text, braces optional); -1 where it has none. A dialog
    // that edits a node finds it by this at the moment it acts, never by the row it opened on.
    Q_INVOKABLE int rowOf(const QString &uid) const;
    // The words that name a field of the merge record in the notices: the node (and its
    // property) or the link, by the node's name in the catalogue.
    Q_INVOKABLE QString fieldLabel(const QString &path) const;
    QAbstractListModel *connections() { return &m_connections; }

    // An operation given a row index outside the rows does nothing or returns -1.
    Q_INVOKABLE void makeConnection(int sourceIndex, const QString &output, int destIndex,
                                    const QString &input);
    Q_INVOKABLE void removeConnection(int destIndex, const QString &input);
    Q_INVOKABLE void addNode(const QString &type, double x, double y);
    // The new row: same type, position and property settings, no wires.
    Q_INVOKABLE int duplicateNode(int nodeIndex);
    Q_INVOKABLE void removeNode(int nodeIndex);
    Q_INVOKABLE void setNodePosition(int index, double x, double y);
    // Converts the value to the declared type; the same value again changes nothing.
    Q_INVOKABLE void setNodeProperty(int index, const QString &name, const QVariant &value);
    Q_INVOKABLE void setNodePropertySettings(int index, const QString &property, bool exposed,
                                             const QString &userDescription, const QVariant &limits,
                                             int control);
    Q_INVOKABLE void setNodePropertyUserLimits(int index, const QString &property,
                                               const QVariant &limits);
    // The value of a node's property as its field shows it (the map of one entry of the
    // "fieldValues" role), by the node's uid; empty where the node or the property is gone.
    Q_INVOKABLE QVariantMap fieldValueOf(const QString &uid, const QString &property) const;
    // The user limits as `setNodePropertySettings` would store them for that property (its
    // definition narrowed by them), in the form of "userLimits"; empty where it is gone.
    Q_INVOKABLE QVariantMap limitsAsStored(const QString &uid, const QString &property,
                                           const QVariant &limits) const;
    // {"uid", "properties"} per node that offers texts to the save dialog.
    Q_INVOKABLE QVariantList exposedNodes() const;
    // Replaces the nodes with the clipboard's blueprint; false, changing nothing, when the
    // clipboard holds no blueprint object.
    Q_INVOKABLE bool replaceFromClipboard();
    // Columns by the longest wire path from the sources, stacked from the top; only the
    // positions change, and `modified` is left alone.
    Q_INVOKABLE void autoLayoutBlueprint(const QVariantList &nodeHeights,
                                         ActionBlueprintListModel::LayoutAlignment alignment
                                         = AlignKeepSort);

    Model::NodeDescription findNodeDescription(const Model::NodeInstance &node) const;
    NodeRow buildRow(const Model::NodeInstance &node) const;
    std::vector<NodeRow> buildRows(const Model::ActionBlueprint &blueprint) const;

    // Display text of a value, by the type of its limits; entity names from the list
    // models, each of which may be null.
    static QString prettyString(const Model::TypedValue &value, const Model::ValueLimits &limits,
                                const UidKeyAbstractListModel *devices,
                                const UidKeyAbstractListModel *zones,
                                const UidKeyAbstractListModel *shopParts,
                                const UidKeyAbstractListModel *buttons);
    QString prettyString(const Model::TypedValue &value, const Model::ValueLimits &limits) const;
    static QStringList typeNames(const std::vector<Model::TypedValue::Type> &types);

    static QVariantMap fieldToMap(const NodeField &field);
    static QVariantMap fieldValueToMap(const NodeFieldValue &value);
    static QVariantMap countersToMap(const QHash<QString, int> &counters);
    static const QVersionNumber &apiVersion();

    const std::vector<NodeRow> &rows() const { return m_rows; }
    const Model::ActionBlueprint &heldBlueprint() const { return m_blueprint; }

public slots:
    void onAvailableNodesChanged(const std::vector<Model::NodeDescription> &nodes);

signals:
    void blueprintChanged();
    void availableNodesChanged();
    void nameChanged();
    void modifiedChanged();
    void connectionsChanged();

private:
    bool isRow(int index) const { return index >= 0 && index < rowCount(); }
    int rowOfUid(const QUuid &uid) const;
    void refreshConnections();
    void markModified();
    void applyBlueprint(const Model::ActionBlueprint &blueprint);
    // Every row built anew from the held blueprint, which stays as it is, edits and all; only
    // the rows that came out otherwise are announced, with the roles that did.
    void rebuildRows();
    // The value of a role for a row and its node, as data() gives it.
    QVariant roleData(const NodeRow &row, const Model::NodeInstance &node, int role) const;
    // The roles whose value differs between the row as it was and as it is to be.
    QList<int> changedRoles(const NodeRow &before, const Model::NodeInstance &beforeNode,
                            const NodeRow &after, const Model::NodeInstance &afterNode) const;
    // Replaces a row and its node, announcing only the roles that changed; nothing when none.
    void replaceRow(int row, NodeRow next, const Model::NodeInstance &node);
    // The held nodes' rows in the order of the last `orderLike`.
    std::vector<size_t> savedOrder() const;
    // The catalogue's name of the node of that uid here, or in the server's copy of this
    // blueprint; empty when neither has it.
    QString nodeName(const QUuid &uid) const;
    // The node's property (appended with defaults when missing) and the row's value of
    // that name; both null when either is missing.
    std::pair<Model::NodePropertyInstance *, NodeFieldValue *> findPropertyAndValue(
            int index, const QString &property);
    void emitRowChanged(int row, int role);
    // The value being typed into that field of the node, converted to the property's type;
    // nothing where none is typed or the node shows no such field.
    std::optional<Model::TypedValue> typedValue(const QUuid &node, const QString &property) const;

    QPointer<UidKeyAbstractListModel> m_devices;
    QPointer<ActionsListModel> m_actions;
    QPointer<UidKeyAbstractListModel> m_zones;
    QPointer<UidKeyAbstractListModel> m_shopParts;
    QPointer<UidKeyAbstractListModel> m_buttons;
    QMutex m_catalogueMutex;
    std::vector<Model::NodeDescription> m_availableNodes;
    Model::ActionBlueprint m_blueprint;
    std::vector<NodeRow> m_rows;
    // The server's order of the nodes (uids) as `orderLike` last gave it; empty: the rows'.
    std::vector<QUuid> m_order;
    BlueprintConnectionsListModel m_connections;
    bool m_modified = false;
    // What `setTyped` holds: by node, the property's value as typed.
    QHash<QUuid, QVariantMap> m_typed;
};
