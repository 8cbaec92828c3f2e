#include "integration/modbus/modbussite.h"

ModbusSite::~ModbusSite() = default;

QStringList ModbusSite::heldZones(const std::vector<std::vector<Model::ActionBlueprintInstance>> &,
                                  QString *) const
{
    return {};
}
