// The fixture of the resource tests that go through the dispatcher as the endpoints call it: a
// server root run embedded on a folder with the real action engine behind its buttons and
// schedules, and its dispatcher with the administrator logged in.
#pragma once

#include "actions/actionscontroller.h"
#include "api/server/jsonapidispatcher.h"
#include "state/apiprovider.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/clock.h"

#include "apitestsupport.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonDocument>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace DispatcherRoot {

// A root on the folder, as the embedded server runs one, with the real action engine.
inline std::unique_ptr<BackendManager> withEngine(const QString &folder)
{
    BackendServices services;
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

} // namespace DispatcherRoot
