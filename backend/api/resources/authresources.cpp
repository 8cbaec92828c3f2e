#include "api/resources/authresources.h"

#include "api/resources/recordresource.h"
#include "conversion/attributereader.h"
#include "state/authcontroller.h"

using namespace Qt::StringLiterals;

namespace AuthResources {

Model::AttributeRules credentialsRules()
{
    using Rule = Model::AttributeRule;
    return {Rule::text(u"login"_s), Rule::text(u"password"_s), Rule::text(u"locale"_s).optional()};
}

JsonAPIDispatcher::Reply login(const JsonAPIDispatcher &dispatcher,
                               const JsonAPI::Request &request, const ApiConnection &connection)
{
    const JsonAPI::Entity credentials = request.entity();
    // A password sent as a number is none the user chose; the login is not tried.
    if (const JsonAPI::AttributeRefusals refused = JsonAPI::checkEntity(
                credentialsRules(), credentials, JsonAPI::ReadMode::Addition);
        !refused.empty()) {
        const Model::Result error
                = RecordResource::refusedAttributesResult(dispatcher, request, {}, refused);
        return JsonAPIDispatcher::jsonReply(
                JsonAPI::Response::error(error.error()->code, error.error()->detail));
    }
    const QString login = credentials.attribute<QString>(u"login"_s);
    const QString sentLocale = credentials.attribute<QString>(u"locale"_s);
    // The reply speaks the language the login asks for: a connection's first login has no
    // session whose locale could stand in, and a refused one must not answer in the language
    // of the session it would have replaced.
    const QString locale = sentLocale.isEmpty() ? request.locale : sentLocale;
    // The controller journals the attempt, successful or not.
    const std::optional<Model::UserInfo> user = dispatcher.auth().login(
            connection.sessionKey, login, credentials.attribute<QString>(u"password"_s),
            sentLocale, request.clientVersion, connection.peerAddress);
    if (!user) {
        return dispatcher.errorReply(locale, u"auth_error"_s,
                                     QT_TRANSLATE_NOOP("SystemMessage", "Неверный логин/пароль"));
    }

    JsonAPI::Entity entity(u"auth"_s, QString::fromLatin1(connection.identity.toHex()));
    entity.setAttribute(u"group"_s, user->group);
    entity.setAttribute(u"locale_aware"_s, true);
    entity.setAttribute(u"supports_compression"_s, true);
    JsonAPI::Response response(entity.toVariant());
    if (!dispatcher.isCompatible(request.clientVersion)) {
        const QString detail = dispatcher.systemMessage(
                locale,
                QT_TRANSLATE_NOOP("SystemMessage",
                                  "Внимание! Версия клиента (%1) старше, чем версия сервера (%2). "
                                  "Часть функционала может работать некорректно. Для полноценной "
                                  "работы обновите программу"));
        response.addError(u"old_client_error"_s,
                          dispatcher.systemMessage(locale,
                                                   QT_TRANSLATE_NOOP("SystemMessage",
                                                                     "Старая версия программы")),
                          detail.arg(request.clientVersion.toString(),
                                     JsonAPIDispatcher::serverVersion().toString()));
        // The login stands: the client gets its entity beside the warning.
        response.dataBesideErrors = true;
    }
    return JsonAPIDispatcher::jsonReply(response);
}

JsonAPIDispatcher::Reply ping(const JsonAPIDispatcher &dispatcher)
{
    const JsonAPI::Entity entity(u"ping"_s, dispatcher.clock().now().toString(Qt::ISODate));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entity.toVariant()));
}

} // namespace AuthResources
