#include "api/resources/mappingresources.h"

#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapimodbusmapping.h"
#include "state/backendstate.h"
#include "state/mappingservices.h"
#include "storage/systemlogdatabase.h"

using namespace Qt::StringLiterals;

namespace MappingResources {

JsonAPIDispatcher::Reply getModbusMapping(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &)
{
    const ModbusMappingService *service = dispatcher.state().modbusMapping();
    const Model::ModbusMapping mapping = service ? service->mapping() : Model::ModbusMapping();
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response(JsonAPI::ModbusMapping::toVariant(mapping)));
}

JsonAPIDispatcher::Reply postModbusMapping(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request)
{
    const Model::ModbusMapping mapping = JsonAPI::ModbusMapping::fromVariant(request.entity());
    dispatcher.journal().logUser(request.user.login,
                                 QT_TRANSLATE_NOOP("SystemMessage",
                                                   "Изменение настроек карты Modbus"));
    const std::vector<Model::Result> results = dispatcher.state().apiSetModbusMapping(mapping);
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::changeReport(u"modbus_mapping"_s, results));
}

JsonAPIDispatcher::Reply getBacnetMapping(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &)
{
    const BacnetMappingService *service = dispatcher.state().bacnetMapping();
    const Model::BacnetMapping mapping = service ? service->mapping() : Model::BacnetMapping();
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response(JsonAPI::BacnetMapping::toVariant(mapping)));
}

JsonAPIDispatcher::Reply postBacnetMapping(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request)
{
    const Model::BacnetMapping mapping = JsonAPI::BacnetMapping::fromVariant(request.entity());
    dispatcher.journal().logUser(request.user.login,
                                 QT_TRANSLATE_NOOP("SystemMessage", "Изменение настроек BACnet"));
    const std::vector<Model::Result> results = dispatcher.state().apiSetBacnetMapping(mapping);
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::changeReport(u"bacnet_mapping"_s, results));
}

} // namespace MappingResources
