// The client side a list model test starts from: a QML engine in the client context (the
// models reach it for their JS callbacks), the in-process communicator and the users model
// that decides what the current user may see. A test builds its own models between
// `startClient` and `connectClient`, the way the shell builds them before the connection,
// and drops them before `stopClient`.
#pragma once

#include "fakecommunicator.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapiuserinfo.h"
#include "models/userslistmodel.h"

#include <QQmlEngine>
#include <QTest>

#include <memory>
#include <optional>

template<typename Record, typename Writer>
std::vector<JsonAPI::Entity> entities(const std::vector<Record> &records, Writer writer)
{
    std::vector<JsonAPI::Entity> result;
    result.reserve(records.size());
    for (const Record &record : records)
        result.push_back(JsonAPI::Entity::fromVariant(writer(record)));
    return result;
}

// The records a request carries, read back with the server's own reader.
template<typename Reader>
auto sentRecords(const FakeCommunicator::Request &request, Reader reader)
{
    std::vector<decltype(reader(std::declval<const JsonAPI::Entity &>()))> result;
    for (const JsonAPI::Entity &entity : request.document.data)
        result.push_back(reader(entity));
    return result;
}

// The current user's whitelist as a case describes it: none when unrestricted, else the uids
// of the numbered records (an empty list allows nothing).
template<typename UidOf>
std::optional<QSet<QUuid>> whitelistOf(bool restricted, const QList<int> &numbers, UidOf uidOf)
{
    if (!restricted)
        return std::nullopt;
    QSet<QUuid> allowed;
    for (int number : numbers)
        allowed.insert(uidOf(quint32(number)));
    return allowed;
}

// The ways a reading may bring no record back, as rows of a `_data()` table: no answer in
// time, refused, an answer without the record.
inline void readingsThatFailData()
{
    QTest::addColumn<QString>("readBack");
    QTest::addRow("no answer in time") << QStringLiteral("timeout");
    QTest::addRow("refused") << QStringLiteral("refused");
    QTest::addRow("no record in the answer") << QStringLiteral("empty");
}

// Answers the reading in the way `readBack` names (see readingsThatFailData).
inline void failReading(FakeCommunicator &communicator, const FakeCommunicator::Request &reading,
                        const QString &readBack)
{
    if (readBack == QLatin1String("timeout")) {
        communicator.expire();
    } else if (readBack == QLatin1String("refused")) {
        communicator.replyErrors(reading, {{QStringLiteral("storage_error"),
                                            QStringLiteral("Не удалось прочитать"), QString()}});
    } else {
        JsonAPI::Response none(std::vector<JsonAPI::Entity>{});
        none.serverVersion = JsonBackendCommunicator::clientVersion();
        communicator.reply(reading, none);
    }
}

class ClientModelFixture
{
protected:
    void startClient()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_context = std::make_unique<ClientContext::Scope>(
                ClientContext::Objects{nullptr, m_engine.get(), nullptr});
        m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
        m_users = std::make_unique<UsersListModel>(m_comm.get());
    }

    // Logged in as the administrator, whose record has no whitelist; the requests the
    // connection made are forgotten, so a test sees only its own.
    void connectClient()
    {
        m_comm->login();
        m_comm->publish("settings", {});
        publishUsers(std::nullopt);
        m_comm->requests.clear();
    }

    void stopClient()
    {
        m_users.reset();
        m_comm.reset();
        m_context.reset();
        m_engine.reset();
    }

    void publishUsers(const std::optional<QSet<QUuid>> &whitelist)
    {
        Model::UserInfo admin;
        admin.login = QStringLiteral("admin");
        admin.group = QStringLiteral("admin");
        admin.zonesWhitelist = whitelist;
        m_comm->publish("users", entities(std::vector<Model::UserInfo>{admin},
                                          JsonAPI::UserInfo::toVariant));
    }

    void publishParts(const std::vector<Model::ShopPart> &parts)
    {
        m_comm->publish("shop_parts", entities(parts, JsonAPI::ShopPart::toVariant));
    }

    QJSValue js(const QString &source) { return m_engine->evaluate(source); }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<UsersListModel> m_users;
};
