// The measured history of devices and zones ("statistics" database): minute and aggregate
// series of statistics entities, stored as compact binary rows whose layout each entity's
// blob schema gives. Built in the server instance's thread, which runs its upgrade and its
// two-hourly trimming. The writers and the entity id cache have no lock of their own: their
// caller serialises them. The readers open a connection per call and may run in any thread.
#pragma once

#include "model/statistics.h"
#include "storage/clock.h"
#include "storage/dbmanager.h"
#include "storage/volumeinfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

class StatisticsDatabase : public QObject
{
    Q_OBJECT

public:
    struct Data
    {
        // Stored codes; a schema read from elsewhere may carry a code outside these.
        enum Type : int { Double = 0, Bool = 1, Int = 2 };

        // "double", "bool", "int" (case-sensitive); any other text gives Double.
        static Type typeFromName(const QString &name);
        // The empty text for a code outside the known ones.
        static QString typeName(Type type);
        // Bytes one value takes in a data blob; 0 for an unknown code.
        static int width(Type type);
    };

    // Field name and type, in blob order.
    using Field = std::pair<QString, Data::Type>;
    using BlobSchema = QList<Field>;

    struct Entity
    {
        std::optional<qint64> id; // present once stored
        QString type;
        BlobSchema schema;
    };

    // One row of Entries or HourlyEntries.
    struct Entry
    {
        qint64 entityId = 0;
        QDateTime time;
        QByteArray data;
    };

    // One sample handed in by the collector.
    struct LogItem
    {
        QUuid uid;
        QString type;
        BlobSchema schema;
        QDateTime time;
        QVariantMap values; // field name -> value
    };

    // The table a write or read addresses. Writers refuse any other value; readers take
    // every non-zero value for the aggregate rows.
    enum LogType : int { Minute = 0, Hourly = 1 };

    // How long rows are kept, chosen from the volume that holds the file.
    struct Retention
    {
        int minuteMonths = 0;
        int aggregateYears = 0;
        bool operator==(const Retention &other) const = default;
    };
    static Retention retentionFor(const VolumeInfo::Figures &volume);
    // One table that the trim keeps for a time: the log type that writes it, and the first
    // time it still keeps at a given time under a retention.
    struct AgedTable
    {
        LogType logType;
        QString table;
        QDateTime (*oldestKept)(const QDateTime &now, const Retention &keep);
        const char *trimLine;
    };
    // Every table the trim deletes old rows of.
    static const std::vector<AgedTable> &agedTables();

    // Opens the database in `folder`, brings it to the current layout and trims it.
    explicit StatisticsDatabase(const QString &folder, QObject *parent = nullptr,
                                const Clock &clock = Clock::system(),
                                const VolumeInfo &volume = VolumeInfo::system());
    ~StatisticsDatabase() override;

    StatisticsDatabase(const StatisticsDatabase &) = delete;
    StatisticsDatabase &operator=(const StatisticsDatabase &) = delete;

    // Finds or creates the entity that `lookupUid` has for this type and schema and binds
    // `aliasUid` to it, refreshing the alias's description. True when that was stored.
    bool logEntity(DbManager::Client &client, const QUuid &lookupUid, const QUuid &aliasUid,
                   const QString &type, const BlobSchema &schema, const QString &description);
    bool logEntity(const QUuid &lookupUid, const QUuid &aliasUid, const QString &type,
                   const BlobSchema &schema, const QString &description);
    bool logEntity(const QUuid &uid, const QString &type, const BlobSchema &schema,
                   const QString &description);
    bool logEntity(DbManager::Client &client, const QUuid &uid, const QString &type,
                   const BlobSchema &schema, const QString &description);

    // False after a failed upgrade: the tables are not in the layout this build writes, so
    // every write (entities and rows) is refused until a later start upgrades them.
    bool isWritable() const { return writable; }

    // One row per item, all or nothing; items without a registered entity are skipped
    // with a warning.
    bool log(const std::vector<LogItem> &items, LogType logType);
    // The same, but a row of the same entity and time is rewritten in place.
    bool logOrReplace(const std::vector<LogItem> &items, LogType logType);
    // Appends one row.
    bool log(DbManager::Client &client, const QUuid &uid, const QString &type,
             const BlobSchema &schema, const QDateTime &time, const QVariantMap &values,
             LogType logType);
    bool log(const QUuid &uid, const QString &type, const BlobSchema &schema,
             const QDateTime &time, const QVariantMap &values, LogType logType);

