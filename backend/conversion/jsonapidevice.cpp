/*
 * Converts device descriptors to and from JSON:API entities in two forms, chosen by the peer's
 * version, and gives the rules for changing one. A reader of whole lists keeps its last result, so
 * that devices which did not change go on sharing their data with the earlier list. Passwords
 * among the parameters are replaced by a mask on the way out, and a mask that comes back is
 * exchanged for the stored value. Both password steps work on the names found by
 * passwordParameters, so they must be given the same type's set.
 */
#include "conversion/jsonapidevice.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"
#include "conversion/radiouid.h"
#include "model/valuelimits.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

// The one place that decides between the two forms, for reading and writing alike. 4.9.3 is older;
// 4.10.0 itself is not, as its segments compare as numbers and not as text. A null version counts
// as older too.
bool isOlderPeer(const QVersionNumber &peerVersion)
{
    static const QVersionNumber currentFormSince(4, 10, 0);
    return QVersionNumber::compare(peerVersion, currentFormSince) < 0;
}

// The url comes in ready made, so that ListReader can pass one it has parsed before, while
// fromVariant parses its own. All other members are read from the entity.
Model::DeviceDescriptor descriptorFrom(const Entity &entity, const QVersionNumber &peerVersion,
                                       const QUrl &url)
{
    Model::TypedValue address;
    QVariantMap persistentData;
    QUuid radioUid;
    if (isOlderPeer(peerVersion)) {
        address = Model::TypedValue::fromInteger(entity.attribute<qint64>(u"address"_s));
        persistentData = entity.attribute<QVariantMap>(u"persistentData"_s);
        const auto type = Model::radioTypeFromString(entity.attribute<QString>(u"radio_type"_s));
        // Only the low byte of the index is used, so 258 ends up as 2. The older form names a
        // radio by type and index, from which the uid is made.
        radioUid = Model::makeRadioUid(type, entity.attribute<int>(u"radio_index"_s) & 0xff);
    } else {
        address = Model::TypedValue::fromVariant(entity.attribute<QVariantMap>(u"address"_s));
        persistentData = entity.attribute<QVariantMap>(u"persistent_data"_s);
        radioUid = uidFromVariant(entity.attributes.value(u"radio_uid"_s));
    }
    return Model::DeviceDescriptor(url, QUuid::fromString(entity.id),
                                   uidFromVariant(entity.attributes.value(u"zone_uid"_s)),
                                   entity.attribute<int>(u"version"_s), address, persistentData,
                                   radioUid);
}

// Declared ahead because maps and values call each other: a map compares its values, and a value
// may be a map again.
bool identicalMaps(const QVariantMap &a, const QVariantMap &b);

// Stricter than QVariant's own comparison, which finds the integer 1 equal to the double 1.0. Here
// the types must match at every level, so a parameter that changes only its type counts as
// changed.
bool identicalValues(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() == QMetaType::QVariantMap) {
        // Read in place, without the copy toMap() would make. The cast is valid only because the
        // types were compared just above.
        const QVariantMap &left = *static_cast<const QVariantMap *>(a.constData());
        const QVariantMap &right = *static_cast<const QVariantMap *>(b.constData());
        return identicalMaps(left, right);
    }
    if (a.metaType().id() == QMetaType::QVariantList) {
        const QVariantList &left = *static_cast<const QVariantList *>(a.constData());
        const QVariantList &right = *static_cast<const QVariantList *>(b.constData());
        // With both ends given, std::equal also finds lists of different lengths unequal.
        return std::equal(left.cbegin(), left.cend(), right.cbegin(), right.cend(),
                          identicalValues);
    }
    return a == b;
}

bool identicalMaps(const QVariantMap &a, const QVariantMap &b)
{
    // Maps that share their data are equal without a look inside. ListReader brings this about by
    // handing on the previous device, which makes comparing later copies cheap.
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    // QMap iterates in key order, so equal maps have the same key at every step. Only the left end
    // is tested, which holds because the sizes were found equal before.
    for (auto left = a.cbegin(), right = b.cbegin(); left != a.cend(); ++left, ++right) {
        if (left.key() != right.key() || !identicalValues(left.value(), right.value()))
            return false;
    }
    return true;
}

} // namespace

// What differs between the forms is the address (a bare integer or a typed value), the key of the
// persistent data, and the radio (type and index or a uid). descriptorFrom must read each form as
// it is written here.
QVariant DeviceDescriptor::toVariant(const Model::DeviceDescriptor &device,
                                     const QVersionNumber &peerVersion)
{
    Entity entity(u"device"_s, uidText(device.uid));
    entity.setAttribute(u"zone_uid"_s, uidText(device.zoneUid));
    entity.setAttribute(u"version"_s, device.version);
    entity.setAttribute(u"url"_s, device.url.toString(QUrl::FullyEncoded));
    if (isOlderPeer(peerVersion)) {
        entity.setAttribute(u"address"_s, device.address.toInteger());
        entity.setAttribute(u"persistentData"_s, device.persistentData);
        // Older peers know every device by a radio; a device on none was on LoRa there.
        const auto radio = Model::parseRadioUid(device.radioUid);
        entity.setAttribute(
                u"radio_type"_s,
                Model::radioTypeToString(radio ? radio->first : Model::RadioType::Lora));
        entity.setAttribute(u"radio_index"_s, radio ? radio->second : 0);
    } else {
        entity.setAttribute(u"address"_s, device.address.toVariant());
        entity.setAttribute(u"persistent_data"_s, device.persistentData);
        entity.setAttribute(u"radio_uid"_s, uidText(device.radioUid));
    }
    return entity.toVariant();
}

