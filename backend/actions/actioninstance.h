// One running blueprint: the graph of nodes built from a copy of the blueprint, bound to
// zones and to an activation mode, with its run order, the properties through which
// values enter it, the values it publishes while it runs, its variables and the device
// writes it hands to the property queue. Lives in the actions controller's thread, which
// creates, runs, rebuilds and destroys it; other threads reach it through queued calls.
// Lock order: runMutex, then a nested instance's runMutex, then the property queue's
// mutex; exposedMutex last, with nothing else taken while it is held.
#pragma once

#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/typedvalue.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <vector>

class ActionInstanceHost;
class ActionNode;
class ActionProperty;
class Device;
class DevicesControllerBase;

class ActionInstance : public QObject
{
    Q_OBJECT

public:
    // The devices an instance's writes take effect on: those in the same mode.
    enum ActionMode : int { Automatic = 0, Manual = 1 };
    Q_ENUM(ActionMode)

    // Builds the graph at once. The host and the devices controller must outlive it.
    ActionInstance(const Model::ActionBlueprint &blueprint, ActionInstanceHost *host,
                   DevicesControllerBase *devicesController, const QSet<QUuid> &zones,
                   ActionMode mode, const std::vector<Model::ExposedPropertyValue> &values,
                   QObject *parent = nullptr);
    ~ActionInstance() override;

    // Runs every node once in run order, waiting for a run in progress; publishes.
    Q_INVOKABLE virtual void execute();
    // The same, unless a run or a rebuild is in progress: then the request is dropped.
    Q_INVOKABLE virtual void tryExecute();
    // Rebuilds the graph from the same blueprint (devices changed); user values of
    // properties that are exposed as well as controlled survive.
    Q_INVOKABLE void reinitialize();
    // Rebuilds from another version of the blueprint; only the start values are applied.
    void setBlueprint(const Model::ActionBlueprint &blueprint);

    // The last published controlled values.
    std::vector<Model::ExposedPropertyValue> exposedPropertyValues() const;
    // User values for controlled properties; the caller runs the graph afterwards.
    void setExposedPropertyValues(const std::vector<Model::ExposedPropertyValue> &values);

    // Effective value of the property of that global name, exposed, controlled or any;
    // Void when there is none.
    Model::TypedValue globalPropertyValue(const QString &name) const;
    std::vector<Model::ExposedPropertyValue> controlledPropertyValues() const;

    // Instance variables, shared by the nodes of this instance across runs and rebuilds.
    Model::TypedValue variable(const QString &name) const;
    void setVariable(const QString &name, const Model::TypedValue &value);

    const QSet<QUuid> &zones() const { return m_zones; }
    ActionMode mode() const { return m_mode; }
    const Model::ActionBlueprint &blueprint() const { return m_blueprint; }
    DevicesControllerBase *devicesController() const { return m_devicesController; }
    const std::vector<std::shared_ptr<Device>> &devices() const { return m_devices; }
    ActionInstanceHost *actionsController() const { return m_host; }
    // Nodes in creation order and in run order, for inspection.
    const std::vector<ActionNode *> &nodes() const { return m_nodes; }
    const std::vector<ActionNode *> &runOrder() const { return m_runOrder; }

    // Device access through the host's property queue, in this instance's mode.
    void writeDeviceProperty(const QByteArray &name, const std::vector<Device *> &devices,
                             ActionNode *node, const QVariant &value);
    void releaseDeviceProperty(const QByteArray &name, const std::vector<Device *> &devices,
                               ActionNode *node);
    void writeDeviceMode(const std::vector<Device *> &devices, ActionNode *node, int mode);
    void releaseDeviceMode(const std::vector<Device *> &devices, ActionNode *node);

signals:
    void exposedPropertiesChanged(const std::vector<Model::ExposedPropertyValue> &properties);

protected:
    // Calls process of every node in run order; the caller holds runMutex.
    void runNodes();
    void publishExposedProperties();
    // Start values through the exposed table; also how a nested node hands in its values.
    void applyPropertyValues(const std::vector<Model::ExposedPropertyValue> &values);

    QMutex runMutex;

private:
    void build();
    void clearGraph();
    std::vector<ActionNode *> sortNodes() const;

    std::vector<ActionNode *> m_nodes;
    std::vector<ActionNode *> m_runOrder;
    Model::ActionBlueprint m_blueprint;
    ActionInstanceHost *m_host;
    DevicesControllerBase *m_devicesController;
    QSet<QUuid> m_zones;
    std::vector<std::shared_ptr<Device>> m_devices;
    ActionMode m_mode;
    std::vector<Model::ExposedPropertyValue> m_initialValues;
    mutable QMutex exposedMutex;
    QHash<QString, Model::ExposedPropertyValue> m_publishedValues;
    QHash<QString, Model::TypedValue> m_variables;
    QHash<QUuid, ActionNode *> m_nodesByUid;
    QHash<QString, ActionProperty *> m_exposedProperties;
    QHash<QString, ActionProperty *> m_controlledProperties;
};

