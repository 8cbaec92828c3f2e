#include "model/fault.h"

#include "model/enumfromint.h"

namespace Model {

Fault::GeneralFault Fault::codeFromInt(qint64 code)
{
    return enumFromInt<GeneralFault>(code, FaultDevice);
}

} // namespace Model
