/*
 * Converts an image item to its entity and back, and builds the rules for a change of it. The
 * numeric attributes come from one table of keys and member pointers that writer, reader and rules
 * all walk, so these cannot drift apart. The uid, name and flags are handled by hand in each of
 * the three.
 */
#include "conversion/jsonapiimageitem.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

// A number added here is at once written, read and given a rule. The table is built on the first
// call and not altered afterwards; the language makes that first initialisation safe when several
// threads arrive together.
const FieldAttributes<Model::ImageItem, double> &numberFields()
{
    static const FieldAttributes<Model::ImageItem, double> fields{
            {u"x"_s, &Model::ImageItem::x},
            {u"y"_s, &Model::ImageItem::y},
            {u"width"_s, &Model::ImageItem::width},
            {u"height"_s, &Model::ImageItem::height},
            {u"crop_x"_s, &Model::ImageItem::cropX},
            {u"crop_y"_s, &Model::ImageItem::cropY},
            {u"crop_width"_s, &Model::ImageItem::cropWidth},
            {u"crop_height"_s, &Model::ImageItem::cropHeight},
            {u"opacity"_s, &Model::ImageItem::opacity},
    };
    return fields;
}

} // namespace

QVariant ImageItem::toVariant(const Model::ImageItem &item)
{
    Entity entity(u"image_item"_s, uidText(item.uid));
    entity.setAttribute(u"part_uid"_s, uidText(item.partUid));
    entity.setAttribute(u"name"_s, item.name);
    setFieldAttributes(entity, item, numberFields());
    entity.setAttribute(u"on_top"_s, item.onTop);
    entity.setAttribute(u"locked"_s, item.locked);
    return entity.toVariant();
}

Model::ImageItem ImageItem::fromVariant(const Entity &entity)
{
    Model::ImageItem item(QUuid::fromString(entity.id));
    item.partUid = uidFromVariant(entity.attributes.value(u"part_uid"_s));
    item.name = entity.attribute<QString>(u"name"_s);
    readFieldAttributes(entity, item, numberFields());
    item.onTop = entity.attribute<bool>(u"on_top"_s);
    item.locked = entity.attribute<bool>(u"locked"_s);
    return item;
}

Model::AttributeRules ImageItem::changeRules()
{
    using Rule = Model::AttributeRule;
    Model::AttributeRules rules{Rule::uid(u"part_uid"_s, u"shop_parts"_s), Rule::text(u"name"_s)};
    // An old picture was stored without a size (0 x 0): a size and a crop are no less.
    const QStringList sizes{u"width"_s, u"height"_s, u"crop_width"_s, u"crop_height"_s};
    // The table decides which numbers get a rule, and the list above just their lower limit:
    // "width" starts at 0, while "x" may be negative, as a picture may lie left of the origin. A
    // new size or crop length has to be added to that list too, or it would accept negative
    // values.
    for (const FieldAttribute<Model::ImageItem, double> &number : numberFields())
        rules.push_back(Rule::number(number.key, sizes.contains(number.key) ? 0 : -Rule::unbounded));
    rules.push_back(Rule::boolean(u"on_top"_s));
    rules.push_back(Rule::boolean(u"locked"_s));
    return rules;
}

} // namespace JsonAPI
