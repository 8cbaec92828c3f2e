/*
 * Turns the client's operations into JSON or key-value requests, and the server's replies and
 * published messages into signals and callbacks. An operation builds its request, sends it through
 * sendRequest or sendKeyValue, and attaches to the returned handler what is to happen on a JSON
 * body, a key-value body or a discard. Login comes first: only a reply without errors from a
 * compatible server connects the subscriber and sets Connected. Published messages are led by
 * topic through a table filled in the constructor. Errors in JSON replies meet in
 * checkReplyErrors, which also decides on logging in again or disconnecting.
 */
#include "communicator/jsonbackendcommunicator.h"

#include "communicator/communicatorlogging.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapifault.h"
#include "conversion/jsonapifunctioncall.h"
#include "conversion/jsonapiimageitem.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapilogentry.h"
#include "conversion/jsonapimodbusmapping.h"
#include "conversion/jsonapinodedescription.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/jsonapiradiostatus.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/jsonapisettings.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapistatistics.h"
#include "conversion/jsonapistatisticsinfo.h"
#include "conversion/jsonapitimeinfo.h"
#include "conversion/jsonapiuserinfo.h"
#include "conversion/jsonapivalues.h"
#include "conversion/jsonapiview3dbundle.h"
#include "conversion/jsonapizone.h"
#include "model/compressedbody.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Meshes from servers before this version travel uncompressed.
const QVersionNumber &compressedMeshVersion()
{
    static const QVersionNumber version(5, 1, 1);
    return version;
}

// The text by which a request names a picture, mesh or texture: lower-case hex, two digits for
// each byte, so the bytes 0F A0 become `0fa0`.
QString hexId(const QByteArray &hash)
{
    return QString::fromLatin1(hash.toHex());
}

// Reads a JSON reply; `parsed` tells whether the body was a JSON document at all.
JsonAPI::Response readResponse(const QByteArray &body, bool *parsed = nullptr)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (parsed)
        *parsed = error.error == QJsonParseError::NoError;
    // A body that does not parse leaves a null document, and the response is then built from an
    // invalid variant. A caller that must tell this from a reply without data passes `parsed` or
    // uses readFailure.
    JsonAPI::Response response = JsonAPI::Response::fromVariant(document.toVariant());
    // The reader gives an error reply one empty entity; the callbacks read a reply with
    // errors as one without data, so none decodes a record out of nothing.
    if (!response.errors.empty() && !response.dataBesideErrors)
        response.data.clear();
    return response;
}

// Converts the entities one by one, in their order; a reply without data gives an empty vector. A
// refusal whose data readResponse has cleared looks the same here, so a caller to whom an empty
// list has a meaning of its own has to look at the errors first, as getUserList does.
template<typename T>
std::vector<T> decodeAll(const JsonAPI::Response &response, T (*reader)(const JsonAPI::Entity &))
{
    std::vector<T> records;
    records.reserve(response.data.size());
    for (const JsonAPI::Entity &entity : response.data)
        records.push_back(reader(entity));
    return records;
}

// Why a read's reply brings nothing to show, empty when it is a document of the API that
// the server did not refuse; `response` then holds it. A body that is no JSON, or JSON that
// carries neither data nor errors, is no document of the API: no history read from it is
// empty. A refusal is told in the server's words: its detail, else its title, else its code.
QString readFailure(const QByteArray &body, const QString &unreadable, JsonAPI::Response &response)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return unreadable;
    response = JsonAPI::Response::fromVariant(document.toVariant());
    // Only the presence of the `data` key is asked, not its content: a document with an empty
    // `data` array is a valid answer with nothing in it, while an empty object is unreadable.
    if (response.errors.empty())
        return document.object().contains("data"_L1) ? QString() : unreadable;
    response.data.clear();
    const JsonAPI::Error &refusal = response.errors.front();
    // The first text that is not empty wins: with an empty detail and the title `Busy`, the
    // operator reads `Busy`, whatever the code says. Further errors of the same reply are not told
    // here; the central check passes them on.
    for (const QString *text : {&refusal.detail, &refusal.title, &refusal.code}) {
        if (!text->isEmpty())
            return *text;
    }
    return QCoreApplication::translate("JsonBackendCommunicator", "Сервер не назвал причину");
}

// Why a read that got no reply brings nothing: no reply in time, or none at all (never
// sent, or dropped with its connection).
QString discardFailure(BackendReplyHandler::DiscardReason reason, const QString &noReply,
                       const QString &aborted)
{
    return reason == BackendReplyHandler::Timeout ? noReply : aborted;
}

// A result with a reason and no figures. Success and failure of a statistics query share one
// signal, and the `failure` text is what tells them apart.
Model::Statistics failedStatistics(const QString &reason)
{
    Model::Statistics statistics;
    statistics.failure = reason;
    return statistics;
}

} // namespace

JsonBackendCommunicator::JsonBackendCommunicator(QObject *parent, bool ignoreCompat,
                                                 const Clock &clock)
    : AbstractBackendCommunicator(parent, clock)
{
    m_useCompression = true;
    if (ignoreCompat) {
        // The map holds thresholds for isCompatible: a key's value applies from that version up to
        // the next key. This single entry from 0.0.0 accepts 4.2.0 and 6.1.0 alike.
        m_serverCompatibility.insert(QVersionNumber(0, 0, 0), true);
    } else {
        // Three thresholds: versions from 0.0.0 up to 5.0.0 are refused, those from 5.0.0 on are
        // accepted. So 4.9.9 fails and 5.3.0 passes. The entry for the client's own version gives
        // the same answer as the range it lies in.
        m_serverCompatibility.insert(QVersionNumber(0, 0, 0), false);
        m_serverCompatibility.insert(QVersionNumber(5, 0, 0), true);
        m_serverCompatibility.insert(clientVersion(), true);
    }
    // The table has to be filled before the first published message arrives: handleTopicMessage
    // passes over a topic for which it finds no handler.
    fillTopicHandlers();
}

JsonBackendCommunicator::~JsonBackendCommunicator()
{
    // The decoding tasks emit through this communicator; the discard callbacks of the
    // pending requests emit and call the operations of this class.
    m_decodingPool.waitForDone();
    // Set before the disconnect, because the discard callbacks of `unheard` read it and then
    // report nothing from a communicator that is being destroyed. The callbacks of
    // addErrorsCallback do not look at it: they are still called, so their owners must be ready
    // for an answer at this late point.
    m_ending = true;
    disconnectFromServer();
}

// One value for several uses: sendRequest writes it into the requests, the constructor enters it
// as an accepted version, and the message about an incompatible server shows it to the operator.
const QVersionNumber &JsonBackendCommunicator::clientVersion()
{
    static const QVersionNumber version = QVersionNumber::fromString(u"5.8.0"_s);
    return version;
}

quint16 JsonBackendCommunicator::requestPort() const
{
    return 23140;
}

quint16 JsonBackendCommunicator::subscriberPort() const
{
    return 23141;
}

// ---------------------------------------------------------------------------------------
// Sending

std::shared_ptr<BackendReplyHandler>
JsonBackendCommunicator::sendRequest(const JsonAPI::Request &request, int timeoutMs,
                                     Session session)
{
    // The resource alone: bodies may carry credentials.
    qCDebug(zmqAComm).noquote() << "Request" << request.resource;
    warnOfAnUnlistedChange(request.method, request.resource, false);
    // The caller's request stays as it was. The copy gets the client's version, so the operations
    // that build requests need not think of it.
    JsonAPI::Request document = request;
    document.clientVersion = clientVersion();
    const QByteArray json
            = QJsonDocument::fromVariant(document.toVariant()).toJson(QJsonDocument::Indented);
    MessageHeader header(MessageHeader::Json, request.resource.toUtf8());
    // The header's flag and the form of the body come from the same member and have to agree,
    // since the header is what announces a compressed body. Level -1 is zlib's default
    // compression.
    header.setCompressed(m_useCompression);
    return sendMessage(header, m_useCompression ? qCompress(json, -1) : json, timeoutMs, session);
}

// Only writes to the log; the message is sent all the same. A request that is neither a known read
// nor a known change is named with the number of its method, or as an upload when it is a
// key-value message.
void JsonBackendCommunicator::warnOfAnUnlistedChange(JsonAPI::Request::Method method,
                                                     const QString &resource, bool keyValue)
{
    // The tests of the answers walk the list: a change it does not know is answered untested.
    if (!isReadingRequest(method, resource, keyValue) && !isChangeRequest(method, resource, keyValue))
        qCWarning(zmqAComm).noquote() << "A change on no list of change operations:"
                                      << (keyValue ? u"upload"_s : u"method %1"_s.arg(int(method)))
                                      << resource;
}

std::shared_ptr<BackendReplyHandler>
JsonBackendCommunicator::sendKeyValue(const KeyValueMessage &message, int timeoutMs,
                                      Session session)
{
    // The message's `topic` pair is also the topic of the header; a message without one goes out
    // with an empty topic. For the check of the change lists an upload counts as a Post. The body
    // is handed on as it is, without the compression that sendRequest applies.
    const KeyValueMessage::Pair *topic = message.find("topic");
    warnOfAnUnlistedChange(JsonAPI::Request::Post,
                           topic ? QString::fromUtf8(topic->second) : QString(), true);
    MessageHeader header(MessageHeader::KeyValue, topic ? topic->second : QByteArray());
    return sendMessage(header, message.toByteArray(), timeoutMs, session);
}

// Packs the whole batch into a single request with the default time limit. The one handler
// returned stands for all its records, so callbacks hear of the batch and not of single records.
template<typename T>
std::shared_ptr<BackendReplyHandler>
JsonBackendCommunicator::sendRecords(JsonAPI::Request::Method method, const QString &resource,
                                     const std::vector<T> &records, QVariant (*writer)(const T &),
                                     Session session)
{
    return sendRequest(JsonAPI::Request(method, resource, records, writer), DefaultTimeoutMs,
                       session);
}

