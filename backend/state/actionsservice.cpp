/*
 * Supplies the fallback behaviour of the operations a controller may leave alone, resting where
 * possible on the pure virtual ones it must implement.
 */
#include "state/actionsservice.h"

// Defined out of line, so ABIs with a key function emit the vtable here.
ActionsService::~ActionsService() = default;

ChangeResult ActionsService::changeBlueprint(const Model::ActionBlueprint &blueprint)
{
    return changeBlueprints(blueprint) ? ChangeResult::Done : ChangeResult::NotFound;
}

ChangeResult ActionsService::removeBlueprint(const QUuid &uid)
{
    return removeBlueprints(uid) ? ChangeResult::Done : ChangeResult::NotFound;
}

bool ActionsService::blueprintsLoaded() const
{
    return true;
}

QString ActionsService::lastKnownName(const QUuid &uid) const
{
    return blueprint(uid).name;
}

std::optional<QSet<QUuid>> ActionsService::instanceZones(const ActionHandle &) const
{
    return std::nullopt;
}
