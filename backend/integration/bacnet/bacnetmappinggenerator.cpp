/*
 * Builds a new mapping from the site's zones, buttons and devices, and carries over from the
 * previous mapping the instance numbers and the settings of entries that still exist. The
 * constructor runs generate, which indexes the previous entries and views, sorts the site's items
 * by name and calls buildEntries. That adds views and entries one after another, and the methods
 * with "Last" in their name link whatever was added most recently, so the order of calls shapes
 * the result. The number records must be filled from the previous mapping before the first
 * addition, or a new object could take a number already in use.
 */
#include "integration/bacnet/bacnetmappinggenerator.h"

#include "conversion/mustachetemplate.h"
#include "integration/bacnet/bacnetsite.h"
#include "model/devicedescriptor.h"
#include "model/typedvalue.h"

#include <QCollator>
#include <QCoreApplication>

#include <algorithm>
#include <map>

using Mapping = Model::BacnetMapping;

namespace {

// Orders by name as the collator does. Each name's sort key is made once, and two keys
// compare as bytes: the collator's own comparison reads both texts anew every time, which
// took most of the generation on a site of thousands of devices. Both give the same answers,
// so the order, equal names included, is the one the collator's comparison gave.
template<typename T>
void sortByName(std::vector<T> &items, const QCollator &collator)
{
    std::vector<std::pair<QCollatorSortKey, T>> keyed;
    keyed.reserve(items.size());
    // The key is made from the name before the item is moved, because std::move is only a cast and
    // the pair is built after both arguments are evaluated. From here until the last loop `items`
    // holds moved-from values.
    for (T &item : items)
        keyed.emplace_back(collator.sortKey(item.name), std::move(item));
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first) < 0;
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[i].second);
}

constexpr quint32 LastInstance = Model::BacnetMapping::LastInstance;
constexpr quint16 NoUnits = 95;

// A row serves all the common types in `kinds`; `fields` pairs a state field's identifier with its
// BACnet units number.
struct UnitsRow
{
    QStringList kinds;
    std::vector<std::pair<QString, quint16>> fields;
};

// The device kind matters as well as the field: energy is 18 for polling_lamp but 19 for
// polling_rs_electric_meter.
const std::vector<UnitsRow> &unitsTable()
{
    static const std::vector<UnitsRow> table = {
            {{QStringLiteral("polling_lamp")},
             {{QStringLiteral("power"), 98},
              {QStringLiteral("current"), 3},
              {QStringLiteral("voltage"), 5},
              {QStringLiteral("powerW"), 47},
              {QStringLiteral("energy"), 18},
              {QStringLiteral("frequency"), 27}}},
            {{QStringLiteral("polling_light_sensor")}, {{QStringLiteral("brightness"), 37}}},
            {{QStringLiteral("polling_temp_pressure_humidity_sensor")},
             {{QStringLiteral("temperature"), 62}}},
            {{QStringLiteral("polling_rs_electric_meter")},
             {{QStringLiteral("voltages"), 5},
              {QStringLiteral("amperages"), 3},
              {QStringLiteral("powers"), 47},
              {QStringLiteral("cosines"), 15},
              {QStringLiteral("energy"), 19}}},
    };
    return table;
}

Mapping::ObjectReference memberOf(int objectType, quint32 instance, quint32 nodeType,
                                  quint32 relationship)
{
    return Mapping::objectId(quint32(objectType), instance, nodeType, relationship);
}

} // namespace

BacnetMappingGenerator::BacnetMappingGenerator(const BacnetSite &site,
                                               const Model::BacnetMapping &previous)
    : m_site(site)
{
    generate(previous);
}

// Translates into the mapping's locale, not the application's, so m_locale must be set first. The
// text must be marked with QT_TRANSLATE_NOOP under this same context, or the translation tools do
// not pick it up.
QString BacnetMappingGenerator::word(const char *sourceText) const
{
    return m_site.translate(m_locale, "BacnetMappingGenerator", sourceText);
}

// For polling_lamp, voltage gives 5; brightness is not in that row, so it gives NoUnits, as does a
// common type that no row lists.
quint16 BacnetMappingGenerator::unitsFor(const QString &commonType, const QString &field)
{
    for (const UnitsRow &row : unitsTable()) {
        if (!row.kinds.contains(commonType))
            continue;
        for (const auto &[name, unit] : row.fields) {
            if (name == field)
                return unit;
        }
    }
    return NoUnits;
}