// As sendRecords, for records whose writer also takes the server's version. The version is the one
// known at the moment of sending, which the login reply sets first and published messages set
// again.
template<typename T>
std::shared_ptr<BackendReplyHandler> JsonBackendCommunicator::sendVersionedRecords(
        JsonAPI::Request::Method method, const QString &resource, const std::vector<T> &records,
        QVariant (*writer)(const T &, const QVersionNumber &), Session session)
{
    return sendRequest(JsonAPI::Request(method, resource, records, writer, serverVersion()),
                       DefaultTimeoutMs, session);
}

// Takes any callback type that can be tested for being empty: the operations pass an
// ErrorsCallback or, where success and failure have a callback each, the one for the failure.
template<typename Callback>
AbstractBackendCommunicator::Session JsonBackendCommunicator::sessionFor(const Callback &answer)
{
    // A change whose caller waits for its answer waits for a session: sent while the client
    // logs in, it would wait behind a login that may never be answered, where its form is to
    // hear at once that it went nowhere. Callers take it before a call that also moves the
    // answer away: the order in which a call's arguments are evaluated is the compiler's (GCC
    // moved the answer first, and the change waited behind the login).
    return answer ? ConnectedSession : AnySession;
}

// Hands on the uids that the reply names as added, changed or deleted. A refusal without data
// still calls back, with an empty list. A request that gets no reply does not call back at all,
// which is why the operations pair this with `unheard` or addErrorsCallback on the same handler.
void JsonBackendCommunicator::addUidCallback(BackendReplyHandler &handler, UidListCallback callback)
{
    handler.addJsonCallback([callback = std::move(callback)](const QByteArray &body) {
        const std::vector<QUuid> uids = changedUids(readResponse(body));
        if (callback)
            callback(uids);
    });
}

// Calls back only for a JSON reply without errors. A refusal, a time-out or a lost connection
// leaves the callback uncalled, so a caller that has to end a waiting state needs another callback
// for those.
void JsonBackendCommunicator::addCompletionOnSuccess(BackendReplyHandler &handler,
                                                     CompletionCallback callback)
{
    handler.addJsonCallback([callback = std::move(callback)](const QByteArray &body) {
        if (callback && readResponse(body).errors.empty())
            callback();
    });
}

// Serves changes whose caller asked for no answer: silence from the server is then shown to the
// operator as a client error. The same handler is returned, so the call can be wrapped around the
// sending and inside the call that adds the callback for success.
BackendReplyHandler &JsonBackendCommunicator::unheard(BackendReplyHandler &handler)
{
    // An empty id marks a request that never went out. This is tested before the discard reason,
    // because the two cases tell the operator different things: an unsent change has certainly not
    // been made, while one that was sent and not answered may have been.
    const bool sent = !handler.id().isEmpty();
    // Released otherwise (the operator ended the connection or chose another one, or the
    // client ends), it is no surprise to anyone.
    handler.addDiscardCallback([this, sent](BackendReplyHandler::DiscardReason reason) {
        if (m_ending)
            return;
        if (!sent)
            emitClientError(QString::fromLatin1(NotSentCode),
                            tr("Изменение не отправлено: связи с сервером нет"));
        else if (reason == BackendReplyHandler::ConnectionLost)
            emitClientError(u"connection_lost"_s,
                            tr("Связь с сервером потеряна до ответа на изменение: выполнено ли оно, неизвестно"));
        else if (reason == BackendReplyHandler::Timeout)
            emitClientError(u"no_reply"_s,
                            tr("Сервер не ответил на изменение: выполнено ли оно, неизвестно"));
    });
    return handler;
}

void JsonBackendCommunicator::addErrorsCallback(BackendReplyHandler &handler,
                                                ErrorsCallback callback)
{
    if (!callback) {
        unheard(handler);
        return;
    }
    // An empty list is the sign of success. The callback is called for a reply with errors and for
    // one without, so the receiver has to test the list before it drops its edits. The callback is
    // copied here because the discard callback below needs it too.
    handler.addJsonCallback([callback](const QByteArray &body) {
        std::vector<Model::Result::Error> errors;
        for (const JsonAPI::Error &error : readResponse(body).errors)
            errors.push_back({error.code, error.title, error.detail});
        callback(errors);
    });
    // Every change is answered, whatever became of it: the form that sent it keeps its edits
    // until the answer says kept. A request never sent has no id; it is answered at once (on
    // the loop's next turn) as not sent. One sent and released unanswered otherwise (the
    // operator ended the connection or chose another one, or the client ends) may or may not
    // have been done: no reply, as after its time-out.
    const bool sent = !handler.id().isEmpty();
    handler.addDiscardCallback([callback, sent](BackendReplyHandler::DiscardReason reason) {
        if (!sent)
            callback({{QString::fromLatin1(NotSentCode), tr("Связи с сервером нет: изменения не отправлены"), QString()}});
        else if (reason == BackendReplyHandler::ConnectionLost)
            callback({{u"connection_lost"_s, tr("Связь с сервером потеряна"), QString()}});
        else
            callback({{u"no_reply"_s, tr("Сервер не ответил"), QString()}});
    });
}

// Splits the answer in two: `callback` for a reply without errors, `refused` for everything that
// addErrorsCallback reports as an error, which includes a request never sent, a lost connection
// and no reply. Without `refused`, silence is left to `unheard` and a refusal to the central
// check.
void JsonBackendCommunicator::addCompletion(BackendReplyHandler &handler,
                                            CompletionCallback callback,
                                            CompletionCallback refused)
{
    if (!refused) {
        addCompletionOnSuccess(unheard(handler), std::move(callback));
        return;
    }
    addErrorsCallback(handler,
                      [callback = std::move(callback), refused = std::move(refused)](
                              const std::vector<Model::Result::Error> &errors) {
                          if (!errors.empty())
                              refused();
                          else if (callback)
                              callback();
                      });
}

// ---------------------------------------------------------------------------------------
// Errors, login and compatibility

void JsonBackendCommunicator::readOnPool(BackendReplyHandler &handler, PoolRead read)
{
    // The function given as `read` runs on a pool thread. It may emit signals, which Qt's
    // automatic connections queue to receivers in other threads, but it must not change the
    // communicator's own state. It returns the response so that its errors can be checked
    // afterwards.
    handler.setReadOffThread();
    // The task runs on this communicator's pool, which its destructor waits for.
    handler.addJsonCallback([this, read = std::move(read)](const QByteArray &body) {
        // The function and the body are captured by copy: the task may run after this callback has
        // returned, when the reference to the body no longer holds.
        m_decodingPool.start([this, read, body] {
            const JsonAPI::Response response = read(body);
            // The central check, once read: the errors are all it looks at.
            JsonAPI::Response checked;
            // Copying the errors alone spares a second copy of what may be a very long list of
            // entities. The check itself is queued to the communicator's thread, because it
            // changes m_refusedSessions. Qt drops a queued call whose receiver is destroyed before
            // it runs, so one that is still waiting at the end does no harm.
            checked.errors = response.errors;
            QMetaObject::invokeMethod(
                    this, [this, checked] { checkReplyErrors(checked); }, Qt::QueuedConnection);
        });
    });
}

// Only JSON bodies are searched for errors. A key-value reply that lacks its fields is reported by
// the callback that reads it, for example as `image_load_failed`.
void JsonBackendCommunicator::handleErrorReply(const ParsedMessage &message)
{
    if (message.kind == ParsedMessage::Json)
        checkReplyErrors(readResponse(message.body));
}

// Shared by ordinary replies, by those read on the pool and by publications with errors. It keeps
// m_refusedSessions, the count of replies with `auth_needed` since the session last served, and
// passes the errors on in a single signal: a reply with three errors gives one emission with three
// entries.
void JsonBackendCommunicator::checkReplyErrors(const JsonAPI::Response &response)
{
    if (response.errors.empty()) {
        // The login's own reply says nothing of whether the session then serves.
        const bool loginReply = !response.data.empty() && response.data.front().type == u"auth";
        if (!loginReply)
            m_refusedSessions = 0;
        return;
    }
    std::vector<Model::Result::Error> errors;
    errors.reserve(response.errors.size());
    bool authNeeded = false;
    bool authError = false;
    for (const JsonAPI::Error &error : response.errors) {
        // Flags and not counters: a reply that holds `auth_needed` twice still plans one reconnect
        // and raises the count by one.
        authNeeded = authNeeded || error.code == u"auth_needed";
        authError = authError || error.code == u"auth_error";
        errors.push_back({error.code, error.title, error.detail});
    }
    // Both act once the message being handled is done: a new connection replaces the
    // socket that delivered it.
    // A server that takes each login and then refuses the session is logged into again
    // after the back-off, not at the speed of connecting.
    if (authNeeded) {
        // The count starts at zero: the first refusal in a row passes 0, the second 1, the third
        // 2, until a served reply sets it back. The number is taken here and carried by the queued
        // call, so a reply handled in between does not alter it.
        const int row = m_refusedSessions++;
        QMetaObject::invokeMethod(
                this, [this, row] { scheduleReconnectInRow(row); }, Qt::QueuedConnection);
    }
    if (authError)
        disconnectLater();
    emit errorsReceived(errors);
}

bool JsonBackendCommunicator::isCompatible(const QVersionNumber &version) const
{
    if (m_serverCompatibility.isEmpty())
        return true;
    const auto key = m_serverCompatibility.lowerBound(version);
    // Above the last key: a server newer than the client, such as 6.0.0 for client 5.8.0, is
    // accepted whatever the value of that key.
    if (key == m_serverCompatibility.cend())
        return true;
    if (key.key() == version)
        return key.value();
    // Below the first key there is no threshold to apply, and stepping back from the beginning
    // would be undefined. A null version ends here, since QVersionNumber sorts it before 0.0.0.
    if (key == m_serverCompatibility.cbegin())
        return false;
    return std::prev(key).value();
}

