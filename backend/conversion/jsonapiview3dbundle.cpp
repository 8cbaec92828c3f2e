/*
 * Converts the records of a 3D scene to JSON:API entities and back, and meshes and images to
 * key/value messages. Plain number and text fields are listed in static tables of key and member
 * pointer, which the writer and the reader of a record both walk, so the two sides agree on keys.
 * Fields that need a conversion, such as enumerations, digests and uids, are handled one by one in
 * each direction. A bundle nests the entities of its parts as lists and calls the parts' own
 * writers and readers. Items also have rules for changes, built partly from the same table.
 */
#include "conversion/jsonapiview3dbundle.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <QVariantList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

using Material = Model::View3DMaterial;
using Item = Model::View3DItem;

// One row serves both directions: a field added here is written by toVariant and read by
// fromVariant without further code. The member must be a double, as the member pointer's type
// demands.
const FieldAttributes<Material, double> &materialNumbers()
{
    // Built on the first call and constant afterwards; C++ makes the initialisation of a local
    // static thread-safe, so threads can share the table.
    static const FieldAttributes<Material, double> fields{
            {u"roughness"_s, &Material::roughness},
            {u"metalness"_s, &Material::metalness},
            {u"index_of_refraction"_s, &Material::indexOfRefraction},
            {u"normal_strength"_s, &Material::normalStrength},
            {u"specular_amount"_s, &Material::specularAmount},
            {u"specular_tint"_s, &Material::specularTint},
            {u"clearcoat_amount"_s, &Material::clearcoatAmount},
            {u"clearcoat_roughness_amount"_s, &Material::clearcoatRoughnessAmount},
            {u"thickness_factor"_s, &Material::thicknessFactor},
    };
    return fields;
}

// The text counterpart of materialNumbers, kept apart because a table holds member pointers of a
// single type. The two modes are missing here since they are enumerations and need converting.
const FieldAttributes<Material, QString> &materialTexts()
{
    static const FieldAttributes<Material, QString> fields{
            {u"base_color"_s, &Material::baseColor},
            {u"roughness_map"_s, &Material::roughnessMap},
            {u"metalness_map"_s, &Material::metalnessMap},
            {u"normal_map"_s, &Material::normalMap},
            {u"specular_map"_s, &Material::specularMap},
            {u"clearcoat_map"_s, &Material::clearcoatMap},
            {u"thickness_map"_s, &Material::thicknessMap},
    };
    return fields;
}

// Used in three places: the writer, the reader and changeRules. A row added here therefore also
// lets a client change that attribute, as a number without limits. Opacity stays out because it is
// converted to and from float and has a range of its own.
const FieldAttributes<Item, double> &itemNumbers()
{
    static const FieldAttributes<Item, double> fields{
            {u"x"_s, &Item::x},
            {u"y"_s, &Item::y},
            {u"z"_s, &Item::z},
            {u"scale_x"_s, &Item::scaleX},
            {u"scale_y"_s, &Item::scaleY},
            {u"scale_z"_s, &Item::scaleZ},
            {u"rotation_w"_s, &Item::rotationW},
            {u"rotation_x"_s, &Item::rotationX},
            {u"rotation_y"_s, &Item::rotationY},
            {u"rotation_z"_s, &Item::rotationZ},
    };
    return fields;
}

// Text even for an empty digest: a null byte array would reach JSON as null.
QString digestText(const QByteArray &digest)
{
    // Two lower-case digits a byte: the bytes 0x0f 0xa0 give "0fa0".
    return QString::fromLatin1(digest.toHex());
}

// Lenient on purpose: characters that are no hexadecimal digits are skipped.
QByteArray digestFromVariant(const QVariant &value)
{
    // "0f-a0" gives the bytes 0x0f 0xa0, and a text without any hexadecimal digit gives an empty
    // digest.
    return QByteArray::fromHex(value.toString().toLatin1());
}

// Record is deduced from the records and from the writer alike, so a writer for another type does
// not compile. The list keeps the order of the vector.
template<typename Record>
QVariantList entitiesToList(const std::vector<Record> &records, QVariant (*writer)(const Record &))
{
    QVariantList list;
    for (const Record &record : records)
        list.append(writer(record));
    return list;
}

// The reader runs for each element, whatever it holds, so the result has as many records as the
// list has elements and keeps their order. A missing value or one that is no list gives an empty
// vector.
template<typename Record>
std::vector<Record> entitiesFromList(const QVariant &value, Record (*reader)(const Entity &))
{
    std::vector<Record> records;
    for (const QVariant &element : listFromVariant(value))
        records.push_back(reader(Entity::fromVariant(element)));
    return records;
}

} // namespace