void BacnetMappingGenerator::generate(const Model::BacnetMapping &previous)
{
    // Copied whole and then emptied of entries and views, so whatever else the mapping holds is
    // kept.
    m_output = previous;
    m_output.entries.clear();
    m_output.views.clear();
    m_locale = previous.locale;

    for (const Entry &entry : previous.entries) {
        m_previousEntries.insert(Mapping::objectPath(entry), entry);
        const int type = int(entry.objectType);
        // The default is the entry's own number, so the first entry of a type sets the highest: 3,
        // 9 and 4 end at 9. Entries whose device or zone is gone count too, which keeps their
        // numbers from going to new objects at once.
        m_highest[type] = std::max(m_highest.value(type, entry.instanceId), entry.instanceId);
        m_used[type].insert(entry.instanceId);
    }
    for (const Mapping::View &view : previous.views) {
        m_previousViews.insert(view.uid, view);
        m_viewCounter = std::max(m_viewCounter, view.instanceId);
    }

    // The map's locale, because the "C" locale of a service has no numeric collation.
    QLocale sortLocale(m_locale);
    if (sortLocale.language() == QLocale::C)
        sortLocale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    QCollator collator(sortLocale);
    // Puts "Lamp 2" before "Lamp 10". New objects are numbered in the sorted order, so the sorting
    // also decides which number each one gets.
    collator.setNumericMode(true);
    for (const Model::Zone &zone : m_site.zones())
        m_zones.push_back(zone);
    sortByName(m_zones, collator);
    for (const Model::Button &button : m_site.buttons())
        m_buttons.push_back(button);
    sortByName(m_buttons, collator);
    // Thousands of devices share a few types: each type is looked up and its entry template
    // parsed once.
    QHash<QUrl, std::shared_ptr<const Model::DeviceTypeInfo>> types;
    // Keyed by the entry string itself, so different device types with the same string share one
    // parsed template.
    std::map<QString, Model::MustacheTemplate> templates;
    for (const Model::DeviceDescriptor &descriptor : m_site.devices()) {
        DeviceInfo info;
        info.url = descriptor.url;
        info.uid = descriptor.uid;
        info.zoneUid = descriptor.zoneUid;
        // Devices of one type share a single type info through the shared pointer instead of each
        // holding a copy.
        auto type = types.constFind(descriptor.url);
        if (type == types.cend())
            type = types.insert(descriptor.url, std::make_shared<const Model::DeviceTypeInfo>(
                                                        m_site.deviceType(descriptor.url, m_locale)));
        info.typeInfo = *type;
        // try_emplace constructs, and so parses, the template only when the string is not in the
        // map yet.
        auto entry = templates.try_emplace(info.typeInfo->entryString, info.typeInfo->entryString)
                             .first;
        info.name = entry->second.render(Model::DeviceDescriptor::toVariant(descriptor).toMap());
        // A template that failed is parsed anew for the next device, as for the first.
        if (!entry->second.isValid())
            templates.erase(entry);
        m_devices.push_back(std::move(info));
    }
    // Devices can be sorted only now, because a device's name does not exist until its template
    // has been rendered.
    sortByName(m_devices, collator);

    buildEntries();
}

// Zones come before devices because a device's view is entered in the view of its zone, which must
// already be in the output.
void BacnetMappingGenerator::buildEntries()
{
    // Leaves the instance number unset: addEntry decides it from the previous mapping or the next
    // free number.
    const auto makeEntry = [](Mapping::EntryType type, Mapping::ObjectType objectType,
                              quint16 units, const QString &name, const QUuid &uid) {
        Entry entry;
        entry.type = type;
        entry.objectType = objectType;
        entry.units = Model::BacnetEngineeringUnits::Units(units);
        entry.name = name;
        entry.uid = uid;
        return entry;
    };
    for (const Model::Zone &zone : m_zones) {
        addView(Mapping::View(zone.name, 1, zone.uid));
        addEntry(makeEntry(Mapping::EntryZonePower, Mapping::ObjectAnalogValue, 98,
                           zone.name + QStringLiteral(", ")
                                   + word(QT_TRANSLATE_NOOP("BacnetMappingGenerator", "мощность")),
                           zone.uid));
        addEntryToLastView();
        Entry mode = makeEntry(Mapping::EntryZoneMode, Mapping::ObjectEnumValue, NoUnits,
                               zone.name + QStringLiteral(", ")
                                       + word(QT_TRANSLATE_NOOP("BacnetMappingGenerator", "режим")),
                               zone.uid);
        mode.enumItems = {word(QT_TRANSLATE_NOOP("BacnetMappingGenerator", "Авто")),
                          word(QT_TRANSLATE_NOOP("BacnetMappingGenerator", "Ручной"))};
        addEntry(mode);
        addEntryToLastView();
    }
    // Buttons get no view, and addEntryToLastView is not called for them, as it would put them
    // into the view of the last zone.
    for (const Model::Button &button : m_buttons) {
        addEntry(makeEntry(Mapping::EntryButton, Mapping::ObjectBinaryValue, NoUnits,
                           button.name + QStringLiteral(", ")
                                   + word(QT_TRANSLATE_NOOP("BacnetMappingGenerator", "вкл")),
                           button.uid));
    }
    for (const DeviceInfo &device : m_devices) {
        addView(Mapping::View(device.name, 2, device.uid));
        // Must run while the device's view is still the last one. A device whose zone has no view
        // keeps its own view, which is then listed in none.
        addLastViewToView(device.zoneUid, 2, 1);
        for (const Entry &entry : devicePropertyEntries(device)) {
            addEntry(entry);
            addEntryToLastView();
        }
    }
}

