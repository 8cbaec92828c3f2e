#include "state/mappingservices.h"

ModbusMappingService::~ModbusMappingService() = default;
BacnetMappingService::~BacnetMappingService() = default;