// Leads a login to one of its ends: refused, incompatible, without data, connected, or without a
// subscriber. Only the path that gets through to the subscriber sets Connected; each earlier
// return leaves the status alone. The disconnects are queued, because the reply is still being
// handled while this runs.
void JsonBackendCommunicator::onAuthReply(const QByteArray &body)
{
    const JsonAPI::Response response = readResponse(body);
    if (!response.errors.empty()) {
        disconnectLater();
        // Only `auth_error` says that the login itself was rejected, and only then is loginRefused
        // emitted with the login that was tried. After any other error the connection ends as
        // well, but without that signal.
        const bool refused = std::any_of(response.errors.cbegin(), response.errors.cend(),
                                         [](const JsonAPI::Error &error) {
                                             return error.code == u"auth_error";
                                         });
        if (refused)
            emit loginRefused(getCurrentLogin());
        return;
    }
    const QVersionNumber &version = response.serverVersion;
    if (!isCompatible(version)) {
        // The server's version is named only if its first number is above zero: 4.2.0 gives the
        // text with both versions, while 0.0.0 or a reply without a version gives the text that
        // names the client's alone.
        const QString detail = version.segmentCount() > 0 && version.segmentAt(0) > 0
                ? tr("Внимание! Версия клиента (%1) новее, чем версия сервера (%2). Для "
                     "продолжения работы, воспользуйтесь более старой версией программы или "
                     "обновите прошивку сервера.")
                          .arg(clientVersion().toString(), version.toString())
                : tr("Внимание! Версия клиента (%1) новее, чем версия сервера. Для продолжения "
                     "работы, воспользуйтесь более старой версией программы или обновите "
                     "прошивку сервера.")
                          .arg(clientVersion().toString());
        emit errorsReceived({{u"incompatible_server_version"_s,
                              tr("Несовместимая версия сервера"), detail}});
        QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::disconnectFromServer,
                                  Qt::QueuedConnection);
        return;
    }
    if (response.data.empty())
        return;
    // The group and the version are set before the status becomes Connected, so whoever reacts to
    // that status finds both in place. An empty reply has returned above, which is what allows
    // front() here.
    setUserGroup(response.data.front().attribute<QString>(u"group"_s));
    // Known from the login on, not only from the first publication: a client that is
    // Connected never shows the server as version 0.0.0.
    setServerVersion(version);
    // The subscriber is part of being connected. If it cannot be set up, the whole connection
    // ends, so the client is never shown as Connected with requests working but no published
    // updates arriving.
    if (connectSubscriber()) {
        getSystemTime();
        ping();
        setStatus(Connected);
        return;
    }
    QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::disconnectFromServer,
                              Qt::QueuedConnection);
    emit errorOccured(tr("Некорректный адрес сервера"));
}

// Collects the ids from entities of the type `response` and passes over others. The order is
// added, changed, deleted within each entity: A added, B and C changed gives A, B, C. The list
// does not say what became of a record. An id that is no uid comes out as a null QUuid.
std::vector<QUuid> JsonBackendCommunicator::changedUids(const JsonAPI::Response &response)
{
    std::vector<QUuid> uids;
    for (const JsonAPI::Entity &entity : response.data) {
        if (entity.type != u"response")
            continue;
        for (const QString &name : {u"added"_s, u"changed"_s, u"deleted"_s}) {
            for (const JsonAPI::ResourceIdentifier &identifier : entity.relationship(name))
                uids.push_back(QUuid::fromString(identifier.id));
        }
    }
    return uids;
}

// Ends the connection on a later turn of the event loop, unless a new login has begun by then. A
// reply to login 3 queues the call with serial 3; if auth() runs first and raises the serial to 4,
// the call does nothing, and the old login's failure does not cut off the new one.
void JsonBackendCommunicator::disconnectLater()
{
    QMetaObject::invokeMethod(
            this,
            [this, serial = m_loginSerial] {
                if (serial == m_loginSerial)
                    disconnectFromServer();
            },
            Qt::QueuedConnection);
}

void JsonBackendCommunicator::auth(const QString &login, const QString &password)
{
    // Raised before anything is sent, so that a disconnect still queued for the previous login is
    // void by the time this one is under way.
    ++m_loginSerial;
    JsonAPI::Entity credentials(u"auth"_s, u"1"_s);
    credentials.setAttribute(u"login"_s, login);
    credentials.setAttribute(u"password"_s, password);
    // The same locale name ends the localized topics in subscriptionTopics. Both read the
    // application's default QLocale at the time of the call, so a change of the default between
    // them would make them differ.
    credentials.setAttribute(u"locale"_s, QLocale().name());
    const auto handler
            = sendRequest(JsonAPI::Request::makePost(u"auth"_s, QString(), credentials),
                          DefaultTimeoutMs);
    handler->addJsonCallback([this](const QByteArray &body) { onAuthReply(body); });
}

// ---------------------------------------------------------------------------------------
// Published updates

QStringList JsonBackendCommunicator::subscriptionTopics() const
{
    // Topics with localized texts carry the locale after a slash, such as `blueprints/ru_RU`;
    // handleTopicMessage cuts it off again. A topic added to this list also needs a handler in
    // fillTopicHandlers, under the part before the slash, or its messages are dropped.
    const QString locale = QLocale().name();
    return {u"device_states"_s,
            u"device_types/%1"_s.arg(locale),
            u"action_nodes/%1"_s.arg(locale),
            u"button_states"_s,
            u"device_modes"_s,
            u"users"_s,
            u"settings"_s,
            u"shop_parts"_s,
            u"zones"_s,
            u"buttons"_s,
            u"indicators"_s,
            u"devices"_s,
            u"blueprints/%1"_s.arg(locale),
            u"schedules"_s,
            u"image_items"_s,
            u"indicator_states"_s,
            u"view_3d_bundle"_s,
            u"power_on_statistics"_s,
            u"view_3d_camera_points"_s,
            u"faults"_s,
            u"fault_codes/%1"_s.arg(locale),
            u"router_device_types/%1"_s.arg(locale),
            u"router_devices"_s,
            u"router_device_states"_s,
            u"active_actions"_s,
            u"zone_states"_s};
}

// Registers a topic whose message is a plain list. The entities become records, and the whole list
// goes out in one signal, also when it is empty. The handler holds only function pointers and gets
// the communicator as an argument at each call.
template<typename T>
void JsonBackendCommunicator::addListTopic(
        const QByteArray &key, T (*reader)(const JsonAPI::Entity &),
        void (AbstractBackendCommunicator::*signal)(const std::vector<T> &))
{
    m_topicHandlers.insert(key, [reader, signal](JsonBackendCommunicator *communicator,
                                                 const JsonAPI::Response &response) {
        emit(communicator->*signal)(decodeAll(response, reader));
    });
}

// Reading devices takes the server's version and a reader that keeps state from one message to the
// next, so a plain function will not do. The shared pointer keeps the reader alive within its
// handler, and copies of the handler share it. Each call makes a new reader, which keeps the state
// of `devices` and `router_devices` apart.
void JsonBackendCommunicator::addDeviceTopic(
        const QByteArray &key,
        void (AbstractBackendCommunicator::*signal)(const std::vector<Model::DeviceDescriptor> &))
{
    // One reader per topic, which keeps the urls of the topic's last list for the next.
    auto reader = std::make_shared<JsonAPI::DeviceDescriptor::ListReader>();
    m_topicHandlers.insert(key, [signal, reader](JsonBackendCommunicator *communicator,
                                                 const JsonAPI::Response &response) {
        const auto devices = reader->read(response.data, communicator->serverVersion());
        emit(communicator->*signal)(*devices);
    });
}

