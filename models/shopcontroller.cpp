/*
 * Keeps one editing flag and forwards action sequences to the communicator. The flag changes
 * through the setter, which signals real changes only, and through the communicator's status
 * signal, which can only clear it.
 */
#include "models/shopcontroller.h"

#include "communicator/abstractbackendcommunicator.h"

using namespace Qt::StringLiterals;

ShopController::ShopController(AbstractBackendCommunicator *communicator, QObject *parent)
    : AbstractQmlController(communicator, parent)
{
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this,
            &ShopController::onStatusChanged);
}

ShopController::~ShopController() = default;

void ShopController::setEditingEnabled(bool enabled)
{
    if (enabled == m_isEditingEnabled)
        return;
    m_isEditingEnabled = enabled;
    emit isEditingEnabledChanged(m_isEditingEnabled);
}

void ShopController::onStatusChanged()
{
    // An administrator's flag is left as it is, and so is anyone's while the status is not
    // connected.
    if (m_communicator->userGroup() == u"admin"_s)
        return;
    if (m_communicator->status() != AbstractBackendCommunicator::Connected)
        return;
    // Also when editing was already off: the screens take the signal as the moment to
    // leave their edit state.
    m_isEditingEnabled = false;
    emit isEditingEnabledChanged(false);
}

void ShopController::runActionSequence(const Model::ActionSequence &sequence)
{
    m_communicator->runOneshotBlueprint({sequence});
}
