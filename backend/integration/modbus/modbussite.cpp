#include "integration/modbus/modbussite.h"

ModbusSite::~ModbusSite() = default;