// The keys are topics without their locale. Lists go through addListTopic or addDeviceTopic; a
// topic that packs its content into one entity has a handler of its own, which tests the amount of
// data first, because front() and back() of an empty vector are undefined.
void JsonBackendCommunicator::fillTopicHandlers()
{
    using Self = AbstractBackendCommunicator;
    addListTopic("device_states"_ba, JsonAPI::DeviceState::fromVariant,
                 &Self::devicesStatesReceived);
    addListTopic("device_types"_ba, JsonAPI::DeviceTypeInfo::fromVariant,
                 &Self::devicesTypesReceived);
    addListTopic("blueprints"_ba, JsonAPI::ActionBlueprint::fromVariant, &Self::blueprintsReceived);
    addListTopic("action_nodes"_ba, JsonAPI::NodeDescription::fromVariant,
                 &Self::actionNodesReceived);
    addListTopic("button_states"_ba, JsonAPI::ButtonState::fromVariant,
                 &Self::buttonStateListReceived);
    addListTopic("device_modes"_ba, JsonAPI::DeviceMode::fromVariant, &Self::devicesModesReceived);
    addListTopic("users"_ba, JsonAPI::UserInfo::fromVariant, &Self::backendUserListReceived);
    // The settings are one record and not a list: if a message brings several entities, the last
    // one counts. A message without any emits nothing, so receivers are not given settings made of
    // defaults.
    m_topicHandlers.insert("settings"_ba, [](JsonBackendCommunicator *communicator,
                                              const JsonAPI::Response &response) {
        if (!response.data.empty())
            emit communicator->settingsReceived(JsonAPI::Settings::fromVariant(response.data.back()));
    });
    addListTopic("shop_parts"_ba, JsonAPI::ShopPart::fromVariant, &Self::shopPartsReceived);
    addListTopic("zones"_ba, JsonAPI::Zone::fromVariant, &Self::zonesReceived);
    addListTopic("buttons"_ba, JsonAPI::Button::fromVariant, &Self::buttonsReceived);
    addListTopic("indicators"_ba, JsonAPI::Indicator::fromVariant, &Self::indicatorsReceived);
    addDeviceTopic("devices"_ba, &Self::devicesReceived);
    addListTopic("schedules"_ba, JsonAPI::ScheduleDay::fromVariant, &Self::schedulesReceived);
    addListTopic("image_items"_ba, JsonAPI::ImageItem::fromVariant, &Self::imageItemsReceived);
    addListTopic("indicator_states"_ba, JsonAPI::IndicatorState::fromVariant,
                 &Self::indicatorStatesReceived);
    // Exactly one bundle is taken; a message with none or with two is passed over without a
    // signal.
    m_topicHandlers.insert("view_3d_bundle"_ba, [](JsonBackendCommunicator *communicator,
                                                    const JsonAPI::Response &response) {
        if (response.data.size() == 1)
            emit communicator->view3DBundleReceived(
                    JsonAPI::View3DBundle::fromVariant(response.data.front()));
    });
    addListTopic("power_on_statistics"_ba, JsonAPI::DevicePowerOnInfo::fromVariant,
                 &Self::powerOnStatisticsReceived);
    addListTopic("view_3d_camera_points"_ba, JsonAPI::View3DCameraPoint::fromVariant,
                 &Self::view3DCameraPointsReceived);
    // The faults are all packed into the first entity, from which faultsFromVariant unpacks them.
    // A message without an entity gives no signal, which is not the same as a set without faults.
    m_topicHandlers.insert("faults"_ba, [](JsonBackendCommunicator *communicator,
                                           const JsonAPI::Response &response) {
        if (!response.data.empty())
            emit communicator->faultsReceived(
                    JsonAPI::Fault::faultsFromVariant(response.data.front()));
    });
    m_topicHandlers.insert("fault_codes"_ba, [](JsonBackendCommunicator *communicator,
                                                const JsonAPI::Response &response) {
        if (!response.data.empty())
            emit communicator->faultCodesReceived(
                    JsonAPI::Fault::codesFromVariant(response.data.front()));
    });
    addDeviceTopic("router_devices"_ba, &Self::routerDevicesReceived);
    addListTopic("router_device_types"_ba, JsonAPI::DeviceTypeInfo::fromVariant,
                 &Self::routerDevicesTypesReceived);
    addListTopic("router_device_states"_ba, JsonAPI::DeviceState::fromVariant,
                 &Self::routerDevicesStatesReceived);
    addListTopic("active_actions"_ba, JsonAPI::ActiveAction::fromVariant,
                 &Self::activeActionsReceived);
    addListTopic("zone_states"_ba, JsonAPI::ZoneState::fromVariant, &Self::zoneStatesReceived);
}

void JsonBackendCommunicator::onSubscriptionMessage(const QByteArrayList &frames)
{
    if (frames.isEmpty())
        return;
    const QByteArray topic = frames.first();
    qCDebug(zmqAComm) << "Sub message received " << topic;
    const std::optional<ParsedMessage> parsed = parseMessage(frames);
    // A message that does not parse or is not JSON is dropped without an error to the operator: it
    // answers no request, so no callback is waiting for it.
    if (!parsed || parsed->kind != ParsedMessage::Json)
        return;
    const JsonAPI::Response response = readResponse(parsed->body);
    // Set before the message is handed on, because the handlers of the device topics read their
    // records by serverVersion().
    setServerVersion(response.serverVersion);
    handleTopicMessage(topic, response);
}

// Errors go to the central check instead of the topic's handler, so a failed publication is not
// passed on as an empty list. A topic without a handler is passed over.
void JsonBackendCommunicator::handleTopicMessage(const QByteArray &topic,
                                                 const JsonAPI::Response &response)
{
    if (!response.errors.empty()) {
        checkReplyErrors(response);
        return;
    }
    // `device_types/ru_RU` has its slash at index 12, so the first 12 characters, `device_types`,
    // are the key. `zones` has no slash and is its own key.
    const qsizetype slash = topic.indexOf('/');
    const QByteArray key = slash < 0 ? topic : topic.left(slash);
    const auto handler = m_topicHandlers.constFind(key);
    if (handler != m_topicHandlers.cend())
        (*handler)(this, response);
}

// ---------------------------------------------------------------------------------------
// Record changes

void JsonBackendCommunicator::addZones(const std::vector<Model::Zone> &zones,
                                       UidListCallback callback)
{
    // Additions and changes both go to `zones` as a Post. What differs is the answer: here the
    // caller gets uids, in changeZones the errors. With `unheard` inside, an addition that gets no
    // reply is still reported to the operator, although the caller hears nothing.
    addUidCallback(unheard(*sendRecords(JsonAPI::Request::Post, u"zones"_s, zones,
                                        &JsonAPI::Zone::toVariant)),
                   std::move(callback));
}

// An empty `callback` is allowed: sessionFor then asks for no connected session, and
// addErrorsCallback falls back on `unheard`. The other changes that take an ErrorsCallback follow
// the same pattern.
void JsonBackendCommunicator::changeZones(const std::vector<Model::Zone> &zones,
                                          ErrorsCallback callback)
{
    // An editor stays open with its edits until the answer: every request is answered.
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"zones"_s, zones,
                                   &JsonAPI::Zone::toVariant, session),
                      std::move(callback));
}

// A removal sends the records through the same writer as a change and not a bare list of uids. The
// caller is told nothing: a refusal reaches the operator through the central check, and silence
// through `unheard`.
void JsonBackendCommunicator::removeZones(const std::vector<Model::Zone> &zones)
{
    unheard(*sendRecords(JsonAPI::Request::Delete, u"zones"_s, zones, &JsonAPI::Zone::toVariant));
}

// Days are written to the resource `schedule_days`, while the published list comes under the topic
// `schedules`. The two names are not interchangeable.
void JsonBackendCommunicator::addDays(const std::vector<Model::ScheduleDay> &days,
                                      UidListCallback callback)
{
    addUidCallback(unheard(*sendRecords(JsonAPI::Request::Post, u"schedule_days"_s, days,
                                        &JsonAPI::ScheduleDay::toVariant)),
                   std::move(callback));
}

void JsonBackendCommunicator::changeDays(const std::vector<Model::ScheduleDay> &days,
                                         ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"schedule_days"_s, days,
                                   &JsonAPI::ScheduleDay::toVariant, session),
                      std::move(callback));
}

// The callback comes only with a reply that confirms the removal. After a time-out the outcome is
// unknown: the callback stays uncalled, and `unheard` tells the operator so.
void JsonBackendCommunicator::removeDays(const std::vector<Model::ScheduleDay> &days,
                                         CompletionCallback callback)
{
    addCompletionOnSuccess(unheard(*sendRecords(JsonAPI::Request::Delete, u"schedule_days"_s, days,
                                                &JsonAPI::ScheduleDay::toVariant)),
                           std::move(callback));
}

void JsonBackendCommunicator::addButtons(const std::vector<Model::Button> &buttons,
                                         UidListCallback callback)
{
    addUidCallback(unheard(*sendRecords(JsonAPI::Request::Post, u"buttons"_s, buttons,
                                        &JsonAPI::Button::toVariant)),
                   std::move(callback));
}

