// The fixture of the resource tests that go through the dispatcher as the endpoints call it: a
// server root run embedded on a folder with the real action engine behind its buttons and
// schedules, and its dispatcher with the administrator logged in.
#pragma once

#include "actions/actionscontroller.h"
#include "model/imageitem.h"
#include "model/zone.h"
#include "api/server/jsonapidispatcher.h"
#include "state/apiprovider.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/clock.h"

#include "apitestsupport.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <utility>

namespace DispatcherRoot {

// The built-in administrator's password on a new folder.
inline const QString initialPassword = QStringLiteral("rpjda");

// A uid as the API's attributes carry it.
inline QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

// A root on the folder, as the embedded server runs one, with the real action engine beside
// the other `services`.
inline std::unique_ptr<BackendManager> withEngine(const QString &folder,
                                                  BackendServices services = {})
{
    services.actions = actionsServiceFactory();
    return std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, folder, 0,
                                            ApiProviderFactory(), Clock::system(), services);
}

// The root's dispatcher with the administrator logged in under `identity`, in `locale`; null,
// with the answer in the log, where the login was not answered with a session.
inline std::unique_ptr<JsonAPIDispatcher> loggedIn(BackendManager &root, const QString &password,
                                                   const QByteArray &identity = "admin",
                                                   const QString &locale = QStringLiteral("en_GB"))
{
    auto dispatcher = std::make_unique<JsonAPIDispatcher>(root.state(), root.statistics(),
                                                          root.journal(), root.auth());
    const QVariantMap answer
            = QJsonDocument::fromJson(
                      dispatcher
                              ->handleRequest(ApiTest::loginRequest(QStringLiteral("admin"),
                                                                    password, locale),
                                              identity)
                              .bytes)
                      .toVariant()
                      .toMap();
    if (!ApiTest::errorCode(answer).isEmpty()
        || ApiTest::dataEntity(answer).value(QStringLiteral("type")).toString()
                   != QStringLiteral("auth")) {
        qWarning().noquote() << "the administrator could not log in as" << identity << ":"
                             << ApiTest::json(answer);
        return nullptr;
    }
    return dispatcher;
}

// A root on a temporary folder of its own, with the administrator logged in, that a test
// restarts on the same folder to read what was stored; requests are answered as the endpoints
// answer them and read back from their JSON.
class OnFolder
{
public:
    explicit OnFolder(const QString &password, BackendServices services = {})
        : m_password(password)
        , m_services(std::move(services))
    { }

    bool isValid() const { return m_folder.isValid(); }
    // The data folder the root runs on.
    QString folder() const { return m_folder.path(); }
    // False, with the answer in the log, where the administrator could not log in.
    bool start()
    {
        m_root = withEngine(m_folder.path(), m_services);
        m_dispatcher = loggedIn(*m_root, m_password);
        return m_dispatcher != nullptr;
    }
    bool restart()
    {
        stop();
        return start();
    }
    void stop()
    {
        m_dispatcher.reset();
        m_root.reset();
    }

    BackendManager &root() { return *m_root; }
    JsonAPIDispatcher &dispatcher() { return *m_dispatcher; }
    QVariantMap admin(const QString &method, const QString &link, const QVariant &data = {})
    {
        return QJsonDocument::fromJson(
                       m_dispatcher->handleRequest(ApiTest::request(method, link, data), "admin")
                               .bytes)
                .toVariant()
                .toMap();
    }

    // The same request as its JSON text carries it, read by the endpoints' JSON path: numbers,
    // texts and nulls reach the server as an outside client's JSON gives them.
    // `identity` names the connection, "admin" that of the administrator's session.
    QVariantMap adminAsJson(const QString &method, const QString &link, const QVariant &data = {},
                            const QByteArray &identity = "admin")
    {
        const QJsonDocument document = QJsonDocument::fromJson(
                QJsonDocument::fromVariant(ApiTest::request(method, link, data)).toJson());
        return QJsonDocument::fromJson(
                       m_dispatcher->handleJsonRequest(document, ApiConnection{identity, identity, {}})
                               .bytes)
                .toVariant()
                .toMap();
    }