QVariant View3DMaterial::toVariant(const Model::View3DMaterial &material)
{
    // The name travels as the entity's id and not as an attribute, so fromVariant has to take it
    // from there.
    Entity entity(u"view_3d_material"_s, material.name);
    setFieldAttributes(entity, material, materialNumbers());
    setFieldAttributes(entity, material, materialTexts());
    entity.setAttribute(u"cull_mode"_s, Material::cullModeToString(material.cullMode));
    entity.setAttribute(u"alpha_mode"_s, Material::alphaModeToString(material.alphaMode));
    return entity.toVariant();
}

Model::View3DMaterial View3DMaterial::fromVariant(const Entity &entity)
{
    Material material;
    material.name = entity.id;
    readFieldAttributes(entity, material, materialNumbers());
    readFieldAttributes(entity, material, materialTexts());
    // A missing mode reaches the converter as an empty text, and the converter picks the mode that
    // stands for it.
    material.cullMode = Material::cullModeFromString(entity.attribute<QString>(u"cull_mode"_s));
    material.alphaMode = Material::alphaModeFromString(entity.attribute<QString>(u"alpha_mode"_s));
    return material;
}

QVariant View3DTexture::toVariant(const Model::View3DTexture &texture)
{
    Entity entity(u"view_3d_texture"_s, texture.name);
    entity.setAttribute(u"generate_mipmaps"_s, texture.generateMipmaps);
    entity.setAttribute(u"mip_filter"_s,
                        Model::View3DTexture::mipFilterToString(texture.mipFilter));
    // Sent as hexadecimal text, since JSON has no form for raw bytes; digestFromVariant undoes it.
    entity.setAttribute(u"image_hash"_s, digestText(texture.imageHash));
    return entity.toVariant();
}

Model::View3DTexture View3DTexture::fromVariant(const Entity &entity)
{
    Model::View3DTexture texture;
    texture.name = entity.id;
    texture.generateMipmaps = entity.attribute<bool>(u"generate_mipmaps"_s);
    texture.mipFilter
            = Model::View3DTexture::mipFilterFromString(entity.attribute<QString>(u"mip_filter"_s));
    texture.imageHash = digestFromVariant(entity.attributes.value(u"image_hash"_s));
    return texture;
}

QVariant View3DItem::toVariant(const Model::View3DItem &item)
{
    Entity entity(u"view_3d_item"_s, uidText(item.uid));
    entity.setAttribute(u"part_uid"_s, uidText(item.partUid));
    entity.setAttribute(u"name"_s, item.name);
    setFieldAttributes(entity, item, itemNumbers());
    // Widening a float to double is exact, so the cast back in fromVariant restores the same
    // float. On the wire 0.5 stays 0.5, while 0.1 shows the float's nearest value, about
    // 0.100000001.
    entity.setAttribute(u"opacity"_s, double(item.opacity));
    entity.setAttribute(u"locked"_s, item.locked);
    entity.setAttribute(u"model_hash"_s, digestText(item.modelHash));
    entity.setAttribute(u"materials"_s, item.materials);
    // At most one of the two keys is written, and for any other proxy type neither is. The reader
    // works the type out from the key, so a proxy with a null uid must still be written to keep
    // its type.
    if (item.proxyType == Item::ProxyZone)
        entity.setAttribute(u"zone_proxy"_s, uidText(item.proxyUid));
    else if (item.proxyType == Item::ProxyButton)
        entity.setAttribute(u"button_proxy"_s, uidText(item.proxyUid));
    entity.setAttribute(u"use_proxy_color"_s, item.useProxyColor);
    // Misspelt, but older clients read the flag under this name.
    entity.setAttribute(u"use_zone_colotr"_s, item.useProxyColor);
    QVariantList actions;
    for (const Item::PressAction &action : item.pressActions)
        actions.append(QVariantMap{{u"name"_s, action.name}, {u"parameters"_s, action.parameters}});
    entity.setAttribute(u"press_actions"_s, actions);
    return entity.toVariant();
}

Model::View3DItem View3DItem::fromVariant(const Entity &entity)
{
    Item item;
    item.uid = QUuid::fromString(entity.id);
    item.partUid = uidFromVariant(entity.attributes.value(u"part_uid"_s));
    item.name = entity.attribute<QString>(u"name"_s);
    readFieldAttributes(entity, item, itemNumbers());
    item.opacity = float(entity.attribute<double>(u"opacity"_s));
    item.locked = entity.attribute<bool>(u"locked"_s);
    item.modelHash = digestFromVariant(entity.attributes.value(u"model_hash"_s));
    item.materials = textsFromVariant(entity.attributes.value(u"materials"_s));

    // Presence decides, not the value: a key whose text is no uid still sets the proxy type, with
    // the null uid. With neither key, the item keeps the type and uid it was constructed with.
    const auto zone = entity.attributes.constFind(u"zone_proxy"_s);
    const auto button = entity.attributes.constFind(u"button_proxy"_s);
    if (zone != entity.attributes.cend()) {
        item.proxyType = Item::ProxyZone;
        item.proxyUid = uidFromVariant(*zone);
    } else if (button != entity.attributes.cend()) {
        item.proxyType = Item::ProxyButton;
        item.proxyUid = uidFromVariant(*button);
    }
    // The older name is just the fallback: if both arrive and differ, use_proxy_color decides.
    item.useProxyColor = entity.attribute<bool>(u"use_proxy_color"_s,
                                                entity.attribute<bool>(u"use_zone_colotr"_s));

    for (const QVariant &element : listFromVariant(entity.attributes.value(u"press_actions"_s))) {
        // An element that is no map gives an empty one here, so it becomes an action with an empty
        // name and no parameters instead of being dropped.
        const QVariantMap map = element.toMap();
        item.pressActions.push_back(
                {map.value(u"name"_s).toString(), map.value(u"parameters"_s).toMap()});
    }
    return item;
}

