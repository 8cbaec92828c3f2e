// Register arithmetic of the Modbus map: how many registers an item occupies and
// which items of the same table compete for a register.
#include "model/modbusmapping.h"

#include <algorithm>
#include <array>

namespace Model {

namespace {

// Index = cast value.
constexpr std::array<int, 7> castRegisterCounts = {4, 2, 4, 2, 2, 1, 1};

const std::array<QString, 7> &castTexts()
{
    static const std::array<QString, 7> texts = {
            QStringLiteral("float64"), QStringLiteral("float32"), QStringLiteral("int64"),
            QStringLiteral("int32"),   QStringLiteral("uint32"),  QStringLiteral("int16"),
            QStringLiteral("uint16"),
    };
    return texts;
}

bool isKnownCast(qint64 cast)
{
    return cast >= 0 && cast < qint64(castRegisterCounts.size());
}

// No item may start before the first or run past the last of the 65536 registers of
// its table.
constexpr int tableSize = 65536;

// Walks the items of one kind (chosen by matches) in list order and reports each
// conflict to report; stops early when report returns false. Ranges are compared
// in 64 bits so that ends past 65535 (or past the int range) stay ordered.
template<typename Matches, typename Report>
bool scanKind(const std::vector<ModbusMapping::MapItem> &items, Matches matches, Report report)
{
    const auto end = items.end();
    for (auto a = std::find_if(items.begin(), end, matches); a != end;
         a = std::find_if(std::next(a), end, matches)) {
        const qint64 aStart = a->address;
        const qint64 aEnd = aStart + a->registerCount();
        if (aStart < 0 || aEnd > tableSize) {
            if (!report(&*a, &*a))
                return false;
        }
        for (auto b = std::find_if(std::next(a), end, matches); b != end;
             b = std::find_if(std::next(b), end, matches)) {
            const qint64 bStart = b->address;
            const qint64 bEnd = bStart + b->registerCount();
            if (aStart < bEnd && bStart < aEnd) {
                if (!report(&*a, &*b))
                    return false;
            }
        }
    }
    return true;
}

// Each kind has its own table, so only items of the same kind can conflict.
template<typename Report>
void scanAllKinds(const std::vector<ModbusMapping::MapItem> &items, Report report)
{
    for (const auto kind : {ModbusMapping::MapItem::TypeZone, ModbusMapping::MapItem::TypeProperty,
                            ModbusMapping::MapItem::TypeButton}) {
        const auto ofKind = [kind](const ModbusMapping::MapItem &item) {
            return item.type == kind;
        };
        if (!scanKind(items, ofKind, report))
            return;
    }
}

} // namespace

int ModbusMapping::ZoneItem::registerCount()
{
    return 1;
}

int ModbusMapping::ButtonItem::registerCount()
{
    return 1;
}

int ModbusMapping::PropertyItem::registerCount() const
{
    const int cast = conversion.cast;
    return isKnownCast(cast) ? castRegisterCounts[cast] : 0;
}

int ModbusMapping::MapItem::registerCount() const
{
    switch (type) {
    case TypeZone:
    case TypeProperty:
    case TypeButton:
        return std::visit([](const auto &target) { return target.registerCount(); }, item);
    }
    return 0;
}

bool ModbusMapping::MapItem::overlaps(quint16 start, quint16 count) const
{
    const qint64 first = address;
    const qint64 end = first + registerCount();
    if (qint64(start) + count <= first)
        return false;
    if (qint64(start) >= end)
        return false;
    return true;
}

QString ModbusMapping::castToString(NumberCast cast)
{
    return isKnownCast(cast) ? castTexts()[cast] : castTexts()[CastToFloat64];
}

ModbusMapping::NumberCast ModbusMapping::castFromString(const QString &text)
{
    const auto &texts = castTexts();
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? CastToFloat64 : NumberCast(found - texts.begin());
}

std::optional<ModbusMapping::NumberCast> ModbusMapping::castFromInt(qint64 value)
{
    if (!isKnownCast(value))
        return std::nullopt;
    return NumberCast(value);
}

std::vector<ModbusMapping::Conflict> ModbusMapping::findOverlapingMapItems() const
{
    std::vector<Conflict> conflicts;
    scanAllKinds(items, [&conflicts](const MapItem *first, const MapItem *second) {
        conflicts.emplace_back(first, second);
        return true;
    });
    return conflicts;
}

bool ModbusMapping::isValid() const
{
    // Stops at the first conflict: a map from outside may hold many items at one
    // address, and listing every pair of them would only be thrown away here.
    bool valid = true;
    scanAllKinds(items, [&valid](const MapItem *, const MapItem *) {
        valid = false;
        return false;
    });
    return valid;
}

} // namespace Model
