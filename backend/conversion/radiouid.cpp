#include "conversion/radiouid.h"

namespace Model {

namespace {

constexpr uint data1 = 0x00000d9a;
constexpr ushort data2 = 0xffff;
constexpr ushort data3 = 0xff00;

bool isBusKind(int kind)
{
    return kind >= int(RadioType::Mrf) && kind <= int(RadioType::Rs485);
}

} // namespace

QUuid makeRadioUid(RadioType type, int index)
{
    const int kind = int(type);
    return QUuid(data1, data2, data3, 0, 0, 0, 0, 0, 0, uchar(isBusKind(kind) ? kind : 0),
                 uchar(index & 0xff));
}

std::optional<std::pair<RadioType, int>> parseRadioUid(const QUuid &uid)
{
    // Only the three fixed fields identify the form; the six bytes between are not examined.
    if (uid.data1 != data1 || uid.data2 != data2 || uid.data3 != data3)
        return std::nullopt;
    const int kind = uid.data4[6];
    return std::make_pair(isBusKind(kind) ? RadioType(kind) : RadioType::None, int(uid.data4[7]));
}

} // namespace Model
