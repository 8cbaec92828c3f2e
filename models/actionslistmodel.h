// The client's single copy of the blueprint list and of the node-type catalogue, for QML
// as the context property "actionsListModel": one row per published blueprint, the node
// palette, the clipboard copy and paste of blueprints, the node help and the node
// documentation. Rows change only with the data cache's next publication; the edits send
// requests. GUI thread.
#pragma once

#include "model/actionblueprint.h"
#include "model/nodedescription.h"
#include "models/uidkeyabstractlistmodel.h"
#include "storage/clock.h"

#include <QJSValue>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class ActionsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(
            std::vector<Model::ActionBlueprint> blueprints READ blueprints NOTIFY blueprintsChanged)
    Q_PROPERTY(std::vector<Model::NodeDescription> availableNodes READ availableNodes NOTIFY
                       availableNodesChanged)
    Q_PROPERTY(QVariant availableNodesBlueprint READ availableNodesBlueprint NOTIFY
                       availableNodesChanged)
    Q_PROPERTY(QStringList availableNodesCategories READ availableNodesCategories NOTIFY
                       availableNodesChanged)
    // Whether the communicator is connected: a list emptied while it is not is no removal
    // at the server.
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)

public:
    struct Item
    {
        Model::ActionBlueprint blueprint;
        std::vector<Model::ExposedPropertyValue> parameters;
    };

    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        SystemRole,
        NodesRole,
        ParametersRole,
        SortRole,
    };
    Q_ENUM(Roles)

    // The unique name of a paste that finds every numbered name taken carries the time of
    // `clock`, which must outlive the model.
    explicit ActionsListModel(AbstractBackendCommunicator *communicator, QObject *parent = nullptr,
                              const Clock &clock = Clock::system());
    ~ActionsListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    std::vector<Model::ActionBlueprint> blueprints() const { return m_blueprints; }
    std::vector<Model::NodeDescription> availableNodes() const { return m_availableNodes; }
    // "All nodes": one node of each catalogue type, with fresh node uids on every read.
    QVariant availableNodesBlueprint() const;
    // In the order of first appearance in the catalogue.
    QStringList availableNodesCategories() const;
    bool connected() const;

    // Adds "Новое действие"; the callback gets the server's uids as soon as it replies.
    Q_INVOKABLE void add(const QJSValue &callback);
    // Saves a blueprint map. The nodes named by sortOrder's {"uid"} maps go last, in that
    // order; the others keep theirs. The callback, when a function, gets the server's answer
    // as one text: empty when it stored the change, else its message (see replyCallback).
    Q_INVOKABLE void change(const QVariant &blueprint, const QVariantList &sortOrder,
                            const QJSValue &callback = QJSValue());
    // The same callback for the removal.
    Q_INVOKABLE void remove(const QString &uid, const QJSValue &callback = QJSValue());

    // Puts the blueprint of that uid on the clipboard with the blueprints it runs.
    Q_INVOKABLE void copyToClipboard(const QString &uid);
    // Sends the clipboard's blueprint as a new one under a name no blueprint has, with its
    // dependencies as copied. A clipboard without blueprint data sends nothing.
    Q_INVOKABLE void addFromClipboard(const QJSValue &callback);

    // What runs the blueprint of that uid, as the removal's question names it, one text each:
    // the schedule days with the times of their points that start it, the plan buttons, and
    // the other blueprints that nest it; by name, in the server's order.
    Q_INVOKABLE QStringList usesOf(const QString &uid) const;

    // Empty when the catalogue has no such type.
    Q_INVOKABLE QVariantMap getHelpForNodeType(const QString &type) const;
    Q_INVOKABLE QString getHumanReadableType(const QString &type, const QJSValue &limits) const;
    // The catalogue as a Typst document.
    Q_INVOKABLE QString dumpTypstNodeDocumentation() const;

    // The translated name of a value type under its limits.
    static QString readableTypeName(Model::TypedValue::Type type, const Model::ValueLimits &limits);
    // The name itself when no blueprint has it, else "name (n)" for the first free n up to
    // 998, else the name with the clock's local time.
    QString uniqueName(const QString &name) const;

    // The server's errors as the one text the screens show: each error's message (its code
    // when it has none), one a line; empty for no errors.
    static QString errorText(const std::vector<Model::Result::Error> &errors);

public slots:
    void onBlueprintsUpdated(const std::vector<Model::ActionBlueprint> &blueprints);
    void onAvailableNodesUpdated(const std::vector<Model::NodeDescription> &nodes);

signals:
    void blueprintsChanged();
    void availableNodesChanged(const std::vector<Model::NodeDescription> &nodes);
    void connectedChanged();

private:
    // Calls the function with errorText of the reply; dropped when the model is gone.
    AbstractBackendCommunicator::ErrorsCallback replyCallback(const QJSValue &callback);
    const Model::ActionBlueprint *findBlueprint(const QUuid &uid) const;

    std::vector<Model::NodeDescription> m_availableNodes;
    std::vector<Model::ActionBlueprint> m_blueprints;
    std::vector<Item> m_items;
    AbstractBackendCommunicator *m_communicator;
    const Clock &m_clock;
};