void JsonBackendCommunicator::changeButtons(const std::vector<Model::Button> &buttons,
                                            ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"buttons"_s, buttons,
                                   &JsonAPI::Button::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeButtons(const std::vector<Model::Button> &buttons)
{
    unheard(*sendRecords(JsonAPI::Request::Delete, u"buttons"_s, buttons, &JsonAPI::Button::toVariant));
}

// States have a resource and a writer of their own, apart from the button records that
// changeButtons sends. The caller has no callback to wait on, so a state that was not sent or not
// answered is reported only through `unheard`.
void JsonBackendCommunicator::changeButtonStates(const std::vector<Model::ButtonState> &states)
{
    unheard(*sendRecords(JsonAPI::Request::Post, u"button_states"_s, states,
                         &JsonAPI::ButtonState::toVariant));
}

void JsonBackendCommunicator::addShopParts(const std::vector<Model::ShopPart> &parts,
                                           UidListCallback callback)
{
    addUidCallback(unheard(*sendRecords(JsonAPI::Request::Post, u"shop_parts"_s, parts,
                                        &JsonAPI::ShopPart::toVariant)),
                   std::move(callback));
}

void JsonBackendCommunicator::changeShopParts(const std::vector<Model::ShopPart> &parts,
                                              ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"shop_parts"_s, parts,
                                   &JsonAPI::ShopPart::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeShopParts(const std::vector<Model::ShopPart> &parts)
{
    unheard(*sendRecords(JsonAPI::Request::Delete, u"shop_parts"_s, parts, &JsonAPI::ShopPart::toVariant));
}

// One reply serves two callbacks: `callback` gets the uids and `answer` the errors. No separate
// session variable is needed, because sessionFor(answer) belongs to a statement that is finished
// before `answer` is moved. With an empty `answer`, addErrorsCallback adds `unheard` by itself;
// adding it here as well would report each failure twice.
void JsonBackendCommunicator::addDevices(const std::vector<Model::DeviceDescriptor> &devices,
        UidListCallback callback, ErrorsCallback answer)
{
    const std::shared_ptr<BackendReplyHandler> handler = sendVersionedRecords(
            JsonAPI::Request::Post, u"devices"_s, devices, &JsonAPI::DeviceDescriptor::toVariant,
            sessionFor(answer));
    addUidCallback(*handler, std::move(callback));
    addErrorsCallback(*handler, std::move(answer));
}

// Devices need the versioned sending, because their writer takes the server's version as a second
// argument. Additions, changes and removals of devices all use it, so the three write a descriptor
// by the same rules.
void JsonBackendCommunicator::changeDevices(const std::vector<Model::DeviceDescriptor> &devices,
                                            ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendVersionedRecords(JsonAPI::Request::Post, u"devices"_s, devices,
                                            &JsonAPI::DeviceDescriptor::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeDevices(const std::vector<Model::DeviceDescriptor> &devices)
{
    unheard(*sendVersionedRecords(JsonAPI::Request::Delete, u"devices"_s, devices,
                                  &JsonAPI::DeviceDescriptor::toVariant));
}

// The calls go out in one request, and no result of theirs is read. An unanswered call may still
// have been carried out, so it is not sent again; the operator is told that the outcome is
// unknown.
void JsonBackendCommunicator::callDeviceFunction(const std::vector<Model::DeviceFunctionCall> &calls)
{
    unheard(*sendRecords(JsonAPI::Request::Post, u"device_function_call"_s, calls,
                         &JsonAPI::DeviceFunctionCall::toVariant));
}

// Router devices share the record type and the writer with addDevices but have a resource of their
// own, so the two lists stay separate on the server's side of the request. The uids and the errors
// are split as they are there.
void JsonBackendCommunicator::addRouterDevices(const std::vector<Model::DeviceDescriptor> &devices,
        UidListCallback callback, ErrorsCallback answer)
{
    const std::shared_ptr<BackendReplyHandler> handler = sendVersionedRecords(
            JsonAPI::Request::Post, u"router_devices"_s, devices, &JsonAPI::DeviceDescriptor::toVariant,
            sessionFor(answer));
    addUidCallback(*handler, std::move(callback));
    addErrorsCallback(*handler, std::move(answer));
}

void JsonBackendCommunicator::changeRouterDevices(
        const std::vector<Model::DeviceDescriptor> &devices, ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendVersionedRecords(JsonAPI::Request::Post, u"router_devices"_s, devices,
                                            &JsonAPI::DeviceDescriptor::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeRouterDevices(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    unheard(*sendVersionedRecords(JsonAPI::Request::Delete, u"router_devices"_s, devices,
                                  &JsonAPI::DeviceDescriptor::toVariant));
}

void JsonBackendCommunicator::callRouterDeviceFunction(
        const std::vector<Model::DeviceFunctionCall> &calls)
{
    unheard(*sendRecords(JsonAPI::Request::Post, u"router_device_function_call"_s, calls,
                         &JsonAPI::DeviceFunctionCall::toVariant));
}

// The groups are joined into one request and their bounds are lost: lists of 2 and 3 instances
// become 5 in the same order. An empty input still sends a request, with no records in it.
void JsonBackendCommunicator::runOneshotBlueprint(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &instances)
{
    std::vector<Model::ActionBlueprintInstance> all;
    for (const std::vector<Model::ActionBlueprintInstance> &list : instances)
        all.insert(all.end(), list.cbegin(), list.cend());
    unheard(*sendRecords(JsonAPI::Request::Post, u"oneshot_blueprint"_s, all,
                         &JsonAPI::ActionBlueprintInstance::toVariant));
}

// After a success both callbacks are called, `answer` with an empty list. After a refusal or
// without a reply only `answer` is, so a caller that passes `callback` alone does not hear of a
// failure; addErrorsCallback then leaves silence to `unheard`.
void JsonBackendCommunicator::addUsers(const std::vector<Model::UserInfo> &users,
                                       CompletionCallback callback, ErrorsCallback answer)
{
    const std::shared_ptr<BackendReplyHandler> handler = sendRecords(
            JsonAPI::Request::Post, u"users"_s, users, &JsonAPI::UserInfo::toVariantWithPassword,
            sessionFor(answer));
    addCompletionOnSuccess(*handler, std::move(callback));
    // The new account's form stays open with what was typed until the answer.
    addErrorsCallback(*handler, std::move(answer));
}

void JsonBackendCommunicator::removeUsers(const std::vector<Model::UserInfo> &users,
                                          CompletionCallback callback)
{
    addCompletionOnSuccess(unheard(*sendRecords(JsonAPI::Request::Delete, u"users"_s, users,
                                                &JsonAPI::UserInfo::toVariantWithPassword)),
                           std::move(callback));
}

void JsonBackendCommunicator::changeUsers(const std::vector<Model::UserInfo> &users,
                                          ErrorsCallback callback)
{
    // The account's form stays open with its edits until the answer: every request is
    // answered.
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"users"_s, users,
                                   &JsonAPI::UserInfo::toVariantWithPassword, session),
                      std::move(callback));
}

void JsonBackendCommunicator::changeUsersRoles(const std::vector<Model::UserInfo> &users,
                                               CompletionCallback callback)
{
    // The records go out whole, by the same request as new accounts, and not as the roles alone.
    // `callback` hears of success only.
    addUsers(users, std::move(callback));
}

// Goes as a key-value message, which takes the picture as raw bytes, where JSON would need it
// written as text. Uploads have a time limit of their own instead of the default one.
void JsonBackendCommunicator::addImageItem(const Model::ImageItem &item, UidListCallback callback)
{
    KeyValueMessage message("image_items");
    // The uid goes as its 16 raw bytes and not as the 38-character text in braces that getImage
    // uses.
    message.add("part_uid", item.partUid.toRfc4122());
    // An item without a picture still sends both fields, empty, so the message has the same set of
    // names in either case.
    message.add("image", item.image ? item.image->data : QByteArray());
    message.add("format", item.image ? item.image->format.toUtf8() : QByteArray());
    // Six significant digits, with a point whatever the locale: 1234.5678 goes as `1234.57` and
    // 0.5 as `0.5`.
    message.add("x", QByteArray::number(item.x, 'g', 6));
    message.add("y", QByteArray::number(item.y, 'g', 6));
    message.add("width", QByteArray::number(item.width, 'g', 6));
    message.add("height", QByteArray::number(item.height, 'g', 6));
    message.add("name", item.name.toUtf8());
    addUidCallback(unheard(*sendKeyValue(message, UploadTimeoutMs)), std::move(callback));
}

// Existing items are changed through ordinary JSON records with the default time limit, without
// the key-value upload that addImageItem makes.
void JsonBackendCommunicator::changeImageItems(const std::vector<Model::ImageItem> &items,
                                               ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"image_items"_s, items,
                                   &JsonAPI::ImageItem::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeImageItems(const std::vector<Model::ImageItem> &items,
                                               CompletionCallback callback)
{
    addCompletionOnSuccess(unheard(*sendRecords(JsonAPI::Request::Delete, u"image_items"_s, items,
                                                &JsonAPI::ImageItem::toVariant)),
                           std::move(callback));
}

void JsonBackendCommunicator::addIndicators(const std::vector<Model::Indicator> &indicators,
                                            UidListCallback callback)
{
    addUidCallback(unheard(*sendRecords(JsonAPI::Request::Post, u"indicators"_s, indicators,
                                        &JsonAPI::Indicator::toVariant)),
                   std::move(callback));
}

void JsonBackendCommunicator::changeIndicators(const std::vector<Model::Indicator> &indicators,
                                               ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"indicators"_s, indicators,
                                   &JsonAPI::Indicator::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeIndicators(const std::vector<Model::Indicator> &indicators)
{
    unheard(*sendRecords(JsonAPI::Request::Delete, u"indicators"_s, indicators,
                         &JsonAPI::Indicator::toVariant));
}

void JsonBackendCommunicator::addBlueprints(const std::vector<Model::ActionBlueprint> &blueprints,
                                            UidListCallback callback)
{
    addUidCallback(unheard(*sendVersionedRecords(JsonAPI::Request::Post, u"blueprints"_s, blueprints,
                                                 &JsonAPI::ActionBlueprint::toVariant)),
                   std::move(callback));
}

// Uses the same resource as addBlueprints with another writer, so blueprints and what they depend
// on go to the server in one request. The callback gets one joint list of uids, which does not say
// which of them belong to dependencies.
void JsonBackendCommunicator::addBlueprintsWithDependencies(
        const std::vector<Model::BlueprintWithDependencies> &blueprints, UidListCallback callback)
{
    addUidCallback(unheard(*sendVersionedRecords(JsonAPI::Request::Post, u"blueprints"_s, blueprints,
                                                 &JsonAPI::BlueprintWithDependencies::toVariant)),
                   std::move(callback));
}

void JsonBackendCommunicator::changeBlueprints(
        const std::vector<Model::ActionBlueprint> &blueprints, ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendVersionedRecords(JsonAPI::Request::Post, u"blueprints"_s, blueprints,
                                            &JsonAPI::ActionBlueprint::toVariant, session),
                      std::move(callback));
}

// The one removal that reports its errors to the caller. It therefore also takes its session from
// the callback: with a callback given, it is not held back behind a login that is still under way.
void JsonBackendCommunicator::removeBlueprints(
        const std::vector<Model::ActionBlueprint> &blueprints, ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendVersionedRecords(JsonAPI::Request::Delete, u"blueprints"_s, blueprints,
                                            &JsonAPI::ActionBlueprint::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::changeView3DItem(const Model::View3DItem &item,
                                               ErrorsCallback callback)
{
    // The writer yields a variant and makePost takes an entity, so the record passes through
    // Entity::fromVariant. The system time, the settings and the two mappings are sent in the same
    // way.
    const JsonAPI::Entity entity = JsonAPI::Entity::fromVariant(JsonAPI::View3DItem::toVariant(item));
    // The scene holds a moved item where it was dragged until the answer: a request that
    // never went out, or whose connection went, is answered too. The caller guards against
    // having gone meanwhile.
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRequest(JsonAPI::Request::makePost(u"view_3d_items"_s, QString(),
                                                              entity),
                                   DefaultTimeoutMs, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeView3DItems(const std::vector<Model::View3DItem> &items,
                                                CompletionCallback callback)
{
    addCompletionOnSuccess(unheard(*sendRecords(JsonAPI::Request::Delete, u"view_3d_items"_s, items,
                                                &JsonAPI::View3DItem::toVariant)),
                           std::move(callback));
}

void JsonBackendCommunicator::setPowerOnStatistics(
        const std::vector<Model::DevicePowerOnInfo> &items, ErrorsCallback callback)
{
    // The central check also reports the reply's errors to the log.
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"power_on_statistics"_s, items,
                                   &JsonAPI::DevicePowerOnInfo::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::addView3DCameraPoints(
        const std::vector<Model::View3DCameraPoint> &points, UidListCallback callback)
{
    addUidCallback(unheard(*sendRecords(JsonAPI::Request::Post, u"view_3d_camera_points"_s, points,
                                        &JsonAPI::View3DCameraPoint::toVariant)),
                   std::move(callback));
}

void JsonBackendCommunicator::changeView3DCameraPoints(
        const std::vector<Model::View3DCameraPoint> &points, ErrorsCallback callback)
{
    // The camera's drawer stays open with its edits until the answer: every request is
    // answered.
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRecords(JsonAPI::Request::Post, u"view_3d_camera_points"_s, points,
                                   &JsonAPI::View3DCameraPoint::toVariant, session),
                      std::move(callback));
}

void JsonBackendCommunicator::removeView3DCameraPoints(
        const std::vector<Model::View3DCameraPoint> &points, CompletionCallback callback)
{
    addCompletionOnSuccess(unheard(*sendRecords(JsonAPI::Request::Delete, u"view_3d_camera_points"_s,
                                                points, &JsonAPI::View3DCameraPoint::toVariant)),
                           std::move(callback));
}

void JsonBackendCommunicator::setActiveActionProperties(
        const std::vector<Model::ActiveAction> &actions, CompletionCallback callback)
{
    // Completion always: the caller learns of the reply, errors or not.
    const auto handler = sendRecords(JsonAPI::Request::Post, u"active_action_properties"_s,
                                     actions, &JsonAPI::ActiveAction::toVariant);
    unheard(*handler);
    handler->addJsonCallback([callback = std::move(callback)](const QByteArray &) {
        if (callback)
            callback();
    });
}

// ---------------------------------------------------------------------------------------
// Queries and system operations

void JsonBackendCommunicator::emitClientError(const QString &code, const QString &text)
{
    // Failures found by the client take the same signal as the server's errors, with a code, a
    // title and no detail, so a receiver can show both alike. They do not pass through
    // checkReplyErrors and leave the count of refused sessions alone.
    emit errorsReceived({{code, text, QString()}});
}

// The picture and its zone go in one upload, so the server gets them together or not at all. The
// uids go to `callback` and the errors to `answer`, both from the same reply.
void JsonBackendCommunicator::setZoneImage(const Model::Zone &zone,
                                           const Model::ImageItem::Image &image,
                                           UidListCallback callback, ErrorsCallback answer)
{
    KeyValueMessage message("zone_image");
    message.add("image", image.data);
    message.add("format", image.format.toUtf8());
    // The zone is a JSON text inside the key-value message, made by the same writer that
    // changeZones uses, next to the raw bytes of the picture.
    message.add("zone",
                QJsonDocument::fromVariant(JsonAPI::Zone::toVariant(zone)).toJson(QJsonDocument::Indented));
    const std::shared_ptr<BackendReplyHandler> handler
            = sendKeyValue(message, UploadTimeoutMs, sessionFor(answer));
    addUidCallback(*handler, std::move(callback));
    addErrorsCallback(*handler, std::move(answer));
}

void JsonBackendCommunicator::getZoneImage(const QByteArray &hash)
{
    requestZoneImage(hash, DownloadRetries);
}

// Sends one request, and after a time-out calls itself with one retry less. Started with 2, it
// sends with 2, 1 and 0 left, three requests in all, and then gives up. Each round has a new
// handler; the hash is captured by value, as it has to outlive this call.
void JsonBackendCommunicator::requestZoneImage(const QByteArray &hash, int retriesLeft)
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"zone_image"_s, hexId(hash)),
                                     ZoneImageTimeoutMs);
    handler->addKeyValueCallback([this, hash](const QByteArray &body) {
        const KeyValueMessage message = KeyValueMessage::fromByteArray(body);
        const KeyValueMessage::Pair *image = message.find("image");
        const KeyValueMessage::Pair *format = message.find("format");
        // Both fields are required. If either is absent, an empty image is emitted for the hash
        // before the error, so whoever waits for this picture is released and does not wait on.
        if (image && format) {
            emit zoneImageReceived(hash, Model::ImageItem::Image(
                                                 image->second, QString::fromUtf8(format->second)));
            return;
        }
        emit zoneImageReceived(hash, Model::ImageItem::Image());
        emitClientError(u"zone_image_load_failed"_s,
                        tr("Не удалось загрузить изображениe зоны"));
    });
    handler->addDiscardCallback([this, hash, retriesLeft](BackendReplyHandler::DiscardReason reason) {
        // Only a time-out is worth another try: with the other reasons the connection itself ended
        // or was not there. Those go straight to the empty image, and so does the last time-out.
        if (reason == BackendReplyHandler::Timeout && retriesLeft > 0) {
            requestZoneImage(hash, retriesLeft - 1);
            return;
        }
        emit zoneImageReceived(hash, Model::ImageItem::Image());
    });
}

void JsonBackendCommunicator::getImage(const QUuid &uid)
{
    requestImage(uid, DownloadRetries);
}

// Repeats after a time-out in the same way as requestZoneImage. The item is named by its uid in
// braces, where the zone image, the mesh and the texture are named by a hash in hex.
void JsonBackendCommunicator::requestImage(const QUuid &uid, int retriesLeft)
{
    const auto handler = sendRequest(
            JsonAPI::Request::makeGet(u"image_items"_s, uid.toString(QUuid::WithBraces)),
            ImageTimeoutMs);
    handler->addKeyValueCallback([this, uid](const QByteArray &body) {
        const KeyValueMessage message = KeyValueMessage::fromByteArray(body);
        const KeyValueMessage::Pair *image = message.find("image");
        const KeyValueMessage::Pair *format = message.find("format");
        if (image && format) {
            emit imageReceived(uid, Model::ImageItem::Image(image->second,
                                                            QString::fromUtf8(format->second)));
            return;
        }
        emitClientError(u"image_load_failed"_s, tr("Не удалось загрузить изображение"));
    });
    handler->addDiscardCallback([this, uid, retriesLeft](BackendReplyHandler::DiscardReason reason) {
        if (reason == BackendReplyHandler::Timeout && retriesLeft > 0)
            requestImage(uid, retriesLeft - 1);
    });
}

void JsonBackendCommunicator::getView3DModel(const QByteArray &hash)
{
    requestView3DModel(hash, DownloadRetries);
}

void JsonBackendCommunicator::requestView3DModel(const QByteArray &hash, int retriesLeft)
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"view_3d_model"_s, hexId(hash)),
                                     DefaultTimeoutMs);
    handler->addKeyValueCallback([this, hash](const QByteArray &body) {
        const KeyValueMessage message = KeyValueMessage::fromByteArray(body);
        const KeyValueMessage::Pair *data = message.find("data");
        if (!data) {
            emitClientError(u"mesh_load_failed"_s, tr("Не удалось загрузить 3D модель"));
            return;
        }
        Model::View3DModel model;
        // The version is looked at when the reply is read: a 5.1.0 server sends the mesh plain,
        // 5.1.1 and later send it in the form of qCompress. Mixed up, a plain mesh would fail to
        // unpack, and a packed one would be passed on as if it were the mesh.
        if (serverVersion() < compressedMeshVersion()) {
            model.data = data->second;
        } else {
            // qUncompress allocates whatever size the body declares: the transport's cap
            // applies before it.
            const char *reason = nullptr;
            if (CompressedBody::checkedUncompressedSize(data->second, MaxUncompressedBytes,
                                                        &reason)) {
                model.data = qUncompress(data->second);
            } else {
                qWarning() << "Dropped the 3D model" << hash.toHex() << ":" << reason;
            }
        }
        // One test covers three cases: a plain mesh that is empty, a declared size that was turned
        // down, and data that qUncompress could not unpack, for which it returns an empty array.
        // In none of them is a model emitted.
        if (model.data.isEmpty()) {
            emitClientError(u"mesh_broken"_s, tr("3D модель повреждена"));
            return;
        }
        emit view3DModelReceived(hash, model);
    });
    handler->addDiscardCallback([this, hash, retriesLeft](BackendReplyHandler::DiscardReason reason) {
        if (reason == BackendReplyHandler::Timeout && retriesLeft > 0)
            requestView3DModel(hash, retriesLeft - 1);
    });
}

void JsonBackendCommunicator::getView3DImage(const QByteArray &hash)
{
    requestView3DImage(hash, DownloadRetries);
}

void JsonBackendCommunicator::requestView3DImage(const QByteArray &hash, int retriesLeft)
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"view_3d_texture"_s, hexId(hash)),
                                     DefaultTimeoutMs);
    handler->addKeyValueCallback([this, hash](const QByteArray &body) {
        const KeyValueMessage message = KeyValueMessage::fromByteArray(body);
        const KeyValueMessage::Pair *data = message.find("data");
        const KeyValueMessage::Pair *type = message.find("type");
        // The bytes and their type are both required, because the receiver gets them as one image.
        // The type is passed on as the server wrote it, without a check against known ones.
        if (!data || !type) {
            emitClientError(u"texture_load_failed"_s, tr("Не удалось загрузить текстуру"));
            return;
        }
        Model::View3DImage image;
        image.data = data->second;
        image.type = QString::fromUtf8(type->second);
        emit view3DImageReceived(hash, image);
    });
    handler->addDiscardCallback([this, hash, retriesLeft](BackendReplyHandler::DiscardReason reason) {
        if (reason == BackendReplyHandler::Timeout && retriesLeft > 0)
            requestView3DImage(hash, retriesLeft - 1);
    });
}

