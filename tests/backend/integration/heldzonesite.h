// The demonstration site for tests of an integration server's write to a zone that the
// site's toggle button "Автоматический режим" holds in automatic mode: the whole server on a
// temporary folder, a communicator logged in as "admin", the zone "Сборочный участок", one
// of its lamps and the button, and the server's journal read back over the JSON API, as the
// administrator reads it and as zone-limited operators do. GUI thread; link tarvik_embedded
// and tarvik_communicator.
#pragma once

#include "liveserver.h"
#include "model/result.h"
#include "model/userinfo.h"

#include <QSet>
#include <QStringList>
#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class HeldZoneSite
{
public:
    // False (with the test failed) when the server does not start or the site lacks the
    // zone, its lamp or the button.
    bool start()
    {
        m_server = std::make_unique<LiveServer>();
        if (!m_server->loadArchive(QStringLiteral(":/embedded_presets/Цех Тарвик.tkb2"))
            || !m_server->start()) {
            QTest::qFail("the demonstration site did not start", __FILE__, __LINE__);
            return false;
        }
        m_comm = m_server->connect();
        if (!m_comm)
            return false;
        for (const Model::Zone &zone : m_comm->cache().zones()) {
            if (zone.name == QStringLiteral("Сборочный участок"))
                m_zone = zone.uid;
            else if (m_otherZone.isNull())
                m_otherZone = zone.uid;
        }
        for (const Model::Button &button : m_comm->cache().buttons()) {
            if (button.toggle && button.name == QStringLiteral("Автоматический режим"))
                m_toggle = button.uid;
        }
        for (const Model::DeviceDescriptor &device : m_comm->cache().deviceDescriptors()) {
            if (!m_zone.isNull() && device.zoneUid == m_zone
                && device.url.fileName() == QStringLiteral("Lamp.qml"))
                m_lamp = device.uid;
        }
        if (m_zone.isNull() || m_otherZone.isNull() || m_toggle.isNull() || m_lamp.isNull()) {
            QTest::qFail("the site lacks the zone, its lamp or the toggle button for automatic "
                         "mode",
                         __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    void stop()
    {
        m_guards.clear();
        m_comm.reset();
        m_server.reset();
    }

    JsonBackendCommunicator &comm() { return *m_comm; }
    QUuid zone() const { return m_zone; }
    // A zone of the site other than zone(), for an operator limited away from it.
    QUuid otherZone() const { return m_otherZone; }
    QUuid toggle() const { return m_toggle; }

    // An operator limited to `whitelist`, added and logged in on a communicator of its own;
    // false (with the test failed) when it is not. Its journal is marked by markJournal too.
    bool addGuard(const QString &login, const QSet<QUuid> &whitelist)
    {
        Model::UserInfo user;
        user.login = login;
        user.password = QStringLiteral("guard-password");
        user.group = QStringLiteral("user");
        user.zonesWhitelist = whitelist;
        bool added = false;
        QString refusal;
        m_comm->addUsers({user}, [&added] { added = true; },
                         [&refusal](const std::vector<Model::Result::Error> &errors) {
                             refusal = QStringLiteral("refused");
                             for (const Model::Result::Error &error : errors)
                                 refusal += QStringLiteral(" %1: %2").arg(error.code, error.detail);
                         });
        if (!QTest::qWaitFor([&] { return added || !refusal.isEmpty(); }, LiveServer::WaitMs)
            || !added) {
            const QByteArray why = ("the operator could not be added: " + refusal).toUtf8();
            QTest::qFail(why.constData(), __FILE__, __LINE__);
            return false;
        }
        auto communicator = std::make_unique<JsonBackendCommunicator>();
        if (!m_server->connectAs(*communicator, login, *user.password))
            return false;
        m_guards[login] = {std::move(communicator), 0};
        return true;
    }

    std::optional<Model::DeviceMode::Mode> lampMode() const
    {
        const auto modes = m_comm->cache().deviceModes();
        const auto mode = modes.constFind(m_lamp);
        if (mode == modes.cend())
            return std::nullopt;
        return mode->mode;
    }

    // Switches the toggle button on (1) or off (0); false when the server does not say so.
    bool setToggle(int state)
    {
        m_comm->changeButtonStates({Model::ButtonState(m_toggle, state)});
        return QTest::qWaitFor(
                [&] {
                    const auto states = m_comm->cache().buttonStates();
                    const auto found = states.constFind(m_toggle);
                    return found != states.cend() && found->state == state;
                },
                LiveServer::WaitMs);
    }

    // From now on `journalAdded` gives what the journal gets; false (with the test failed)
    // when the journal does not answer. The journal is read by whole days, so only what
    // comes after the mark counts.
    bool markJournal()
    {
        m_from = QDateTime::currentDateTimeUtc().addSecs(-1);
        const std::optional<QStringList> lines = journalSince(m_from);
        m_earlier = lines ? lines->size() : 0;
        for (auto &[login, guard] : m_guards) {
            const std::optional<QStringList> read = journalSince(m_from, *guard.comm);
            if (!read)
                return false;
            guard.earlier = read->size();
        }
        return lines.has_value();
    }

    // The entries written since the mark, one "user: text" line each.
    QString journalAdded()
    {
        const std::optional<QStringList> lines = journalSince(m_from);
        return lines ? lines->mid(m_earlier).join(QLatin1Char('\n')) : QString();
    }
    // The same as the operator of that login reads them.
    QString journalAddedAs(const QString &login)
    {
        const auto found = m_guards.find(login);
        if (found == m_guards.end()) {
            QTest::qFail(qPrintable(QStringLiteral("no operator ") + login), __FILE__, __LINE__);
            return {};
        }
        const std::optional<QStringList> lines = journalSince(m_from, *found->second.comm);
        return lines ? lines->mid(found->second.earlier).join(QLatin1Char('\n')) : QString();
    }

private:
    std::optional<QStringList> journalSince(const QDateTime &from)
    {
        return journalSince(from, *m_comm);
    }
    std::optional<QStringList> journalSince(const QDateTime &from, JsonBackendCommunicator &reader)
    {
        const QUuid request = QUuid::createUuid();
        QStringList lines;
        bool answered = false;
        const QMetaObject::Connection connection = QObject::connect(
                &reader, &AbstractBackendCommunicator::logReceived, &reader,
                [&](const std::vector<Model::LogEntry> &log, const QUuid &requestId) {
                    if (requestId != request)
                        return;
                    for (const Model::LogEntry &entry : log)
                        lines << entry.username + QStringLiteral(": ") + entry.action;
                    answered = true;
                });
        reader.getLog(from, QDateTime::currentDateTimeUtc().addSecs(60), request);
        const bool received = QTest::qWaitFor([&] { return answered; }, LiveServer::WaitMs);
        QObject::disconnect(connection);
        if (!received) {
            QTest::qFail("the journal was not answered", __FILE__, __LINE__);
            return std::nullopt;
        }
        return lines;
    }

    std::unique_ptr<LiveServer> m_server;
    std::unique_ptr<JsonBackendCommunicator> m_comm;
    QUuid m_zone;
    QUuid m_otherZone;
    QUuid m_lamp;
    QUuid m_toggle;
    QDateTime m_from;
    qsizetype m_earlier = 0;
    struct Guard
    {
        std::unique_ptr<JsonBackendCommunicator> comm;
        qsizetype earlier = 0;
    };
    std::map<QString, Guard> m_guards;
};
