// A data folder that could not be written for a while, and then can again: every kind of
// record the API takes changes for is written again at once, on whichever of the pool's
// threads the request lands, without a restart. The requests go through the dispatcher from
// threads that live through the whole outage, as the server's pool threads do; the kinds come
// from the dispatcher's own table, so a kind added later needs its write here.
#include "api/server/jsonapidispatcher.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapischeduleday.h"
#include "model/button.h"
#include "model/scheduleday.h"
#include "model/view3dcamerapoint.h"
#include "state/backendmanager.h"

#include "apitestsupport.h"
#include "dispatcherroot.h"
#include "pumpbundle.h"
#include "readonlystore.h"
#include "tarviktest.h"

#include <QHash>
#include <QRegularExpression>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <functional>

using namespace ApiTest;
using DispatcherRoot::entity;
using DispatcherRoot::text;
using DispatcherRoot::viaJson;
using namespace Qt::StringLiterals;

namespace {

constexpr int Threads = 3;

// One write of a record kind: what is posted where, for a name no other write uses.
struct Write
{
    QString link;
    std::function<QVariant(const QString &name)> body;
};

// The body of a record that its converter writes, `fill` giving it the name.
template<typename Record, typename ToVariant>
std::function<QVariant(const QString &)> converted(ToVariant toVariant,
                                                   std::function<void(Record &, const QString &)> fill)
{
    return [toVariant, fill](const QString &name) -> QVariant {
        Record record;
        fill(record, name);
        return QVariantList{viaJson(toVariant(record))};
    };
}

} // namespace

class tst_StoreWritableAgain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyKindWrittenOnceTheFolderIsWritable();

private:
    // Posts the kind's write; the answer's error code, empty when it was added or changed.
    QString post(const QString &kind, const QString &name);
    // Runs `work` on each of the threads at once; the failures it gave, by thread.
    QStringList onEveryThread(const std::function<QStringList(int thread)> &work);

    DispatcherRoot::OnFolder m_server{DispatcherRoot::initialPassword};
    QHash<QString, Write> m_writes;
    QThreadPool m_pool;
    QSet<QThread *> m_threads;
    QMutex m_threadsMutex;
};

void tst_StoreWritableAgain::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    // The pool's threads live through the whole test, as the server's do.
    m_pool.setMaxThreadCount(Threads);
    m_pool.setExpiryTimeout(-1);

    const QUuid part = m_server.added(u"shop_parts"_s,
                                      entity(u"shop_part"_s, QString(), {{u"name"_s, u"Hall"_s}}));
    const QUuid zone = m_server.added(
            u"zones"_s,
            entity(u"zone"_s, QString(), {{u"part_uid"_s, text(part)}, {u"name"_s, u"Workshop"_s}}));
    QVERIFY(!part.isNull() && !zone.isNull());
    QVariantMap blueprint
            = m_server.admin(u"GET"_s, u"blueprints"_s).value(u"data"_s).toList().value(0).toMap();
    QVERIFY(!blueprint.isEmpty());
    blueprint.insert(u"id"_s, u"new"_s);

    const auto named = [](const QString &type, const QString &key, const QVariantMap &more) {
        return [type, key, more](const QString &name) -> QVariant {
            QVariantMap attributes = more;
            attributes.insert(key, name);
            return QVariantList{entity(type, QString(), attributes)};
        };
    };
    const auto device = [zone](const QString &url, bool inZone) {
        return [url, inZone, zone](const QString &name) -> QVariant {
            QVariantMap attributes{{u"url"_s, url},
                                   {u"version"_s, 1},
                                   {u"persistent_data"_s, QVariantMap{{u"name"_s, name}}}};
            if (inZone)
                attributes.insert(u"zone_uid"_s, text(zone));
            return QVariantList{entity(u"device"_s, u"new"_s, attributes)};
        };
    };
    m_writes = {
            {u"shop_parts"_s, {u"shop_parts"_s, named(u"shop_part"_s, u"name"_s, {})}},
            {u"zones"_s,
             {u"zones"_s, named(u"zone"_s, u"name"_s, {{u"part_uid"_s, text(part)}})}},
            {u"indicators"_s,
             {u"indicators"_s, named(u"indicator"_s, u"label"_s, {{u"part_uid"_s, text(part)}})}},
            {u"devices"_s, {u"devices"_s, device(u"ApiLamp.qml"_s, true)}},
            {u"router_devices"_s, {u"router_devices"_s, device(u"ApiGateway.qml"_s, false)}},
            {u"buttons"_s,
             {u"buttons"_s, converted<Model::Button>(
                                    [](const Model::Button &button) {
                                        return JsonAPI::Button::toVariant(button);
                                    },
                                    [part](Model::Button &button, const QString &name) {
                                        button.partUid = part;
                                        button.name = name;
                                    })}},
            {u"schedule_days"_s,
             {u"schedule_days"_s, converted<Model::ScheduleDay>(
                                          [](const Model::ScheduleDay &day) {
                                              return JsonAPI::ScheduleDay::toVariant(day);
                                          },
                                          [zone](Model::ScheduleDay &day, const QString &name) {
                                              day.name = name;
                                              day.daysOfWeek = {0, 1, 2, 3, 4};
                                              day.zones = {zone};
                                          })}},
            {u"view_3d_camera_points"_s,
             {u"view_3d_camera_points"_s,
              converted<Model::View3DCameraPoint>(
                      [](const Model::View3DCameraPoint &point) {
                          return JsonAPI::View3DCameraPoint::toVariant(point);
                      },
                      [part](Model::View3DCameraPoint &point, const QString &name) {
                          point.partUid = part;
                          point.name = name;
                      })}},
            {u"image_items"_s,
             {u"image_items"_s,
              [part](const QString &name) -> QVariant {
                  return QVariantList{entity(u"binary_wrapper"_s, QString(),
                                             {{u"image"_s, QByteArray("\x89PNG ") + name.toUtf8()},
                                              {u"format"_s, QByteArray("png")},
                                              {u"name"_s, name.toUtf8()},
                                              {u"part_uid"_s, part.toRfc4122()}})};
              }}},
            // 3D items are added by importing an archive.
            {u"view_3d_items"_s,
             {u"view_3d_bundle_archive"_s,
              [part](const QString &) -> QVariant {
                  return QVariantList{entity(u"binary_wrapper"_s, QString(),
                                             {{u"part_uid"_s, part.toRfc4122()},
                                              {u"archive"_s, PumpBundle::archive()}})};
              }}},
            {u"blueprints"_s,
             {u"blueprints"_s,
              [blueprint](const QString &name) -> QVariant {
                  QVariantMap copy = blueprint;
                  QVariantMap attributes = copy.value(u"attributes"_s).toMap();
                  attributes.insert(u"name"_s, name);
                  copy.insert(u"attributes"_s, attributes);
                  return QVariantList{copy};
              }}},
            {u"users"_s,
             {u"users"_s,
              [](const QString &name) -> QVariant {
                  // A login of the name's letters and digits.
                  QString login = name.toLower();
                  login.remove(QRegularExpression(u"[^a-z0-9]"_s));
                  return QVariantList{
                          QVariantMap{{u"type"_s, u"user"_s},
                                      {u"id"_s, login},
                                      {u"attributes"_s,
                                       QVariantMap{{u"login"_s, login},
                                                   {u"group"_s, u"user"_s},
                                                   {u"password"_s, QString::fromLatin1(
                                                                           QByteArray("secret")
                                                                                   .toBase64())}}}}};
              }}},
    };
    // Every kind of the dispatcher's table has its write here: the record kinds, which list,
    // change and remove records.
    for (auto it = m_server.dispatcher().resources().cbegin();
         it != m_server.dispatcher().resources().cend(); ++it) {
        if (it->getAll.handler && it->post.handler
            && (it->deleteOne.handler || it->deleteAll.handler))
            QVERIFY2(m_writes.contains(it.key()), qPrintable(u"No write of "_s + it.key()));
    }
    // Each write is taken while the folder is writable.
    for (auto it = m_writes.cbegin(); it != m_writes.cend(); ++it)
        QVERIFY2(post(it.key(), u"Before "_s + it.key()).isEmpty(), qPrintable(it.key()));
}

