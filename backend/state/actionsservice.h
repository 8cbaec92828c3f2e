// What the server state and its controllers (buttons, schedules, the checked change
// operations) need of the actions controller, which sits in the action engine library
// above this one. `ActionsController` implements it; the root builds it through the
// factory handed to it by the program, after the devices, zones, buttons and indicators
// controllers. It lives in the server instance's thread; every operation here may be
// called from any thread (instance operations are queued to that thread when needed).
#pragma once

#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/nodedescription.h"
#include "state/changeresult.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class BackendState;
class ButtonsController;
class DevicesControllerBase;
class IndicatorsController;
class QObject;
class SystemLogDatabase;
class ZonesController;

class ActionsService
{
public:
    // Names one running instance; null names none.
    using ActionHandle = QUuid;
    // The same values as the action instance's mode: buttons and one-shot API runs use
    // Manual, schedule points Automatic.
    enum ActionMode : int { Automatic = 0, Manual = 1 };

    virtual ~ActionsService();

    // The controller as a QObject, for its signals "blueprintsUpdated()" and
    // "activeActionsUpdated()", connected by name from this library.
    virtual QObject *object() = 0;

    // A new handle, or null when the blueprint is unknown.
    virtual ActionHandle activate(const QUuid &blueprintUid, const QSet<QUuid> &zones,
                                  ActionMode mode,
                                  const std::vector<Model::ExposedPropertyValue> &values) = 0;
    virtual void deactivate(const ActionHandle &handle) = 0;
    virtual void singleshot(const QUuid &blueprintUid, const QSet<QUuid> &zones, ActionMode mode,
                            const std::vector<Model::ExposedPropertyValue> &values) = 0;
    virtual void singleshot(const std::vector<Model::ActionBlueprintInstance> &instances,
                            ActionMode mode) = 0;
    virtual void setActiveActionProperties(const ActionHandle &handle,
                                           const std::vector<Model::ExposedPropertyValue> &values) = 0;
    virtual std::vector<Model::ActiveAction> activeActions() const = 0;
    // The zones of the running instance, also when it publishes no values; nothing when the
    // handle names no instance (the default).
    virtual std::optional<QSet<QUuid>> instanceZones(const ActionHandle &handle) const;

    // Blueprint table: synchronous, each returns after the table and the store agree.
    // A null uid from the adding calls means the store refused.
    virtual QUuid addBlueprint(const Model::ActionBlueprint &blueprint) = 0;
    virtual QUuid addBlueprints(const Model::BlueprintWithDependencies &blueprints) = 0;
    virtual bool changeBlueprints(const Model::ActionBlueprint &blueprint) = 0;
    virtual bool removeBlueprints(const QUuid &uid) = 0;
    // The same two with the reason when nothing was changed: NotFound for an unknown uid,
    // Invalid for a change of a standard blueprint or of the system flag (the controller's
    // alone), Refused when the store refused the write. The defaults know only NotFound.
    virtual ChangeResult changeBlueprint(const Model::ActionBlueprint &blueprint);
    virtual ChangeResult removeBlueprint(const QUuid &uid);
    virtual void loadBlueprints() = 0;
    // Whether the last load read every stored blueprint and the store takes writes; while
    // it did not, blueprint changes are refused, so that nothing is written over what was
    // not read. True by default.
    virtual bool blueprintsLoaded() const;
    // Standard blueprints translated for the locale ("ru_RU", "en_GB").
    virtual QHash<QUuid, Model::ActionBlueprint> blueprints(const QString &locale) const = 0;
    virtual Model::ActionBlueprint blueprint(const QUuid &uid) const = 0;
    // The name of the blueprint of that uid, or the one it had when it was removed while this
    // instance ran, for the journal's words about what could not start; empty when unknown.
    virtual QString lastKnownName(const QUuid &uid) const;
    // The node catalogue for the locale.
    virtual std::vector<Model::NodeDescription> nodeDescriptions(const QString &locale) const = 0;
};

using ActionsServiceFactory = std::function<std::unique_ptr<ActionsService>(
        BackendState &state, DevicesControllerBase &devices, ZonesController &zones,
        ButtonsController &buttons, IndicatorsController &indicators, SystemLogDatabase &journal)>;
