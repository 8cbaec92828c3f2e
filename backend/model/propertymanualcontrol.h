// Kind of manual control that a blueprint property offers on panels; stored and sent
// by the enumerator's name. Plain value, usable on any thread.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace Model {

class PropertyManualControl
{
    Q_GADGET

public:
    enum ControlType : int {
        ControlNone = 0,
        ControlSwitch = 1,
        ControlSlider = 2,
        Control1ButtonMin = 3,
        Control1ButtonMax = 4,
        Control2Buttons = 5,
        Control3Buttons = 6,
        Control4Buttons = 7,
        Control5Buttons = 8,
        Control6Buttons = 9,
        ControlMenu = 10,
    };
    Q_ENUM(ControlType)

    PropertyManualControl() = default;
    PropertyManualControl(ControlType control); // NOLINT: a kind is its own control

    // Names outside the enumeration read and write as "ControlNone".
    static QString controlTypeToString(PropertyManualControl control);
    static QString controlTypeToString(ControlType control);
    static ControlType controlTypeFromString(const QString &text);
    static PropertyManualControl controlFromString(const QString &text);

    bool operator==(const PropertyManualControl &other) const = default;

    ControlType control = ControlNone;
};

} // namespace Model
