/*
 * Fills Qt's metatype registry for the model library, which lets queued connections and name
 * lookups find these types at run time. registerBackendTypes runs five group functions: three come
 * from other headers, and the two in the unnamed namespace cover blueprints with actions, and
 * history with access records. The groups hold no state and do not read each other's results.
 */
#include "model/backendmetatypes.h"

#include "model/action.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/actionsequence.h"
#include "model/devicemetatypes.h"
#include "model/entityref.h"
#include "model/logentry.h"
#include "model/nodedescription.h"
#include "model/planmetatypes.h"
#include "model/scheduleday.h"
#include "model/statistics.h"
#include "model/statisticsrequest.h"
#include "model/timeinfo.h"
#include "model/typedvalue.h"
#include "model/userinfo.h"

#include <QHash>

#include <vector>

namespace Model {

namespace {

void registerBlueprintMetaTypes()
{
    qRegisterMetaType<TypedValue>();
    qRegisterMetaType<NodeDescription>();
    qRegisterMetaType<std::vector<NodeDescription>>();
    qRegisterMetaType<ActionBlueprint>();
    qRegisterMetaType<std::vector<ActionBlueprint>>();
    // Qt treats a container as a type of its own, so registering ActionBlueprint does not make
    // this hash findable by name.
    qRegisterMetaType<QHash<QUuid, ActionBlueprint>>();
    qRegisterMetaType<ExposedPropertyValue>();
    qRegisterMetaType<std::vector<ExposedPropertyValue>>();
    qRegisterMetaType<ActiveAction>();
    qRegisterMetaType<std::vector<ActiveAction>>();
    qRegisterMetaType<ActionWrapper>();
    // The explicit string makes the type findable under exactly this qualified name.
    qRegisterMetaType<ActionSequence>("Model::ActionSequence");
}

void registerHistoryAndAccessMetaTypes()
{
    qRegisterMetaType<LogEntry>();
    qRegisterMetaType<Statistics>();
    qRegisterMetaType<JsonAPI::Statistics::Request>();
    qRegisterMetaType<TimeInfo>();
    qRegisterMetaType<UserInfo>();
    qRegisterMetaType<EntityRef>();
    qRegisterMetaType<EnumValue>();
}

} // namespace

void registerBackendTypes()
{
    registerDeviceMetaTypes();
    registerPlanMetaTypes();
    registerScheduleMetaTypes();
    registerBlueprintMetaTypes();
    registerHistoryAndAccessMetaTypes();
}

} // namespace Model
