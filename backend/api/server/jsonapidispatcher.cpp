#include "api/server/jsonapidispatcher.h"

#include "state/authcontroller.h"
#include "state/backendstate.h"

#include <QJsonObject>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace {

const QString authResource = u"auth"_s;

JsonAPIDispatcher::Slot makeSlot(const QStringList &groups, const QString &version,
                                 JsonAPIDispatcher::Handler handler)
{
    return {std::move(handler), groups, QVersionNumber::fromString(version)};
}

} // namespace

JsonAPIDispatcher::Resource &JsonAPIDispatcher::Resource::setGetOne(const QStringList &groups,
                                                                    const QString &version,
                                                                    Handler handler)
{
    getOne = makeSlot(groups, version, std::move(handler));
    return *this;
}

JsonAPIDispatcher::Resource &JsonAPIDispatcher::Resource::setPostOne(const QStringList &groups,
                                                                     const QString &version,
                                                                     Handler handler)
{
    postOne = makeSlot(groups, version, std::move(handler));
    return *this;
}

JsonAPIDispatcher::Resource &JsonAPIDispatcher::Resource::setDeleteOne(const QStringList &groups,
                                                                       const QString &version,
                                                                       Handler handler)
{
    deleteOne = makeSlot(groups, version, std::move(handler));
    return *this;
}

JsonAPIDispatcher::Resource &JsonAPIDispatcher::Resource::setGetAll(const QStringList &groups,
                                                                    const QString &version,
                                                                    Handler handler)
{
    getAll = makeSlot(groups, version, std::move(handler));
    return *this;
}

JsonAPIDispatcher::Resource &JsonAPIDispatcher::Resource::setPost(const QStringList &groups,
                                                                  const QString &version,
                                                                  Handler handler)
{
    post = makeSlot(groups, version, std::move(handler));
    return *this;
}

JsonAPIDispatcher::Resource &JsonAPIDispatcher::Resource::setDeleteAll(const QStringList &groups,
                                                                       const QString &version,
                                                                       Handler handler)
{
    deleteAll = makeSlot(groups, version, std::move(handler));
    return *this;
}

JsonAPIDispatcher::Resource &JsonAPIDispatcher::Resource::setAttributes(
        std::function<Model::AttributeRules(const JsonAPI::Entity &)> rules)
{
    attributes = std::move(rules);
    return *this;
}