void tst_StoreWritableAgain::cleanupTestCase()
{
    m_pool.waitForDone();
    m_server.stop();
}

QString tst_StoreWritableAgain::post(const QString &kind, const QString &name)
{
    const Write write = m_writes.value(kind);
    const QVariantMap reply = m_server.admin(u"POST"_s, write.link, write.body(name));
    if (!reportedIds(reply, u"added"_s).isEmpty() || !reportedIds(reply, u"changed"_s).isEmpty())
        return {};
    const QString code = errorCode(reply);
    return code.isEmpty() ? QString::fromUtf8(json(reply)) : code;
}

QStringList tst_StoreWritableAgain::onEveryThread(const std::function<QStringList(int)> &work)
{
    QSemaphore started;
    QSemaphore done;
    QMutex failuresMutex;
    QStringList failures;
    for (int i = 0; i < Threads; ++i) {
        m_pool.start([&, i] {
            started.release();
            // Each task holds its thread until all have one: every thread takes one.
            started.acquire(Threads);
            started.release(Threads);
            {
                QMutexLocker locker(&m_threadsMutex);
                m_threads.insert(QThread::currentThread());
            }
            const QStringList failed = work(i);
            {
                QMutexLocker locker(&failuresMutex);
                failures << failed;
            }
            done.release();
        });
    }
    // Not waitForDone: that would end the threads, and their connections with them.
    done.acquire(Threads);
    return failures;
}

// While the folder is read-only each thread's write of each kind is refused; once it is
// writable again, every one of them is taken, round after round.
void tst_StoreWritableAgain::everyKindWrittenOnceTheFolderIsWritable()
{
    QStringList kinds = m_writes.keys();
    kinds.sort();
    ReadOnlyStore readOnly(m_server.folder());
    QVERIFY2(readOnly.refusesWrites(), "root could not be given up");
    const QStringList taken = onEveryThread([&](int thread) {
        QStringList failures;
        for (const QString &kind : std::as_const(kinds)) {
            const QString answer = post(kind, u"Outage %1 %2"_s.arg(thread).arg(kind));
            if (answer.isEmpty())
                failures << u"%1 taken while read-only"_s.arg(kind);
        }
        return failures;
    });
    QVERIFY2(taken.isEmpty(), qPrintable(taken.join(u"; "_s)));
    readOnly.makeWritable();

    for (int round = 0; round < 3; ++round) {
        const QStringList refused = onEveryThread([&](int thread) {
            QStringList failures;
            for (const QString &kind : std::as_const(kinds)) {
                const QString answer
                        = post(kind, u"Round %1 %2 %3"_s.arg(round).arg(thread).arg(kind));
                if (!answer.isEmpty())
                    failures << u"%1 on thread %2: %3"_s.arg(kind).arg(thread).arg(answer);
            }
            return failures;
        });
        QVERIFY2(refused.isEmpty(),
                 qPrintable(u"round %1: "_s.arg(round) + refused.join(u"; "_s)));
    }
    QCOMPARE(m_threads.size(), qsizetype(Threads));
}

TARVIK_TEST_MAIN(tst_StoreWritableAgain)
#include "tst_storewritableagain.moc"
