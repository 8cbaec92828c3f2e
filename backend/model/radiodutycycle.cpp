/*
 * Maps duty cycles to texts through one table used in both directions, and to the pause that keeps
 * a port within its share.
 */
#include "model/radiodutycycle.h"

#include "model/enumtexts.h"

namespace {

constexpr EnumTexts::Entry<RadioDutyCycle::DutyCycle> texts[] = {
        {RadioDutyCycle::Duty50, "duty50"}, {RadioDutyCycle::Duty100, "duty100"},
        {RadioDutyCycle::Duty33, "duty33"}, {RadioDutyCycle::Duty25, "duty25"},
        {RadioDutyCycle::Duty10, "duty10"}, {RadioDutyCycle::Duty1, "duty1"},
};

} // namespace

RadioDutyCycle::DutyCycle RadioDutyCycle::fromString(const QString &text)
{
    return EnumTexts::fromText(texts, text);
}

QString RadioDutyCycle::toString(DutyCycle cycle)
{
    return EnumTexts::toText(texts, cycle);
}

// The factor is 1 / share - 1: at 10 %, one second of sending is followed by nine of silence, so
// one second in ten is used.
double RadioDutyCycle::pauseFactor(DutyCycle cycle)
{
    switch (cycle) {
    case Duty100:
        return 0.0;
    case Duty33:
        return 2.0;
    case Duty25:
        return 3.0;
    case Duty10:
        return 9.0;
    case Duty1:
        return 99.0;
    case Duty50:
        break;
    }
    return 1.0;
}