JsonAPIDispatcher::JsonAPIDispatcher(BackendState &state, StatisticsDatabase &statistics,
                                     SystemLogDatabase &journal, AuthController &auth,
                                     const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_statistics(statistics)
    , m_journal(journal)
    , m_auth(auth)
    , m_clock(clock)
{
    buildCompatibility();
    registerResources();
}

JsonAPIDispatcher::~JsonAPIDispatcher() = default;

void JsonAPIDispatcher::setHost(std::unique_ptr<HostSystem> host)
{
    m_host = std::move(host);
}

void JsonAPIDispatcher::buildCompatibility()
{
    bool isNumber = false;
    const int ignore = qEnvironmentVariableIntValue("TARVIK_IGNORE_COMPAT", &isNumber);
    if (isNumber && ignore != 0) {
        m_compatibility.insert(QVersionNumber(0, 0, 0), true);
    } else {
        m_compatibility.insert(QVersionNumber(0, 0, 0), false);
        m_compatibility.insert(QVersionNumber(4, 10, 0), true);
    }
    m_compatibility.insert(serverVersion(), true);
}

bool JsonAPIDispatcher::isCompatible(const QVersionNumber &clientVersion) const
{
    const auto found = m_compatibility.lowerBound(clientVersion);
    if (found == m_compatibility.cend())
        return true;
    if (found.key() == clientVersion)
        return found.value();
    if (found == m_compatibility.cbegin())
        return false;
    return std::prev(found).value();
}

const QVersionNumber &JsonAPIDispatcher::serverVersion()
{
    return JsonAPI::programVersion();
}

QString JsonAPIDispatcher::systemMessage(const QString &locale, const char *sourceText) const
{
    if (locale.isEmpty())
        return QString::fromUtf8(sourceText);
    return m_state.translate(locale, "SystemMessage", sourceText);
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::jsonReply(const JsonAPI::Response &response)
{
    return {Reply::JsonDocument, response.toJson()};
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::errorReply(const QString &locale, const QString &code,
                                                       const char *title, const char *detail,
                                                       const QStringList &detailArguments) const
{
    QString detailText;
    if (detail) {
        detailText = systemMessage(locale, detail);
        for (const QString &argument : detailArguments)
            detailText = detailText.arg(argument);
    }
    return jsonReply(JsonAPI::Response::error(code, systemMessage(locale, title), detailText));
}

void JsonAPIDispatcher::connectionClosed(const QByteArray &sessionKey)
{
    m_auth.endSession(sessionKey);
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::handleRequest(const QVariant &message,
                                                          const QByteArray &identity)
{
    return handleRequest(message, ApiConnection{identity, identity, {}});
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::handleRequest(const QVariant &message,
                                                          const ApiConnection &connection)
{
    return handleParsed(JsonAPI::Request::fromVariant(message), connection);
}

std::optional<JsonAPIDispatcher::Reply>
JsonAPIDispatcher::handleQuickRequest(const QVariant &message, const ApiConnection &connection)
{
    JsonAPI::Request request = JsonAPI::Request::fromVariant(message);
    if (request.resource != u"ping"_s)
        return std::nullopt;
    return handleParsed(std::move(request), connection);
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::handleJsonRequest(const QJsonDocument &document,
                                                              const ApiConnection &connection)
{
    // A document that is no object reads as an empty one, as its variant form would.
    return handleParsed(JsonAPI::Request::fromJson(document.object()), connection);
}

std::optional<JsonAPIDispatcher::Reply>
JsonAPIDispatcher::handleQuickJsonRequest(const QJsonDocument &document,
                                          const ApiConnection &connection)
{
    JsonAPI::Request request;
    {
        QMutexLocker locker(&m_quickMutex);
        // The request is made from the document alone: an equal document gives an equal one.
        if (m_lastQuickDocument.isNull() || m_lastQuickDocument != document) {
            m_lastQuickRequest = JsonAPI::Request::fromJson(document.object());
            m_lastQuickDocument = document;
        }
        if (m_lastQuickRequest.resource != u"ping"_s)
            return std::nullopt;
        request = m_lastQuickRequest;
    }
    return handleParsed(std::move(request), connection);
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::handleParsed(JsonAPI::Request &&request,
                                                         const ApiConnection &connection)
{
    request.clientId = connection.identity;
    const std::optional<AuthController::Session> session = m_auth.getSession(connection.sessionKey);
    if (!session) {
        if (request.resource != authResource) {
            return errorReply(request.locale, u"auth_needed"_s,
                              QT_TRANSLATE_NOOP("SystemMessage", "Пользователь не авторизован"));
        }
    } else {
        request.user = session->user;
        request.locale = session->locale;
        if (request.clientVersion.isNull())
            request.clientVersion = session->clientVersion;
    }
    return dispatch(request, connection);
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::dispatch(const JsonAPI::Request &request,
                                                     const ApiConnection &connection) const
{
    const auto found = m_resources.constFind(request.resource);
    if (found == m_resources.cend())
        return unknownCommand(request);
    return invoke(*found, request, connection);
}

JsonAPIDispatcher::Slot JsonAPIDispatcher::selectSlot(const Resource &resource,
                                                      const JsonAPI::Request &request)
{
    const bool withId = request.id.has_value();
    switch (request.method) {
    case JsonAPI::Request::Get:
        return withId && resource.getOne.handler ? resource.getOne : resource.getAll;
    case JsonAPI::Request::Post:
        return withId && resource.postOne.handler ? resource.postOne : resource.post;
    case JsonAPI::Request::Delete:
        return withId ? resource.deleteOne : resource.deleteAll;
    default:
        return resource.getAll;
    }
}

std::optional<JsonAPIDispatcher::Reply>
JsonAPIDispatcher::checkAccess(const Resource &resource, const JsonAPI::Request &request) const
{
    if (request.resource == authResource)
        return std::nullopt;
    if (selectSlot(resource, request).groups.contains(request.user.group))
        return std::nullopt;
    return jsonReply(JsonAPI::Response::accessDenied());
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::invoke(const Resource &resource,
                                                   const JsonAPI::Request &request,
                                                   const ApiConnection &connection) const
{
    if (std::optional<Reply> denied = checkAccess(resource, request))
        return *denied;
    const Slot slot = selectSlot(resource, request);
    if (!slot.handler) {
        return errorReply(request.locale, u"unsupported_method_error"_s,
                          QT_TRANSLATE_NOOP("SystemMessage",
                                            "Ресурс не поддерживает данный метод доступа"));
    }
    if (request.clientVersion < slot.minimumVersion) {
        const QString title = systemMessage(
                request.locale,
                QT_TRANSLATE_NOOP("SystemMessage",
                                  "Невозможно выполнить действие '%3', клиентская программа "
                                  "слишком старая. Версия клиента '%1', необходима минимум '%2'"));
        return jsonReply(JsonAPI::Response::error(
                u"client_version_too_old_error"_s,
                title.arg(request.clientVersion.toString(), slot.minimumVersion.toString(),
                          request.resource)));
    }
    return slot.handler(request, connection);
}

JsonAPIDispatcher::Reply JsonAPIDispatcher::unknownCommand(const JsonAPI::Request &request) const
{
    return errorReply(request.locale, u"unknown_command"_s,
                      QT_TRANSLATE_NOOP("SystemMessage", "Неизвестная команда"),
                      QT_TRANSLATE_NOOP("SystemMessage",
                                        "Сервер не поддерживает команду '%1', возможно ваш "
                                        "клиент новее сервера"),
                      {request.resource});
}