// The list goes only to the caller that asked, while the topic `users` emits it as a signal for
// all receivers. Without a reply the callback is not called, so the caller should not depend on it
// to end a waiting state.
void JsonBackendCommunicator::getUserList(UserListCallback callback)
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"users"_s, QString()),
                                     DefaultTimeoutMs);
    handler->addJsonCallback([callback = std::move(callback)](const QByteArray &body) {
        const JsonAPI::Response response = readResponse(body);
        // A refused list is no empty list: the callers would drop every user they show.
        if (!response.errors.empty())
            return;
        const std::vector<Model::UserInfo> users
                = decodeAll(response, &JsonAPI::UserInfo::fromVariant);
        if (callback)
            callback(users);
    });
}

// Sends nothing while any request waits for its reply, so pings do not pile up behind a slow
// server: an unanswered ping holds back the next one. The reply carries the server's time in ISO
// form as the id of its first entity, and not as an attribute.
void JsonBackendCommunicator::ping()
{
    if (pendingRequestCount() != 0)
        return;
    const auto handler = sendRequest(
            JsonAPI::Request::makePost(u"ping"_s, QString(), JsonAPI::Entity(QString(), QString())),
            DefaultTimeoutMs);
    handler->addJsonCallback([this](const QByteArray &body) {
        const JsonAPI::Response response = readResponse(body);
        if (!response.data.empty())
            emit timeReceived(QDateTime::fromString(response.data.front().id, Qt::ISODate));
    });
}