    // Every record the resource lists, by uid; of a resource that answers one entity of lists
    // (the 3D scene), the entries of its lists whose ids are uids. Users are known by their
    // login, which stands for a uid here.
    QMap<QUuid, QVariantMap> records(const QString &resource)
    {
        const QString id = QStringLiteral("id");
        QMap<QUuid, QVariantMap> found;
        const QVariant listed
                = admin(QStringLiteral("GET"), resource).value(QStringLiteral("data"));
        if (listed.typeId() == QMetaType::QVariantMap) {
            for (const QVariant &list :
                 listed.toMap().value(QStringLiteral("attributes")).toMap()) {
                for (const QVariant &record : list.toList()) {
                    const QUuid uid = QUuid::fromString(record.toMap().value(id).toString());
                    if (!uid.isNull())
                        found.insert(uid, record.toMap());
                }
            }
            return found;
        }
        for (const QVariant &record : listed.toList()) {
            const QString key = record.toMap().value(id).toString();
            QUuid uid = QUuid::fromString(key);
            if (uid.isNull())
                uid = QUuid::createUuidV5(QUuid(), key);
            found.insert(uid, record.toMap());
        }
        return found;
    }

    // The one uid a post added; null, with the answer in the log, when it added none or more.
    QUuid added(const QString &resource, const QVariantMap &posted)
    {
        const QVariantMap reply = admin(QStringLiteral("POST"), resource, QVariantList{posted});
        const QStringList ids = ApiTest::reportedIds(reply, QStringLiteral("added"));
        if (ids.size() != 1)
            qWarning().noquote() << resource << "not added:" << ApiTest::json(reply);
        return ids.size() == 1 ? QUuid::fromString(ids.first()) : QUuid();
    }

private:
    QString m_password;
    BackendServices m_services;
    QTemporaryDir m_folder;
    std::unique_ptr<BackendManager> m_root;
    std::unique_ptr<JsonAPIDispatcher> m_dispatcher;
};

// The record kinds of the dispatcher's table: the resources that list, change and remove
// records, sorted by name. Tests walk them so that a kind added later is walked too.
inline QStringList recordKinds(const JsonAPIDispatcher &dispatcher)
{
    QStringList names;
    const QHash<QString, JsonAPIDispatcher::Resource> &resources = dispatcher.resources();
    for (auto it = resources.cbegin(); it != resources.cend(); ++it) {
        if (it->getAll.handler && it->post.handler
            && (it->deleteOne.handler || it->deleteAll.handler))
            names.append(it.key());
    }
    names.sort();
    return names;
}

// A record as a client's JSON carries it.
inline QVariant viaJson(const QVariant &value)
{
    const QString key = QStringLiteral("v");
    return QJsonDocument::fromVariant(QVariantMap{{key, value}}).toVariant().toMap().value(key);
}

inline QVariantMap entity(const QString &type, const QString &id,
                          const QVariantMap &attributes = {})
{
    return {{QStringLiteral("type"), type},
            {QStringLiteral("id"), id},
            {QStringLiteral("attributes"), attributes}};
}

// The upload of "zone_image": the zone as the server answered it, drawn as the picture, sent
// with it.
inline QVariantMap zonePictureUpload(QVariantMap zone, const Model::ImageItem::Image &picture)
{
    const QString attributesKey = QStringLiteral("attributes");
    QVariantMap attributes = zone.value(attributesKey).toMap();
    attributes.insert(QStringLiteral("shape"), Model::zoneShapeToString(Model::ZoneShape::Image));
    attributes.insert(QStringLiteral("shape_params"),
                      QVariantMap{{QStringLiteral("hash"),
                                   QString::fromLatin1(Model::imageHash(picture).toHex())}});
    zone.insert(attributesKey, attributes);
    return entity(QStringLiteral("binary_wrapper"), QString(),
                  {{QStringLiteral("zone"),
                    QJsonDocument::fromVariant(zone).toJson(QJsonDocument::Compact)},
                   {QStringLiteral("image"), picture.data},
                   {QStringLiteral("format"), picture.format.toUtf8()}});
}

} // namespace DispatcherRoot