// Tells whether two descriptors match in value and type, the persistent data included. The cheap
// members are compared first and the map last. A new member has to be added both to the comparison
// and to the size in the assertion; left out, two different devices would pass as identical and
// the list reader would keep the old one.
bool DeviceDescriptor::identical(const Model::DeviceDescriptor &a, const Model::DeviceDescriptor &b)
{
    static_assert(sizeof(Model::DeviceDescriptor)
                          == sizeof(QUrl) + 3 * sizeof(QUuid) + sizeof(qint64)
                                     + sizeof(Model::TypedValue) + sizeof(QVariantMap),
                  "every member of the descriptor is compared here");
    // A shared url is equal at a glance; QUrl's operator compares its parts even then.
    return a.uid == b.uid && a.version == b.version && a.zoneUid == b.zoneUid
           && a.radioUid == b.radioUid && a.address == b.address
           && (const_cast<QUrl &>(a.url).data_ptr() == const_cast<QUrl &>(b.url).data_ptr()
               || a.url == b.url)
           && identicalMaps(a.persistentData, b.persistentData);
}

Model::DeviceDescriptor DeviceDescriptor::fromVariant(const Entity &entity,
                                                      const QVersionNumber &peerVersion)
{
    return descriptorFrom(entity, peerVersion, QUrl(entity.attribute<QString>(u"url"_s)));
}

// Keeps its result in the object without a lock, so calls on one reader must not overlap. The list
// returned is constant and shared: a caller may hold it past the next call, which builds a new
// one.
std::shared_ptr<const std::vector<Model::DeviceDescriptor>> DeviceDescriptor::ListReader::read(
        const std::vector<Entity> &entities, const QVersionNumber &peerVersion)
{
    static const std::vector<Model::DeviceDescriptor> none;
    // Refers into the list held by m_devices, and so do the previous pointers below; m_devices may
    // therefore be replaced only after the loop.
    const std::vector<Model::DeviceDescriptor> &before = m_devices ? *m_devices : none;
    QHash<QString, QUrl> urls;
    // The previous list's devices by uid, indexed only once one is not where it was.
    QHash<QUuid, std::size_t> previousAt;
    std::vector<Model::DeviceDescriptor> devices;
    devices.reserve(entities.size());
    for (const Entity &entity : entities) {
        const QString text = entity.attribute<QString>(u"url"_s);
        auto url = urls.constFind(text);
        // Looks in this list first, then in the last one, and parses only a text that neither has.
        // A hundred devices behind one url share a single parsed QUrl.
        if (url == urls.cend()) {
            const auto previous = m_urls.constFind(text);
            url = urls.insert(text, previous != m_urls.cend() ? *previous : QUrl(text));
        }
        Model::DeviceDescriptor device = descriptorFrom(entity, peerVersion, *url);
        const Model::DeviceDescriptor *previous = nullptr;
        const std::size_t at = devices.size();
        // The usual case is a list in unchanged order, where the device at the same position is
        // the right one and no index is needed.
        if (at < before.size() && before[at].uid == device.uid) {
            previous = &before[at];
        } else if (!before.empty()) {
            // Built at most once per call, as it cannot stay empty when the previous list is not.
            // With A, B, C before and A, C now, A matches by position; C meets B at position 1, so
            // the index is made and finds C at 2.
            if (previousAt.isEmpty()) {
                previousAt.reserve(qsizetype(before.size()));
                for (std::size_t i = 0; i < before.size(); ++i)
                    previousAt.insert(before[i].uid, i);
            }
            const auto found = previousAt.constFind(device.uid);
            if (found != previousAt.cend())
                previous = &before[*found];
        }
        // A copy of the previous device is taken though the new one is equal, because the copy
        // shares its url and map with the earlier list. The next comparison then ends at the
        // shared pointers, and the equal data is not held twice.
        if (previous && identical(*previous, device))
            devices.push_back(*previous);
        else
            devices.push_back(std::move(device));
    }
    // Only the last list's: a peer naming ever new urls does not grow the table.
    m_urls = std::move(urls);
    m_devices = std::make_shared<const std::vector<Model::DeviceDescriptor>>(std::move(devices));
    return m_devices;
}

