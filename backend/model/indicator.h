// Panel indicators on plan parts and the run-time overrides that blueprints put on
// them. Plain values, usable on any thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace Model {

struct Indicator
{
    // The device state property that a value indicator shows.
    struct DisplayValue
    {
        QUuid device;
        QString property;

        bool operator==(const DisplayValue &other) const = default;
    };

    bool operator==(const Indicator &other) const = default;

    QUuid uid;
    QUuid partUid;
    uint32_t indicatorType = 0; // 0 shows the label, 1 the display value
    QString label;
    QString icon;
    double x = 0;
    double y = 0;
    double width = 100.0;
    double height = 100.0;
    QString textColor = QStringLiteral("#000000");
    QString iconColor = QStringLiteral("#000000");
    double opacity = 1.0;
    uint32_t horizontalAlignment = 0; // 0 left, 1 right, 2 centred, 3 justified
    std::optional<DisplayValue> displayValue;
};

// An unset value leaves the indicator's own; set and unset never compare equal.
struct IndicatorState
{
    IndicatorState() = default;
    explicit IndicatorState(const QUuid &uid)
        : uid(uid)
    { }

    bool operator==(const IndicatorState &other) const = default;

    QUuid uid;
    std::optional<double> opacity;
    std::optional<QString> text; // shown instead of the label
    std::optional<QString> textColor;
    std::optional<QString> icon;
    std::optional<QString> iconColor;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Indicator)
Q_DECLARE_METATYPE(Model::IndicatorState)