// Each outcome ends in a statisticsReceived with the caller's requestId: figures, an empty result,
// or a result whose `failure` gives the reason. The id lets a receiver with several queries under
// way match each answer to its question.
void JsonBackendCommunicator::getStatistics(const QDateTime &from, const QDateTime &to,
                                            const std::vector<std::pair<QUuid, QString>> &entities,
                                            Model::Statistics::Resolution resolution,
                                            const QUuid &requestId)
{
    JsonAPI::Statistics::Request query;
    query.from = from;
    query.to = to;
    for (const auto &[uid, type] : entities)
        JsonAPI::Statistics::insertEntity(query.entities, uid, type);
    // Two resolutions exist in the request: Hour asks for `hour`, and any other value for
    // `minute`.
    JsonAPI::Request request = JsonAPI::Request::makeGet(
            u"statistics"_s, resolution == Model::Statistics::Hour ? u"hour"_s : u"minute"_s);
    request.query = JsonAPI::Statistics::requestToQuery(query);
    const auto handler = sendRequest(request, StatisticsTimeoutMs);
    readOnPool(*handler, [this, requestId](const QByteArray &body) {
        JsonAPI::Response response;
        const QString failure
                = readFailure(body, tr("Ответ сервера на запрос статистики не читается"), response);
        if (!failure.isEmpty()) {
            emit statisticsReceived(failedStatistics(failure), requestId);
        } else {
            // A reply with neither data nor errors is a valid answer: it gives an empty Statistics
            // without a `failure`, which a receiver can tell from a query that went wrong.
            emit statisticsReceived(
                    response.data.empty() ? Model::Statistics()
                                          : JsonAPI::Statistics::fromVariant(response.data.front()),
                    requestId);
        }
        // Returned so that readOnPool can check the errors: a refusal thus reaches both the
        // receiver of this query and the central handling, which may have to log in again.
        return response;
    });
    // A key-value body is not what this query expects, but it does end the request. Without this
    // callback the receiver would hear nothing and go on waiting for its requestId.
    handler->addKeyValueCallback([this, requestId](const QByteArray &) {
        emit statisticsReceived(
                failedStatistics(tr("Ответ сервера на запрос статистики не читается")), requestId);
    });
    handler->addDiscardCallback([this, requestId](BackendReplyHandler::DiscardReason reason) {
        emit statisticsReceived(
                failedStatistics(discardFailure(reason, tr("Сервер не ответил на запрос статистики"),
                                                tr("Запрос статистики прерван"))),
                requestId);
    });
}

void JsonBackendCommunicator::getLog(const QDateTime &from, const QDateTime &to,
                                     const QUuid &requestId)
{
    JsonAPI::Request request = JsonAPI::Request::makeGet(u"system_log"_s, QString());
    QUrlQuery query;
    // Milliseconds since the epoch name the same moment in every time zone, so no zone has to be
    // sent along. One second after the epoch goes as `1000`.
    query.addQueryItem(u"from"_s, QString::number(from.toMSecsSinceEpoch()));
    query.addQueryItem(u"to"_s, QString::number(to.toMSecsSinceEpoch()));
    request.query = query;
    const auto handler = sendRequest(request, DefaultTimeoutMs);
    // A failure is told as such: an empty journal would read as a period without events.
    // A busy day's journal is tens of thousands of entries: read where the window does not
    // wait for it.
    readOnPool(*handler, [this, requestId](const QByteArray &body) {
        JsonAPI::Response response;
        const QString failure
                = readFailure(body, tr("Ответ сервера на запрос журнала не читается"), response);
        // Emitted on the pool thread once the records are decoded, so a receiver in the window's
        // thread gets the finished list and does none of the reading itself.
        if (!failure.isEmpty())
            emit logFailed(requestId, failure);
        else
            emit logReceived(decodeAll(response, &JsonAPI::LogEntry::fromVariant), requestId);
        return response;
    });
    handler->addKeyValueCallback([this, requestId](const QByteArray &) {
        emit logFailed(requestId, tr("Ответ сервера на запрос журнала не читается"));
    });
    // A query that was never sent and one dropped with its connection share the text for an
    // interrupted request; only a time-out is told as the server not answering.
    handler->addDiscardCallback([this, requestId](BackendReplyHandler::DiscardReason reason) {
        emit logFailed(requestId, discardFailure(reason, tr("Сервер не ответил на запрос журнала"),
                                                 tr("Запрос журнала прерван")));
    });
}

void JsonBackendCommunicator::getFaultsHistory(const QDateTime &from, const QDateTime &to,
                                               const std::vector<QUuid> &uids,
                                               const QUuid &requestId)
{
    // The times go as text to whole seconds, in the zone in which the two values are given and
    // without naming it. This is unlike getLog, which sends milliseconds since the epoch.
    const QString timeFormat = u"yyyy-MM-dd HH:mm:ss"_s;
    // The uids form one JSON array of texts in braces, so a single query item holds any number of
    // them. An empty list goes as an empty array, and the item itself is still sent.
    QJsonArray uidTexts;
    for (const QUuid &uid : uids)
        uidTexts.append(uid.toString(QUuid::WithBraces));
    QUrlQuery query;
    query.addQueryItem(u"from"_s, from.toString(timeFormat));
    query.addQueryItem(u"to"_s, to.toString(timeFormat));
    // Compact: the server reads the link as a URL, which has no room for line breaks.
    query.addQueryItem(u"uids"_s,
                       QString::fromUtf8(QJsonDocument(uidTexts).toJson(QJsonDocument::Compact)));
    JsonAPI::Request request = JsonAPI::Request::makeGet(u"faults"_s, QString());
    request.query = query;
    const auto handler = sendRequest(request, DefaultTimeoutMs);
    // A failure is told as such: an empty history would read as a device without faults.
    readOnPool(*handler, [this, requestId](const QByteArray &body) {
        JsonAPI::Response response;
        const QString failure = readFailure(
                body, tr("Ответ сервера на запрос истории сбоев не читается"), response);
        if (!failure.isEmpty()) {
            emit faultsHistoryFailed(requestId, failure);
        } else {
            // A reply without data gives an empty map, which means that the period has no faults
            // for these devices. A failure takes the other signal and brings its reason, so the
            // two cannot be confused.
            emit faultsHistoryReceived(
                    response.data.empty()
                            ? QMap<QUuid, std::vector<Model::Fault>>()
                            : JsonAPI::Fault::faultsHistoryFromVariant(response.data.front()),
                    requestId);
        }
        return response;
    });
    handler->addKeyValueCallback([this, requestId](const QByteArray &) {
        emit faultsHistoryFailed(requestId,
                                 tr("Ответ сервера на запрос истории сбоев не читается"));
    });
    handler->addDiscardCallback([this, requestId](BackendReplyHandler::DiscardReason reason) {
        emit faultsHistoryFailed(requestId,
                                 discardFailure(reason, tr("Сервер не ответил на запрос истории сбоев"),
                                                tr("Запрос истории сбоев прерван")));
    });
}

// Without a callback nothing is sent, as there is no signal that would carry the answer. The JSON
// reply, the key-value reply and the discard each end in this one callback, which is why it is
// copied into them and not moved.
void JsonBackendCommunicator::getStatisticsInfo(StatisticsInfoCallback callback)
{
    if (!callback)
        return;
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"statistics_info"_s, QString()),
                                     DefaultTimeoutMs);
    // A read that brings no figures is told as such, with why, in the info's `failure`.
    const auto failed = [callback](const QString &reason) {
        Model::StatisticsInfo info;
        info.failure = reason;
        callback(info);
    };
    handler->addJsonCallback([callback, failed](const QByteArray &body) {
        const QString unreadable = tr("Ответ сервера на запрос сведений о статистике не читается");
        JsonAPI::Response response;
        const QString failure = readFailure(body, unreadable, response);
        // The order matters: first a refused or unreadable reply, then one that was read but holds
        // no entity, and only then front(). Unlike in getStatistics, a reply without data counts
        // as unreadable here, since there is no such thing as an empty set of this information.
        if (!failure.isEmpty())
            failed(failure);
        else if (response.data.empty())
            failed(unreadable);
        else
            callback(JsonAPI::StatisticsInfo::fromVariant(response.data.front()));
    });
    handler->addKeyValueCallback([failed](const QByteArray &) {
        failed(tr("Ответ сервера на запрос сведений о статистике не читается"));
    });
    handler->addDiscardCallback([failed](BackendReplyHandler::DiscardReason reason) {
        failed(discardFailure(reason, tr("Сервер не ответил на запрос сведений о статистике"),
                              tr("Запрос сведений о статистике прерван")));
    });
}

