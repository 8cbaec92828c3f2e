/*
 * Turns the errors answered to a save into one line for the operator, where an empty text means
 * that the server took it. told() notes the connection at the time of sending, and refusal()
 * weighs the answer by whether that connection still stands. toScript() adapts this to a QML
 * function, which callScript() calls only while an engine exists. Because empty means success,
 * each failing path has to return some text.
 */
#include "models/saveanswer.h"

#include "communicator/clientcontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlEngine>

#include <algorithm>

namespace SaveAnswer {

QString notYetReceived()
{
    return QCoreApplication::translate("SaveAnswer", "Не сохранено: настройки сервера ещё не получены");
}

QString notSent()
{
    return QCoreApplication::translate("SaveAnswer", "Не сохранено: связи с сервером нет, изменения не отправлены");
}

QString missingRecord(const AbstractBackendCommunicator &communicator, const QString &removed)
{
    return communicator.status() == AbstractBackendCommunicator::Connected ? removed : notSent();
}

QString refusal(bool sameConnection, const std::vector<Model::Result::Error> &errors)
{
    // Said so whatever the connection did since: nothing reached any server.
    const bool neverSent = std::any_of(errors.cbegin(), errors.cend(), [](const Model::Result::Error &error) {
        return error.code == QLatin1String(AbstractBackendCommunicator::NotSentCode);
    });
    if (neverSent)
        return notSent();
    // Tested before the empty list: no errors on a connection that has since gone would otherwise
    // read as a successful save.
    if (!sameConnection)
        return QCoreApplication::translate("SaveAnswer", "Не сохранено: соединение с сервером прервалось");
    if (errors.empty())
        return {};
    return QCoreApplication::translate("SaveAnswer", "Не сохранено: %1")
            .arg(AbstractBackendCommunicator::errorsText(errors));
}

AbstractBackendCommunicator::ErrorsCallback told(const AbstractBackendCommunicator &communicator,
                                                 Tell tell)
{
    // The count is copied now, at the send, to be compared when the answer comes. Status alone
    // would not do: after a quick reconnection it is Connected again, while the count has moved
    // on.
    return [&communicator, tell = std::move(tell), ended = communicator.connectionsEnded()](
                   const std::vector<Model::Result::Error> &errors) {
        // A connection that ended tells its requests before it tells its status.
        const bool sameConnection = communicator.connectionsEnded() == ended
                && communicator.status() == AbstractBackendCommunicator::Connected;
        tell(refusal(sameConnection, errors));
    };
}

AbstractBackendCommunicator::ErrorsCallback toScript(const AbstractBackendCommunicator &communicator,
                                                     QJSValue answer)
{
    if (!answer.isCallable())
        return {};
    return told(communicator, [answer](const QString &refusal) mutable {
        callScript(answer, {refusal});
    });
}

bool callScript(QJSValue function, const QJSValueList &arguments)
{
    if (!function.isCallable())
        return false;
    // The engine goes before the communicator at the end: a late answer has no one to tell.
    if (!ClientContext::qmlEngine()) {
        qWarning().noquote() << "No QML engine to hand the answer of a change to:"
                             << (arguments.isEmpty() ? QString() : arguments.front().toString());
        return false;
    }
    function.call(arguments);
    return true;
}

} // namespace SaveAnswer
