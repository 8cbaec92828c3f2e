/*
 * Builds the operator's texts for a save that was not tried or not accepted; an empty text means
 * success.
 */
#include "models/settingssave.h"

#include "communicator/abstractbackendcommunicator.h"

#include <QCoreApplication>

namespace SettingsSave {

QString notYetReceived()
{
    return QCoreApplication::translate("SettingsSave", "Не сохранено: настройки сервера ещё не получены");
}

QString refusal(bool sameConnection, const std::vector<Model::Result::Error> &errors)
{
    // Checked before the errors, so an answer from an earlier connection counts as failure even
    // without any.
    if (!sameConnection)
        return QCoreApplication::translate("SettingsSave", "Не сохранено: соединение с сервером прервалось");
    if (errors.empty())
        return {};
    return QCoreApplication::translate("SettingsSave", "Не сохранено: %1")
            .arg(AbstractBackendCommunicator::errorsText(errors));
}

} // namespace SettingsSave
