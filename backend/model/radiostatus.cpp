/*
 * Converts radio kinds to and from their lower-case texts. The two directions are not symmetric:
 * an unlisted value is written as "unknown", which reads back as None.
 */
#include "model/radiostatus.h"

namespace Model {

QString radioTypeToString(RadioType type)
{
    switch (type) {
    case RadioType::None:
        return QStringLiteral("none");
    case RadioType::Mrf:
        return QStringLiteral("mrf");
    case RadioType::Network:
        return QStringLiteral("network");
    case RadioType::Lora:
        return QStringLiteral("lora");
    case RadioType::Rs485:
        return QStringLiteral("rs485");
    }
    return QStringLiteral("unknown");
}

RadioType radioTypeFromString(const QString &text)
{
    // Lower-casing once lets "LoRa" match "lora"; surrounding spaces are not trimmed, so " lora"
    // gives None.
    const QString lower = text.toLower();
    if (lower == QLatin1String("mrf"))
        return RadioType::Mrf;
    if (lower == QLatin1String("network"))
        return RadioType::Network;
    if (lower == QLatin1String("lora"))
        return RadioType::Lora;
    if (lower == QLatin1String("rs485"))
        return RadioType::Rs485;
    return RadioType::None;
}

} // namespace Model
