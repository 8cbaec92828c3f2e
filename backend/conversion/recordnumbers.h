// The numbers of a 3D item read from an archive, checked before it is stored: a number that
// is not finite converts from text such as "inf" or "nan", no store keeps it and no answer
// can carry it (JSON has neither), and an opacity has a range of its own. A client's change
// of an item is checked by the reader of changes (conversion/attributereader.h) instead.
// Pure functions, any thread.
#pragma once

#include "model/view3ditem.h"

#include <QStringList>

namespace RecordNumbers {

// The attribute names (as the item's codec calls them) of the numbers that are not finite or
// lie outside their range, in the codec's order; empty when all are sound.
QStringList invalid(const Model::View3DItem &item);

} // namespace RecordNumbers
