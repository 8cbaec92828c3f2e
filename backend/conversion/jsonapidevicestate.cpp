/*
 * Converts device state and device mode records to entities and back, each call working from its
 * argument alone. The record's uid travels as the entity id in both kinds, and the two directions
 * must agree on the attribute names and on the word for manual mode.
 */
#include "conversion/jsonapidevicestate.h"

#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI::DeviceState {

QVariant toVariant(const Model::DeviceState &state)
{
    Entity entity(u"device_state"_s, uidText(state.uid));
    entity.setAttribute(u"state"_s, state.state);
    return entity.toVariant();
}

Model::DeviceState fromVariant(const Entity &entity)
{
    return Model::DeviceState(uidFromVariant(entity.id),
                              entity.attributes.value(u"state"_s).toMap());
}

} // namespace JsonAPI::DeviceState

namespace JsonAPI::DeviceMode {

namespace {

const QString manualWord = u"Manual"_s;

} // namespace

QVariant toVariant(const Model::DeviceMode &mode)
{
    Entity entity(u"device_mode"_s, uidText(mode.uid));
    // Each mode is tested by itself so that a value outside the two sends no word; the reader
    // turns the missing attribute into Auto.
    if (mode.mode == Model::DeviceMode::Auto)
        entity.setAttribute(u"mode"_s, u"Auto"_s);
    else if (mode.mode == Model::DeviceMode::Manual)
        entity.setAttribute(u"mode"_s, manualWord);
    return entity.toVariant();
}

Model::DeviceMode fromVariant(const Entity &entity)
{
    const bool manual = entity.attributes.value(u"mode"_s).toString() == manualWord;
    return Model::DeviceMode(uidFromVariant(entity.id),
                             manual ? Model::DeviceMode::Manual : Model::DeviceMode::Auto);
}

} // namespace JsonAPI::DeviceMode