Model::AttributeRules View3DItem::changeRules()
{
    using Rule = Model::AttributeRule;
    Model::AttributeRules rules{Rule::uid(u"part_uid"_s, u"shop_parts"_s), Rule::text(u"name"_s)};
    // Keys come from the table that fromVariant reads, so the numbers a change may carry and those
    // that are read cannot drift apart.
    for (const FieldAttribute<Item, double> &number : itemNumbers())
        rules.push_back(Rule::number(number.key));
    rules.insert(rules.end(),
                 {Rule::number(u"opacity"_s, 0, 1), Rule::boolean(u"locked"_s),
                  Rule::digest(u"model_hash"_s, u"view_3d_models"_s),
                  Rule::list(u"materials"_s, Rule::text({}).naming(u"view_3d_materials"_s)),
                  // An item stands for a zone, a button or nothing.
                  Rule::uid(u"zone_proxy"_s, u"zones"_s).optional(),
                  Rule::uid(u"button_proxy"_s, u"buttons"_s).optional(),
                  Rule::boolean(u"use_proxy_color"_s).orInstead(u"use_zone_colotr"_s),
                  // Its older, misspelt name, which older clients send alone; beside it, it
                  // is the server's copy for them.
                  Rule::boolean(u"use_zone_colotr"_s).optional().asServedOnly(),
                  // What a press turns the view to: the client's 3D view knows these two.
                  Rule::list(u"press_actions"_s,
                             Rule::object({}, {Rule::text(u"name"_s),
                                               Rule::object(u"parameters"_s,
                                                            {Rule::uid(u"camera"_s,
                                                                       u"view_3d_camera_points"_s)
                                                                     .optional(),
                                                             Rule::uid(u"zone"_s, u"zones"_s)
                                                                     .optional()})}))});
    return rules;
}

QVariant View3DBundle::toVariant(const Model::View3DBundle &bundle)
{
    // The id is a constant, as the bundle record is not given one of its own here; fromVariant
    // ignores it.
    Entity entity(u"view_3d_bundle"_s, u"1"_s);
    // The nested values are whole entities with their own type and id, which is what
    // entitiesFromList expects when it reads them back.
    entity.setAttribute(u"materials"_s,
                        entitiesToList(bundle.materials, &View3DMaterial::toVariant));
    entity.setAttribute(u"textures"_s, entitiesToList(bundle.textures, &View3DTexture::toVariant));
    entity.setAttribute(u"items"_s, entitiesToList(bundle.items, &View3DItem::toVariant));
    return entity.toVariant();
}

Model::View3DBundle View3DBundle::fromVariant(const Entity &entity)
{
    Model::View3DBundle bundle;
    bundle.materials = entitiesFromList(entity.attributes.value(u"materials"_s),
                                        &View3DMaterial::fromVariant);
    bundle.textures
            = entitiesFromList(entity.attributes.value(u"textures"_s), &View3DTexture::fromVariant);
    bundle.items = entitiesFromList(entity.attributes.value(u"items"_s), &View3DItem::fromVariant);
    return bundle;
}

void View3DModel::toMessage(KeyValueMessage &message, const Model::View3DModel &model)
{
    // The bytes go in as they are, without the hexadecimal or Base64 text an entity would need.
    message.add("data", model.data);
}

Model::View3DModel View3DModel::fromMessage(const KeyValueMessage &message)
{
    const KeyValueMessage::Pair *data = message.find("data");
    // An absent pair and an empty one both give empty data, so a caller cannot tell them apart
    // from the record.
    return Model::View3DModel{data ? data->second : QByteArray()};
}

void View3DImage::toMessage(KeyValueMessage &message, const Model::View3DImage &image)
{
    message.add("data", image.data);
    message.add("type", image.type.toUtf8());
}

Model::View3DImage View3DImage::fromMessage(const KeyValueMessage &message)
{
    // Pairs are looked up by key, so their order in the message does not matter, and a missing one
    // leaves its own field empty without affecting the other.
    const KeyValueMessage::Pair *data = message.find("data");
    const KeyValueMessage::Pair *type = message.find("type");
    return Model::View3DImage{data ? data->second : QByteArray(),
                              type ? QString::fromUtf8(type->second) : QString()};
}

} // namespace JsonAPI
