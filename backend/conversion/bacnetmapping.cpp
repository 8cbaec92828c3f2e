// Texts, keys and the uniqueness check of the BACnet object map, shared by its
// storage, its JSON form, the mapping generator and the editor.
#include "model/bacnetmapping.h"

#include "conversion/networkaddress.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>

namespace Model {

namespace {

// Index = entry type; EntryInvalid has no text.
const std::array<QString, 6> &sourceTexts()
{
    static const std::array<QString, 6> texts = {
            QString(),
            QStringLiteral("zone_power"),
            QStringLiteral("zone_mode"),
            QStringLiteral("button"),
            QStringLiteral("property_value"),
            QStringLiteral("array_value"),
    };
    return texts;
}

// Index = object type; ObjectNone is the empty, not the null, text.
const std::array<QString, 12> &objectTypeTexts()
{
    static const std::array<QString, 12> texts = {
            QStringLiteral(""),
            QStringLiteral("analog_input"),
            QStringLiteral("analog_output"),
            QStringLiteral("analog_value"),
            QStringLiteral("integer_value"),
            QStringLiteral("enum_value"),
            QStringLiteral("enum_input"),
            QStringLiteral("binary_input"),
            QStringLiteral("binary_output"),
            QStringLiteral("binary_value"),
            QStringLiteral("string_value"),
            QStringLiteral("structured_view"),
    };
    return texts;
}

using ObjectKey = std::pair<int, quint32>;

ObjectKey objectKey(const BacnetMapping::Entry &entry)
{
    return {int(entry.objectType), entry.instanceId};
}

} // namespace

QString BacnetMapping::sourceToString(int type)
{
    const auto &texts = sourceTexts();
    return type > EntryInvalid && type < int(texts.size()) ? texts[type] : QString();
}

BacnetMapping::EntryType BacnetMapping::sourceFromString(const QString &text)
{
    const auto &texts = sourceTexts();
    // The null text of EntryInvalid must not match an empty text.
    const auto found = std::find(std::next(texts.begin()), texts.end(), text);
    return found == texts.end() ? EntryInvalid : EntryType(found - texts.begin());
}

QString BacnetMapping::objectTypeToString(int type)
{
    const auto &texts = objectTypeTexts();
    return type >= ObjectNone && type < int(texts.size()) ? texts[type] : QString();
}

BacnetMapping::ObjectType BacnetMapping::objectTypeFromString(const QString &text)
{
    const auto &texts = objectTypeTexts();
    const auto found = std::find(std::next(texts.begin()), texts.end(), text);
    return found == texts.end() ? ObjectNone : ObjectType(found - texts.begin());
}

BacnetMapping::ObjectReference BacnetMapping::objectId(quint32 objectType, quint32 instanceId,
                                                       quint32 nodeType, quint32 relationship)
{
    return ObjectReference(objectType, instanceId, nodeType, relationship);
}

QByteArray BacnetMapping::objectPath(const Entry &entry)
{
    QByteArray path = entry.uid.toByteArray(QUuid::WithBraces);
    switch (entry.type) {
    case EntryZonePower:
        path += "|zone|power";
        break;
    case EntryZoneMode:
        path += "|zone|manual";
        break;
    case EntryButton:
        path += "|button|state";
        break;
    case EntryDevicePropertyValue:
        path += "|property|" + entry.property.toLatin1();
        break;
    case EntryDeviceArrayValue:
        path += "|property|" + entry.property.toLatin1() + '|'
                + QByteArray::number(quint32(entry.arrayIndex));
        break;
    case EntryInvalid:
        break;
    }
    return path;
}

bool BacnetMapping::isValid() const
{
    QSet<ObjectKey> seen;
    seen.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries) {
        if (entry.objectType == ObjectNone)
            continue;
        const ObjectKey key = objectKey(entry);
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

bool BacnetMapping::isServedText(const QString &text)
{
    return text.toUtf8().size() <= MaxServedTextBytes;
}

QStringList BacnetMapping::unservedTexts() const
{
    QStringList keys;
    if (!isServedText(deviceName))
        keys << QStringLiteral("device_name");
    if (!isServedText(location))
        keys << QStringLiteral("location");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!isServedText(entries[i].description))
            keys << QStringLiteral("entries/%1/description").arg(i);
    }
    return keys;
}

QStringList BacnetMapping::unusableAddresses() const
{
    // The device reads each without its surrounding blanks.
    const auto usable = [](const QString &text, bool (*rule)(const QString &)) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() || rule(trimmed);
    };
    QStringList keys;
    if (!usable(interfaceName, NetworkAddress::isNumericIPv4))
        keys << QStringLiteral("interface_name");
    if (!usable(broadcastIPv4, NetworkAddress::isNumericIPv4))
        keys << QStringLiteral("broadcast_ipv4");
    if (!usable(natGlobalIPv4, NetworkAddress::isIPv4OrHostName))
        keys << QStringLiteral("nat_global_ipv4");
    return keys;
}

std::vector<BacnetMapping::Entry> BacnetMapping::findDuplicateEntries() const
{
    // Groups in the order their first entry appears, so the editor lists the
    // conflicts the same way on every call.
    QHash<ObjectKey, std::size_t> groupOf;
    std::vector<std::vector<const Entry *>> groups;
    for (const Entry &entry : entries) {
        if (entry.objectType == ObjectNone)
            continue;
        const ObjectKey key = objectKey(entry);
        const auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            groupOf.insert(key, groups.size());
            groups.push_back({&entry});
        } else {
            groups[*found].push_back(&entry);
        }
    }

    std::vector<Entry> duplicates;
    for (const auto &group : groups) {
        if (group.size() < 2)
            continue;
        for (const Entry *entry : group)
            duplicates.push_back(*entry);
    }
    return duplicates;
}

} // namespace Model
