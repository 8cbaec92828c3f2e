/*
 * Registers the plan and panel records first, then the vectors of them and the hashes keyed by
 * uid. The model headers are included because registration needs the complete type of each record.
 */
#include "model/planmetatypes.h"

#include "model/button.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/shop.h"
#include "model/shoppart.h"
#include "model/textlabel.h"
#include "model/zone.h"

#include <QHash>

#include <vector>

namespace Model {

void registerPlanMetaTypes()
{
    qRegisterMetaType<ShopPart>();
    qRegisterMetaType<Zone>();
    qRegisterMetaType<ZoneState>();
    qRegisterMetaType<ZoneAction>();
    qRegisterMetaType<Button>();
    qRegisterMetaType<ButtonState>();
    qRegisterMetaType<Indicator>();
    qRegisterMetaType<IndicatorState>();
    qRegisterMetaType<ImageItem>();
    qRegisterMetaType<ImageItem::Image>();
    qRegisterMetaType<TextLabel>();
    qRegisterMetaType<Shop>();

    // Registering a record does not register containers of it: each container is a metatype of its
    // own and needs its own line. A new container type that is looked up by name has to be added
    // here too.
    qRegisterMetaType<std::vector<ShopPart>>();
    qRegisterMetaType<std::vector<Zone>>();
    qRegisterMetaType<std::vector<ZoneState>>();
    qRegisterMetaType<std::vector<Button>>();
    qRegisterMetaType<std::vector<ButtonState>>();
    qRegisterMetaType<std::vector<Indicator>>();
    qRegisterMetaType<std::vector<IndicatorState>>();
    qRegisterMetaType<std::vector<ImageItem>>();
    qRegisterMetaType<QHash<QUuid, ShopPart>>();
    qRegisterMetaType<QHash<QUuid, Zone>>();
    qRegisterMetaType<QHash<QUuid, Button>>();
    qRegisterMetaType<QHash<QUuid, Indicator>>();
    qRegisterMetaType<QHash<QUuid, ImageItem>>();
}

} // namespace Model
