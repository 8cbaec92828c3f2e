// The application-wide controller of the plan and 3D screens (context property
// "shopController"): whether plan editing is on, which the screens bind their edit controls
// to, and the running of action sequences once on the server. Editing goes off whenever a
// connection of a user who is not an administrator comes up; only QML switches it on. The
// tile selection of the plan comes from the base. GUI thread.
#pragma once

#include "model/actionsequence.h"
#include "models/abstractqmlcontroller.h"

class ShopController : public AbstractQmlController
{
    Q_OBJECT
    Q_PROPERTY(bool isEditingEnabled READ isEditingEnabled WRITE setEditingEnabled NOTIFY
                       isEditingEnabledChanged)

public:
    explicit ShopController(AbstractBackendCommunicator *communicator, QObject *parent = nullptr);
    ~ShopController() override;

    bool isEditingEnabled() const { return m_isEditingEnabled; }
    void setEditingEnabled(bool enabled);

    // Sends all actions of the sequence, in order, in one request to run them once.
    // Nothing is reported back.
    Q_INVOKABLE void runActionSequence(const Model::ActionSequence &sequence);

signals:
    void isEditingEnabledChanged(bool value);

private:
    void onStatusChanged();

    bool m_isEditingEnabled = false;
};
