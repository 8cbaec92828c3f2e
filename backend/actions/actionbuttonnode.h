// The "button" node: follows one panel button, reports whether it is pressed and whether
// it is a toggle button, runs its own instance at every press and release (unless
// "signal" is false), and shows or hides the button while its "visible" input is linked.
// Lives in the actions controller's thread; presses arrive there through a queued
// connection.
#pragma once

#include "actions/actionnode.h"
#include "model/button.h"

#include <QMetaObject>

#include <vector>

class ButtonsController;

class ActionButtonNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionButtonNode(ActionInstance *instance);
    // Clears the visibility override of the followed button.
    ~ActionButtonNode() override;

    static Model::NodeDescription nodeDescription();

    void postInit() override;

public slots:
    void onButtonPressStateChanged(const Model::Button &button, const Model::ButtonState &state);

protected:
    void evaluate() override;

private:
    ButtonsController *buttonsController() const;

    Model::Button m_button;
    Model::ButtonState m_buttonState;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_activatedByButton = false;
};