    std::optional<qint64> getEntityIdWithCache(DbManager::Client &client, const QUuid &uid,
                                               const QString &type, const BlobSchema &schema);
    // New row ids, -1 on failure.
    static qint64 insertEntity(DbManager::Client &client, const Entity &entity);
    static qint64 insertEntry(DbManager::Client &client, const Entry &entry);
    static qint64 insertHourlyEntry(DbManager::Client &client, const Entry &entry);
    // No entry for an entity that has no id yet.
    static std::optional<Entry> makeEntry(const Entity &entity, const QDateTime &time,
                                          const QVariantMap &values);
    static std::optional<Entry> makeEntry(const Entity &entity, const QDateTime &time,
                                          const QVariantList &values);

    // Deletes the rows older than the retention allows by both the wall clock and the
    // monotonic count since the database opened (a setting of the wall clock deletes nothing
    // written since), and schedules the next run.
    void trimOldEntries(DbManager::Client &client);
    static bool createTables(DbManager::Client &client);
    static bool createTimeIndexes(DbManager::Client &client);

    // Size of the database file itself (its journal files not counted); 0 when missing.
    qint64 fileSize() const;
    // Free bytes of the volume that holds the file, space reserved for the system included.
    qint64 availableSize() const;

    // Compact JSON text, as [["power","int"]].
    static QByteArray schemaToJson(const BlobSchema &schema);
    static QByteArray schemaToJson(const Entity &entity) { return schemaToJson(entity.schema); }
    static BlobSchema schemaFromJson(const QByteArray &json);

    // The values concatenated in schema order; a null byte string when they do not fit it.
    static QByteArray encodeBlob(const BlobSchema &schema, const QVariantMap &values);
    static QByteArray encodeBlob(const BlobSchema &schema, const QVariantList &values);
    // One value per field; missing bytes read as zeros.
    static QVariantList decodeBlob(const BlobSchema &schema, const QByteArray &blob);
    // The same values as plain numbers of the field's kind, appended to the last sample of
    // `into`, as the readers keep them.
    static void decodeNumbers(const BlobSchema &schema, const QByteArray &blob,
                              Model::Statistics::Series &into);
    // The kinds of the values a blob of the schema gives, in order.
    static std::vector<Model::Statistics::Value::Kind> valueKinds(const BlobSchema &schema);
    static QVariantList decodeBlob(const Entity &entity, const QByteArray &blob)
    {
        return decodeBlob(entity.schema, blob);
    }

    // Readers: series over [from, to], samples in ascending time within each series.
    // An empty type set applies no type filter. With a `sampleLimit` of zero or more the
    // read stops once it holds one sample past it, so a caller that refuses more than the
    // limit never holds the whole range. When any of it could not be read the result holds
    // no series and *ok is false.
    Model::Statistics get(const QSet<QUuid> &uids, const QSet<QString> &types,
                          const QDateTime &from, const QDateTime &to, LogType logType,
                          qint64 sampleLimit = -1, bool *ok = nullptr) const;
    Model::Statistics get(const QUuid &uid, const QDateTime &from, const QDateTime &to,
                          LogType logType, bool *ok = nullptr) const;
    Model::Statistics get(const QUuid &uid, const QString &type, const QDateTime &from,
                          const QDateTime &to, LogType logType, bool *ok = nullptr) const;
    // Times of the first and the last aggregate row; null when there is none. Null as well,
    // and *ok false, when they could not be read.
    std::pair<QDateTime, QDateTime> getStatisticsTimeframe(bool *ok = nullptr) const;

private:
    // "Entries" for minute rows, "HourlyEntries" for every other log type.
    static QString entriesTable(LogType logType);
    // A connection of the calling read's own.
    DbManager::Client openReader() const;
    bool writeBatch(const std::vector<LogItem> &items, LogType logType, bool replace);
    // For the first line of every write: true (and a logged warning) when writes are refused.
    bool refusesWrites() const;
    void trimOnSchedule();

    bool createOrUpgrade();
    bool convertOldDatabaseToV2(DbManager::Client &client);
    bool updateV1DatabaseToV2(DbManager::Client &client);
    static bool removeDuplicateHourlyEntries(DbManager::Client &client);
    static bool dropOldTables(DbManager::Client &client);
    static bool createEntityTables(DbManager::Client &client);

    // Series of one uid: `entitiesSql` gives the entity id, schema text and type of each of
    // its entities, `rowsSql` the time, blob and entity id of rows ordered by type, then time.
    Model::Statistics readUidSeries(const QString &entitiesSql, const QString &rowsSql,
                                    const QVariantMap &bindings, LogType logType, const QUuid &uid,
                                    const QDateTime &from, const QDateTime &to, bool *ok) const;

    QHash<QByteArray, qint64> entityIdCache;
    // Readers open connections of their own from const operations.
    mutable DbManager manager;
    DbManager::Client writer;
    const RetentionClock retentionClock;
    const VolumeInfo &volume;
    bool debug = false;
    bool writable = true;
    QTimer trimTimer;
};
