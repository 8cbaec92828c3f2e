#include "models/saveanswer.h"

#include "communicator/clientcontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlEngine>

namespace SaveAnswer {

QString notYetReceived()
{
    return QCoreApplication::translate("SaveAnswer", "Не сохранено: настройки сервера ещё не получены");
}

QString refusal(bool sameConnection, const std::vector<Model::Result::Error> &errors)
{
    if (!sameConnection)
        return QCoreApplication::translate("SaveAnswer", "Не сохранено: соединение с сервером прервалось");
    if (errors.empty())
        return {};
    return QCoreApplication::translate("SaveAnswer", "Не сохранено: %1")
            .arg(AbstractBackendCommunicator::errorsText(errors));
}

AbstractBackendCommunicator::ErrorsCallback toScript(const AbstractBackendCommunicator &communicator,
                                                     QJSValue answer)
{
    if (!answer.isCallable())
        return {};
    return [&communicator, answer, ended = communicator.connectionsEnded()](
                   const std::vector<Model::Result::Error> &errors) mutable {
        // A connection that ended tells its requests before it tells its status.
        const bool sameConnection = communicator.connectionsEnded() == ended
                && communicator.status() == AbstractBackendCommunicator::Connected;
        const QString text = refusal(sameConnection, errors);
        // The engine goes before the communicator at the end: a late answer has no one to tell.
        if (!ClientContext::qmlEngine()) {
            qWarning().noquote() << "No QML engine to hand the answer of a change to:"
                                 << (text.isEmpty() ? QStringLiteral("taken") : text);
            return;
        }
        answer.call({text});
    };
}

} // namespace SaveAnswer