// The session follows `refused` and not `callback`: only a caller that can be told of a failure is
// spared the wait behind a login. The session is taken before the call that moves `refused` away.
void JsonBackendCommunicator::setSystemTime(const Model::TimeInfo &time, CompletionCallback callback,
                                            CompletionCallback refused)
{
    const JsonAPI::Entity entity = JsonAPI::Entity::fromVariant(JsonAPI::TimeInfo::toVariant(time));
    const Session session = sessionFor(refused);
    addCompletion(*sendRequest(JsonAPI::Request::makePost(u"system_time"_s, QString(), entity),
                               DefaultTimeoutMs, session),
                  std::move(callback), std::move(refused));
}

// One reply gives two signals: the full time information, and the time alone through timeReceived.
// ping emits the latter too, so a receiver that only follows the clock need not know which request
// brought the time. A refusal has no data and emits neither.
void JsonBackendCommunicator::getSystemTime()
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"system_time"_s, QString()),
                                     DefaultTimeoutMs);
    handler->addJsonCallback([this](const QByteArray &body) {
        const JsonAPI::Response response = readResponse(body);
        if (response.data.empty())
            return;
        const Model::TimeInfo time = JsonAPI::TimeInfo::fromVariant(response.data.front());
        emit systemTimeReceived(time);
        emit timeReceived(time.time);
    });
}

void JsonBackendCommunicator::getBackup(BackupCallback callback)
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"system_backup"_s, QString()),
                                     DefaultTimeoutMs);
    // Only a key-value reply carries the archive. A JSON reply, such as a refusal, does not come
    // to this callback and is left to the central check of errors.
    handler->addKeyValueCallback([this, callback = std::move(callback)](const QByteArray &body) {
        const KeyValueMessage message = KeyValueMessage::fromByteArray(body);
        const KeyValueMessage::Pair *fileName = message.find("filename");
        const KeyValueMessage::Pair *data = message.find("data");
        // The name and the archive are both required. An archive that comes without its name is
        // reported as damaged and not handed to the caller, who would have nothing to call the
        // file.
        if (!fileName || !data) {
            emitClientError(u"corrupted_backup"_s, tr("Файл резервной копии поврежден"));
            return;
        }
        if (callback)
            callback(QString::fromUtf8(fileName->second), data->second);
    });
}

void JsonBackendCommunicator::restoreBackup(const QByteArray &archive, CompletionCallback callback,
                                            CompletionCallback unanswered)
{
    KeyValueMessage message("system_backup_restore");
    message.add("data", archive);
    // A refused restore is reported by the central error check; completion means restored.
    const auto handler = sendKeyValue(message, UploadTimeoutMs);
    addCompletionOnSuccess(*handler, std::move(callback));
    // A large archive on a slow link can still be on its way when the time runs out, and the
    // server then restores it: no answer is no refusal. One never sent has no id.
    if (unanswered && !handler->id().isEmpty())
        handler->addDiscardCallback([unanswered = std::move(unanswered)](
                                            BackendReplyHandler::DiscardReason) { unanswered(); });
}

void JsonBackendCommunicator::getRestoreState(RestoreStateCallback callback)
{
    // Older servers know no such read, and would report it as an error to the operator.
    static const QVersionNumber restoreStateVersion(5, 8, 0);
    // A 5.7.9 server is not asked, a 5.8.0 server is. In the first case the callback is never
    // called, so a caller must not wait for it.
    if (serverVersion() < restoreStateVersion)
        return;
    const auto handler = sendRequest(
            JsonAPI::Request::makeGet(u"system_backup_restore"_s, QString()), DefaultTimeoutMs);
    handler->addJsonCallback([callback = std::move(callback)](const QByteArray &body) {
        const JsonAPI::Response response = readResponse(body);
        if (!callback || !response.errors.empty() || response.data.empty())
            return;
        const JsonAPI::Entity &state = response.data.front();
        // A state without the `available` attribute reads as available, because true is given as
        // the default; the server has to say false outright to make it otherwise. The reason is
        // then an empty text unless it is sent.
        callback(state.attribute<bool>(u"available"_s, true), state.attribute<QString>(u"reason"_s));
    });
}

void JsonBackendCommunicator::factoryReset()
{
    // The central check reports the reply's errors; nothing else is read.
    unheard(*sendRequest(JsonAPI::Request::makePost(u"system_factory_reset"_s, QString(),
                                                    JsonAPI::Entity(u"factory_reset"_s, QString())),
                         DefaultTimeoutMs));
}

void JsonBackendCommunicator::reservedOperation() { }

// The settings are a single record under the fixed id `1`, and they are sent as a whole. A caller
// that means to change one of them therefore has to pass the present values of the others too.
void JsonBackendCommunicator::setSettings(const Model::Settings &settings,
                                          ErrorsCallback callback)
{
    const Session session = sessionFor(callback);
    addErrorsCallback(*sendRequest(JsonAPI::Request::makePost(
                                           u"settings"_s, u"1"_s,
                                           JsonAPI::Entity::fromVariant(
                                                   JsonAPI::Settings::toVariant(settings))),
                                   DefaultTimeoutMs, session),
                      std::move(callback));
}

void JsonBackendCommunicator::getRadioStatus()
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"radio_status"_s, QString()),
                                     DefaultTimeoutMs);
    handler->addJsonCallback([this](const QByteArray &body) {
        emit radioStatusReceived(decodeAll(readResponse(body), &JsonAPI::RadioStatus::fromVariant));
    });
}

void JsonBackendCommunicator::getAvailableComPorts()
{
    const auto handler = sendRequest(
            JsonAPI::Request::makeGet(u"available_com_ports"_s, QString()), DefaultTimeoutMs);
    handler->addJsonCallback([this](const QByteArray &body) {
        // The ports are a list of texts in one attribute of a single entity, not one entity for
        // each port, so decodeAll has no use here.
        emit availableComPortsReceived(
                readResponse(body).entity().attribute<QStringList>(u"ports"_s));
    });
}

// The archive goes as raw bytes, with the uid of its part as 16 raw bytes as in addImageItem. The
// reply brings the caller uids only; nothing of the bundle's content is read from it.
void JsonBackendCommunicator::addView3DBundle(QByteArrayView archive, const QUuid &partUid,
                                              UidListCallback callback)
{
    KeyValueMessage message("view_3d_bundle_archive");
    message.add("archive", archive);
    message.add("part_uid", partUid.toRfc4122());
    addUidCallback(unheard(*sendKeyValue(message, UploadTimeoutMs)), std::move(callback));
}

// `callback` gets the mapping, and `unread` hears of the outcomes that bring none: a refusal, an
// unexpected number of mappings, a key-value body or a discard. `unread` is copied into the first
// lambda and not moved, because it is tested and used again below.
void JsonBackendCommunicator::getModbusMapping(ModbusMappingCallback callback,
                                               CompletionCallback unread)
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"modbus_mapping"_s, QString()),
                                     DefaultTimeoutMs);
    handler->addJsonCallback([callback = std::move(callback), unread](const QByteArray &body) {
        const std::vector<Model::ModbusMapping> mappings
                = decodeAll(readResponse(body), &JsonAPI::ModbusMapping::fromVariant);
        // Exactly one mapping is a valid reply. A refusal comes out with no entities, as
        // readResponse clears them, and so ends in `unread` without a separate look at the errors.
        if (mappings.size() != 1) {
            if (unread)
                unread();
        } else if (callback) {
            callback(mappings.front());
        }
    });
    if (!unread)
        return;
    handler->addKeyValueCallback([unread](const QByteArray &) { unread(); });
    handler->addDiscardCallback([unread](BackendReplyHandler::DiscardReason) { unread(); });
}

void JsonBackendCommunicator::setModbusMapping(const Model::ModbusMapping &mapping,
                                               CompletionCallback callback,
                                               CompletionCallback refused)
{
    const JsonAPI::Entity entity
            = JsonAPI::Entity::fromVariant(JsonAPI::ModbusMapping::toVariant(mapping));
    const Session session = sessionFor(refused);
    addCompletion(*sendRequest(JsonAPI::Request::makePost(u"modbus_mapping"_s, QString(), entity),
                               DefaultTimeoutMs, session),
                  std::move(callback), std::move(refused));
}

// The mapping is answered by a signal that carries requestId, and only a failed read by a
// callback. A receiver has to compare the id, since the signal reaches everyone connected to it
// and not just the one that asked.
void JsonBackendCommunicator::getBacnetMapping(const QUuid &requestId, CompletionCallback unread)
{
    const auto handler = sendRequest(JsonAPI::Request::makeGet(u"bacnet_mapping"_s, QString()),
                                     DefaultTimeoutMs);
    handler->addJsonCallback([this, requestId, unread](const QByteArray &body) {
        const JsonAPI::Response response = readResponse(body);
        // With `unread` given, a reply without data, a refusal included, ends here and emits
        // nothing. Without it the signal still goes out, with a mapping read from an empty entity,
        // and the receiver gets an answer to its requestId.
        if (response.data.empty() && unread) {
            unread();
            return;
        }
        emit bacnetMappingReceived(requestId,
                                   JsonAPI::BacnetMapping::fromVariant(
                                           response.data.empty() ? JsonAPI::Entity()
                                                                 : response.data.front()));
    });
    if (!unread)
        return;
    handler->addKeyValueCallback([unread](const QByteArray &) { unread(); });
    handler->addDiscardCallback([unread](BackendReplyHandler::DiscardReason) { unread(); });
}

void JsonBackendCommunicator::setBacnetMapping(const Model::BacnetMapping &mapping,
                                               CompletionCallback callback,
                                               CompletionCallback refused)
{
    const JsonAPI::Entity entity
            = JsonAPI::Entity::fromVariant(JsonAPI::BacnetMapping::toVariant(mapping));
    const Session session = sessionFor(refused);
    // The data of the reply is not read: the callbacks only say whether the mapping was accepted.
    // To see it as the server then holds it, getBacnetMapping has to be called.
    addCompletion(*sendRequest(JsonAPI::Request::makePost(u"bacnet_mapping"_s, QString(), entity),
                               DefaultTimeoutMs, session),
                  std::move(callback), std::move(refused));
}
