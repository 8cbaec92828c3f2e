// Panel buttons on plan parts and their run-time state. Plain values, usable on
// any thread.
#pragma once

#include "model/actionblueprintinstance.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace Model {

struct Button
{
    // Every field, the blueprint instances value by value.
    bool operator==(const Button &other) const;

    QUuid uid;
    QUuid partUid;
    QString name;
    double x = 0;
    double y = 0;
    double width = 80.0;
    double height = 80.0;
    QString onColor;
    QString offColor;
    // A toggle button keeps an on/off state; any other acts on each press.
    bool toggle = false;
    std::vector<ActionBlueprintInstance> blueprints;
    // Shown unless a run-time state says otherwise.
    bool visible = true;
};

// An unset value leaves the button's own; set and unset never compare equal.
struct ButtonState
{
    ButtonState() = default;
    explicit ButtonState(const QUuid &uid)
        : uid(uid)
    { }
    ButtonState(const QUuid &uid, int state)
        : uid(uid)
        , state(state)
    { }

    bool operator==(const ButtonState &other) const = default;

    QUuid uid;
    std::optional<int> state; // of a toggle button: 0 off, 1 on
    std::optional<bool> visible;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Button)
Q_DECLARE_METATYPE(Model::ButtonState)
