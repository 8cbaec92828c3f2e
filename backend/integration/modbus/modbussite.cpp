/*
 * Lets a site without toggle buttons inherit an answer of no held zones.
 */
#include "integration/modbus/modbussite.h"

ModbusSite::~ModbusSite() = default;

HeldZones ModbusSite::heldZones(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &) const
{
    return {};
}