// Gives entries in the order of the type's state list. A field that arrayEntries splits is
// represented by its elements alone, without an entry for the whole.
std::vector<BacnetMappingGenerator::Entry> BacnetMappingGenerator::devicePropertyEntries(
        const DeviceInfo &device) const
{
    std::vector<Entry> entries;
    for (const Model::DeviceTypeInfo::Parameter &field : device.typeInfo->state) {
        const std::vector<Entry> elements = arrayEntries(device, field);
        if (!elements.empty()) {
            entries.insert(entries.end(), elements.begin(), elements.end());
            continue;
        }
        Entry entry;
        entry.type = Mapping::EntryDevicePropertyValue;
        switch (field.limits.definition.type) {
        case Model::TypedValue::Integer:
            entry.objectType = Mapping::ObjectIntegerValue;
            break;
        case Model::TypedValue::Double:
            entry.objectType = Mapping::ObjectAnalogInput;
            break;
        case Model::TypedValue::Bool:
            entry.objectType = Mapping::ObjectBinaryInput;
            break;
        case Model::TypedValue::String:
            entry.objectType = Mapping::ObjectStringValue;
            break;
        case Model::TypedValue::Enum:
            entry.objectType = Mapping::ObjectEnumInput;
            entry.enumItems = field.limits.definition.enumItems();
            break;
        // The `continue` acts on the loop, not the switch, so a field of any other type gets no
        // entry.
        default:
            continue;
        }
        entry.units = Model::BacnetEngineeringUnits::Units(
                unitsFor(device.typeInfo->commonType, field.identificator));
        entry.name = device.name + QStringLiteral(", ") + field.description;
        entry.uid = device.uid;
        entry.property = field.identificator;
        entries.push_back(entry);
    }
    return entries;
}

// An empty result tells the caller to treat the field as a single value. The voltages of a device
// "Meter" with the description "Voltage" become "Meter, Voltage, 1" to "Meter, Voltage, 3": the
// names count from 1, arrayIndex from 0.
std::vector<BacnetMappingGenerator::Entry> BacnetMappingGenerator::arrayEntries(
        const DeviceInfo &device, const Model::DeviceTypeInfo::Parameter &field) const
{
    static const QStringList phased = {QStringLiteral("voltages"), QStringLiteral("amperages"),
                                       QStringLiteral("powers"), QStringLiteral("cosines")};
    if (device.typeInfo->commonType != QLatin1String("polling_rs_electric_meter")
        || !phased.contains(field.identificator))
        return {};
    std::vector<Entry> entries;
    for (int index = 0; index < 3; ++index) {
        Entry entry;
        entry.type = Mapping::EntryDeviceArrayValue;
        entry.objectType = Mapping::ObjectAnalogInput;
        entry.units = Model::BacnetEngineeringUnits::Units(
                unitsFor(device.typeInfo->commonType, field.identificator));
        entry.name = device.name + QStringLiteral(", ") + field.description + QStringLiteral(", ")
                + QString::number(index + 1);
        entry.uid = device.uid;
        entry.property = field.identificator;
        entry.arrayIndex = index;
        entries.push_back(entry);
    }
    return entries;
}

// A view known by its uid keeps its number, so clients still find it there. Others count on from
// the highest previous one: after 12 comes 13, even when lower numbers are free.
void BacnetMappingGenerator::addView(Model::BacnetMapping::View view)
{
    const auto previous = m_previousViews.constFind(view.uid);
    if (previous != m_previousViews.constEnd()) {
        view.instanceId = previous->instanceId;
    } else {
        ++m_viewCounter;
        view.instanceId = m_viewCounter;
    }
    m_output.views.push_back(std::move(view));
}