namespace {

// What a device of the type takes for a parameter: a value of its type; a value the server
// serves for one that holds none (null) comes back so.
Model::AttributeRule parameterRule(const Model::DeviceTypeInfo::Parameter &parameter)
{
    using Rule = Model::AttributeRule;
    // The switch gives each kind of parameter its rule; null and a missing key are allowed for all
    // of them together at the end.
    Rule rule;
    switch (parameter.limits.definition.type) {
    case Model::TypedValue::Integer:
        rule = Rule::integer(parameter.identificator, double(Model::IntegerLimits::DefaultMin),
                             double(Model::IntegerLimits::DefaultMax));
        break;
    case Model::TypedValue::Double:
        rule = Rule::number(parameter.identificator);
        break;
    case Model::TypedValue::Bool:
        rule = Rule::boolean(parameter.identificator);
        break;
    case Model::TypedValue::String:
        rule = Rule::text(parameter.identificator);
        break;
    default:
        // Kept in the form the device's editor gives it.
        rule = Rule::any(parameter.identificator);
        break;
    }
    // One the record leaves out takes its type's default.
    return rule.orNull().defaulted();
}

} // namespace

// Describes the current form only: there is no rule for "persistentData", "radio_type" or
// "radio_index". The rules for the persistent data depend on the device's type, and parameters
// named in asStored are accepted with any value.
Model::AttributeRules DeviceDescriptor::changeRules(const Model::DeviceTypeInfo &type, bool inZone,
                                                    const QStringList &asStored)
{
    using Rule = Model::AttributeRule;
    Rule data = Rule::object(u"persistent_data"_s);
    // For an unknown type there are no parameters to check against, so the object is left without
    // members and is not closed; otherwise every key of such a device would be one too many.
    if (Model::DeviceTypeInfo::isKnownType(type)) {
        for (const Model::DeviceTypeInfo::Parameter &parameter : type.parameters) {
            data.members.push_back(asStored.contains(parameter.identificator)
                                           ? Rule::any(parameter.identificator).defaulted()
                                           : parameterRule(parameter));
        }
        // The store keeps the type's parameters alone.
        data = data.closedToOthers();
    }
    return {Rule::text(u"url"_s),
            Rule::uid(u"zone_uid"_s, inZone ? u"zones"_s : QString()),
            Rule::integer(u"version"_s, std::numeric_limits<qint32>::min(),
                          std::numeric_limits<qint32>::max()),
            // Null for no address.
            Rule::typedValue(u"address"_s).orNull(),
            data,
            Rule::uid(u"radio_uid"_s)};
}

// The same text whatever the length of the password, so the length is not shown either.
// keepMaskedPasswords recognises the mask by comparing with exactly this text.
QString DeviceDescriptor::passwordMask()
{
    return u"********"_s;
}

// Goes by the input hint in the type's definition, not by the parameter's name or value; a type
// without such parameters gives an empty set.
QSet<QString> DeviceDescriptor::passwordParameters(const Model::DeviceTypeInfo &type)
{
    QSet<QString> names;
    for (const Model::DeviceTypeInfo::Parameter &parameter : type.parameters) {
        if (parameter.limits.definition.inputHint == Model::InputHint::Password)
            names.insert(parameter.identificator);
    }
    return names;
}

// Works on a copy, and the map detaches when it is changed, so the device passed in keeps its real
// passwords. A parameter the device does not have is not added.
Model::DeviceDescriptor DeviceDescriptor::maskPasswords(const Model::DeviceDescriptor &device,
                                                        const QSet<QString> &passwordParameters)
{
    Model::DeviceDescriptor masked = device;
    for (const QString &name : passwordParameters) {
        // An empty value gives nothing away and tells the client that none is set. A
        // password may be a list of bytes (a meter's), which has no text form.
        const auto found = masked.persistentData.find(name);
        if (found == masked.persistentData.end())
            continue;
        const bool empty = found->typeId() == QMetaType::QVariantList
                                   ? found->toList().isEmpty()
                                   : found->toString().isEmpty();
        if (!empty)
            *found = passwordMask();
    }
    return masked;
}

// The way back from maskPasswords, to be run on an incoming device before it replaces the stored
// one; otherwise the mask itself would be saved as the password. With "abc" stored, the mask
// becomes "abc" again, "new" stays "new", and an empty text stays empty and so clears it. A key
// that is missing is not filled in.
void DeviceDescriptor::keepMaskedPasswords(Model::DeviceDescriptor &incoming,
                                           const Model::DeviceDescriptor &stored,
                                           const QSet<QString> &passwordParameters)
{
    for (const QString &name : passwordParameters) {
        const auto found = incoming.persistentData.find(name);
        if (found == incoming.persistentData.end() || found->toString() != passwordMask())
            continue;
        // stored must be the unmasked record. If it has no value under the name, there is nothing
        // the mask could stand for, and the key is removed.
        const auto old = stored.persistentData.constFind(name);
        if (old == stored.persistentData.cend())
            incoming.persistentData.erase(found);
        else
            *found = *old;
    }
}

} // namespace JsonAPI
