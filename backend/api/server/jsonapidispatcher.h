// Turns one decoded request into one reply: attaches the connection's login session, finds
// the resource and method slot in the resource table, checks the user's group and the
// client's version, and runs the slot's handler. Built in the server instance's thread;
// `handleRequest` runs on the endpoints' request pool, concurrently: the table and the
// compatibility map are filled in the constructor and only read afterwards.
#pragma once

#include "system/hostsystem.h"
#include "api/resources/querylimits.h"
#include "api/server/apirequesthandler.h"
#include "model/attributerule.h"
#include "model/jsonapirequest.h"
#include "model/jsonapiresponse.h"
#include "storage/clock.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVersionNumber>

#include <functional>
#include <memory>
#include <optional>

class AuthController;
class BackendState;
class StatisticsDatabase;
class SystemLogDatabase;

class JsonAPIDispatcher : public QObject, public ApiRequestHandler
{
    Q_OBJECT

public:
    using Reply = ApiReply;
    // Handlers read the completed request; the connection matters to the login alone.
    using Handler = std::function<Reply(const JsonAPI::Request &request,
                                        const ApiConnection &connection)>;

    // One method of a resource. Unregistered: no handler, no groups, a null version.
    struct Slot
    {
        Handler handler;
        QStringList groups;
        QVersionNumber minimumVersion;
    };

    // The six method slots of one resource; the setters chain.
    class Resource
    {
    public:
        Resource &setGetOne(const QStringList &groups, const QString &version, Handler handler);
        Resource &setPostOne(const QStringList &groups, const QString &version, Handler handler);
        Resource &setDeleteOne(const QStringList &groups, const QString &version,
                               Handler handler);
        Resource &setGetAll(const QStringList &groups, const QString &version, Handler handler);
        Resource &setPost(const QStringList &groups, const QString &version, Handler handler);
        Resource &setDeleteAll(const QStringList &groups, const QString &version,
                               Handler handler);
        Resource &setAttributes(std::function<Model::AttributeRules(const JsonAPI::Entity &)> rules);

        // What the post reads of each entity: the rules of the record it carries, by the
        // entity (a device's follow its type), as the reader of changes checks them. Every
        // resource with a post names them; empty for one whose post reads no record.
        std::function<Model::AttributeRules(const JsonAPI::Entity &)> attributes;
        Slot getOne;
        Slot postOne;
        Slot deleteOne;
        Slot getAll;
        Slot post;
        Slot deleteAll;
    };

    // Reads TARVIK_IGNORE_COMPAT once, here.
    JsonAPIDispatcher(BackendState &state, StatisticsDatabase &statistics,
                      SystemLogDatabase &journal, AuthController &auth,
                      const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~JsonAPIDispatcher() override;

    Reply handleRequest(const QVariant &message, const ApiConnection &connection) override;
    void connectionClosed(const QByteArray &sessionKey) override;
    // "ping" alone: its reply is a few bytes and it takes only the session look-up's lock.
    std::optional<Reply> handleQuickRequest(const QVariant &message,
                                            const ApiConnection &connection) override;
    Reply handleJsonRequest(const QJsonDocument &document,
                            const ApiConnection &connection) override;
    std::optional<Reply> handleQuickJsonRequest(const QJsonDocument &document,
                                                const ApiConnection &connection) override;
    // A connection known by its routing identity alone.
    Reply handleRequest(const QVariant &message, const QByteArray &identity);

    Reply dispatch(const JsonAPI::Request &request, const ApiConnection &connection) const;
    Reply invoke(const Resource &resource, const JsonAPI::Request &request,
                 const ApiConnection &connection) const;
    std::optional<Reply> checkAccess(const Resource &resource,
                                     const JsonAPI::Request &request) const;
    static Slot selectSlot(const Resource &resource, const JsonAPI::Request &request);

    // The source text translated for the locale in context "SystemMessage"; an empty or
    // unknown locale gives the source text.
    QString systemMessage(const QString &locale, const char *sourceText) const;
    static const QVersionNumber &serverVersion();

    // Whether a client of this version gets the whole service; the login warns the others.
    bool isCompatible(const QVersionNumber &clientVersion) const;
    const QMap<QVersionNumber, bool> &compatibility() const { return m_compatibility; }
    const QHash<QString, Resource> &resources() const { return m_resources; }

    // What handlers reach the server through.
    BackendState &state() const { return m_state; }
    StatisticsDatabase &statistics() const { return m_statistics; }
    SystemLogDatabase &journal() const { return m_journal; }
    AuthController &auth() const { return m_auth; }
    const Clock &clock() const { return m_clock; }
    // The host's clock and the controller device's updater; by default this machine's.
    HostSystem &host() const { return *m_host; }
    const QueryLimits &queryLimits() const { return m_queryLimits; }
    // Both set before the endpoints serve requests.
    void setHost(std::unique_ptr<HostSystem> host);
    void setQueryLimits(const QueryLimits &limits) { m_queryLimits = limits; }

    // Joins the uids that the successful `results` of an addition name to the stored zone
    // whitelist of a user who has one; the user's open sessions judge by it at once.
    void collectRequestUids(const Model::UserInfo &user,
                            const std::vector<Model::Result> &results) const;

    static Reply jsonReply(const JsonAPI::Response &response);
    // A reply with null data and one error, title and detail translated for the locale
    // (the detail's placeholders are filled by the caller's `detailArguments`).
    Reply errorReply(const QString &locale, const QString &code, const char *title,
                     const char *detail = nullptr, const QStringList &detailArguments = {}) const;

private:
    Reply handleParsed(JsonAPI::Request &&request, const ApiConnection &connection);
    void buildCompatibility();
    // The resource table; defined beside the handlers it names.
    void registerResources();
    Reply unknownCommand(const JsonAPI::Request &request) const;

    BackendState &m_state;
    StatisticsDatabase &m_statistics;
    SystemLogDatabase &m_journal;
    AuthController &m_auth;
    const Clock &m_clock;
    QHash<QString, Resource> m_resources;
    QMap<QVersionNumber, bool> m_compatibility;
    QueryLimits m_queryLimits;
    // The last document the quick path read and the request it gave: a client's pings repeat
    // the same document, and reading it again would cost more than answering it.
    QMutex m_quickMutex;
    QJsonDocument m_lastQuickDocument;
    JsonAPI::Request m_lastQuickRequest;
    // Last: its background work ends before anything else of the dispatcher goes.
    std::unique_ptr<HostSystem> m_host = std::make_unique<HostSystem>();
};