void BacnetMappingGenerator::addLastViewToView(const QUuid &uid, quint32 nodeType,
                                               quint32 relationship)
{
    if (m_output.views.empty())
        return;
    const quint32 last = m_output.views.back().instanceId;
    for (Mapping::View &view : m_output.views) {
        // Comparing addresses keeps the last view from becoming its own member. Adding a member
        // does not change the list of views, so the references stay valid.
        if (view.uid == uid && &view != &m_output.views.back()) {
            view.members.push_back(
                    memberOf(Mapping::ObjectStructuredView, last, nodeType, relationship));
            return;
        }
    }
}

// The object path finds the entry in the previous mapping. Name and enum items come fresh from the
// site, while number, multiplier and description are kept, so a renamed device shows its new name
// under its old number.
void BacnetMappingGenerator::addEntry(Entry entry)
{
    const auto previous = m_previousEntries.constFind(Mapping::objectPath(entry));
    const bool deviceEntry = entry.type == Mapping::EntryDevicePropertyValue
            || entry.type == Mapping::EntryDeviceArrayValue;
    if (previous != m_previousEntries.constEnd()) {
        entry.instanceId = previous->instanceId;
        entry.multiplier = previous->multiplier;
        entry.description = previous->description;
        // An entry that had no object type before stays without one, whatever the site suggests
        // now.
        if (previous->objectType == Mapping::ObjectNone) {
            entry.objectType = Mapping::ObjectNone;
            if (deviceEntry)
                entry.units = previous->units;
        } else if (deviceEntry) {
            // One of these four types, once set in the mapping, outlives regeneration: a Double
            // field mapped to an integer value does not go back to an analog input. With any other
            // previous type the one worked out from the field applies.
            switch (previous->objectType) {
            case Mapping::ObjectAnalogInput:
            case Mapping::ObjectIntegerValue:
            case Mapping::ObjectBinaryInput:
            case Mapping::ObjectStringValue:
                entry.objectType = previous->objectType;
                break;
            default:
                break;
            }
            // Kept for device entries only; zones and buttons take the units set in buildEntries
            // each time.
            entry.units = previous->units;
        }
    } else {
        const auto number = nextInstanceId(entry.objectType);
        if (number) {
            entry.instanceId = *number;
        } else {
            // No number is left for this type, so the entry stays in the mapping without an object
            // instead of sharing a number with another.
            entry.objectType = Mapping::ObjectNone;
            entry.instanceId = 0;
        }
    }
    // Comes after the type is final, as numbers are counted separately for each type. Without it
    // the next new entry of the type would get the same number.
    noteInstanceId(entry.objectType, entry.instanceId);
    m_output.entries.push_back(std::move(entry));
}

// Must directly follow addEntry, whose entry it reads back from the output: by then the type and
// number are final and may differ from what buildEntries proposed.
void BacnetMappingGenerator::addEntryToLastView()
{
    if (m_output.entries.empty() || m_output.views.empty())
        return;
    const Entry &entry = m_output.entries.back();
    quint32 nodeType = 0;
    quint32 relationship = 0;
    switch (entry.type) {
    case Mapping::EntryZonePower:
    case Mapping::EntryZoneMode:
        nodeType = 3;
        relationship = 4;
        break;
    case Mapping::EntryButton:
        nodeType = 4;
        relationship = 1;
        break;
    case Mapping::EntryDevicePropertyValue:
    case Mapping::EntryDeviceArrayValue:
        nodeType = 3;
        relationship = 1;
        break;
    default:
        break;
    }
    m_output.views.back().members.push_back(
            memberOf(entry.objectType, entry.instanceId, nodeType, relationship));
}

// Counts on from the highest number instead of filling gaps, so a removed object's number is not
// soon given to another: with 0, 1 and 7 in use the next is 8. Gaps are filled from the bottom
// once LastInstance is taken, and an empty result means the type is full.
std::optional<quint32> BacnetMappingGenerator::nextInstanceId(Model::BacnetMapping::ObjectType type)
{
    const auto highest = m_highest.constFind(int(type));
    if (highest == m_highest.constEnd())
        return 0;
    if (*highest < LastInstance)
        return *highest + 1;
    const QSet<quint32> &used = m_used[int(type)];
    for (quint32 candidate = 0; candidate <= LastInstance; ++candidate) {
        if (!used.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Called for kept and new numbers alike, which keeps the highest number and the used set in step;
// nextInstanceId relies on both.
void BacnetMappingGenerator::noteInstanceId(Model::BacnetMapping::ObjectType type, quint32 instance)
{
    const int key = int(type);
    m_highest[key] = std::max(m_highest.value(key, instance), instance);
    m_used[key].insert(instance);
}
