// The rows of the per-device statistics screen: for the chosen zone, one row per statistics
// field of every device in it (zone-grouped types once per zone, first), a savings row after
// a lamp's power. Each row carries its field's chart over the chosen period, resampled on one
// grid from `from`, and, with comparison on, the same field over a comparison period shifted
// onto it. Rows load lazily: chart delegates call `requestOne`, and one request per owner,
// period and kind serves every row of that owner. GUI thread.
#pragma once

#include "model/statistics.h"
#include "models/statistics/statisticschartshelper.h"
#include "storage/clock.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QUuid>
#include <QVariantList>

#include <optional>
#include <vector>

class AbstractBackendCommunicator;
class DevicesListModelBase;
class StatisticsRequest;

class DeviceStatisticsProviderModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString zoneUid READ zoneUid WRITE setZoneUid NOTIFY zoneUidChanged FINAL)
    Q_PROPERTY(QDateTime from READ from NOTIFY fromChanged FINAL)
    Q_PROPERTY(QDateTime to READ to NOTIFY toChanged FINAL)
    Q_PROPERTY(bool comparisonEnabled READ comparisonEnabled WRITE setComparisonEnabled NOTIFY
                       comparisonEnabledChanged FINAL)
    Q_PROPERTY(QDateTime comparisonFrom READ comparisonFrom NOTIFY comparisonFromChanged FINAL)

public:
    enum Roles {
        DeviceUidRole = Qt::UserRole + 1,
        DeviceTypeRole,
        DeviceNameRole,
        FieldNameRole,
        FieldIndexRole,
        MaxValueRole,
        MinValueRole,
        FromRole,
        ToRole,
        PointsRole,
        ComparisonPointsRole,
        LoadedRole,
        // Why the row's chart (or its comparison) is missing; empty while none failed.
        ErrorRole,
        // When the row's chart was read (the clock's time at its answer); invalid before.
        ReadAtRole,
        // Whether the period had not yet ended when the chart was read: its last points are
        // of a time still running, and nothing yet stands after them.
        PeriodOpenRole,
    };

    enum RequestKind { Normal = 0, Comparison = 1 };

    // What one request asks for: an owner, a period and a kind.
    struct RequestKey
    {
        bool operator==(const RequestKey &other) const = default;

        QUuid uid;
        QString type;
        QDateTime from;
        QDateTime to;
        RequestKind kind = Normal;
    };

    struct Item
    {
        QUuid uid; // the device's, or the zone's for zone statistics
        QString deviceType; // the type's url text, e.g. "Lamp.qml"
        QString fieldKey; // the schema name, or economyKey
        QString deviceName;
        QString fieldName;
        QString sortKey;
        int fieldIndex = 0;
        double maxValue = 0;
        double minValue = 0;
        QDateTime from;
        QDateTime to;
        QVariantList points; // one mean per bucket from the model's `from`
        std::optional<QDateTime> firstTime;
        std::optional<QDateTime> lastTime;
        QVariantList comparisonPoints; // shifted onto the model's period, same buckets
        std::optional<QDateTime> comparisonFirstTime;
        std::optional<QDateTime> comparisonLastTime;
        bool loaded = false;
        // When the last answer of the normal kind came.
        std::optional<QDateTime> readAt;
        // The failure of the owner's last answer of each kind, until its next answer.
        QString failure;
        QString comparisonFailure;
    };

    using Series = StatisticsChartsHelper::Series;

    // The field key of a lamp's savings row.
    static const QString economyKey;

    // Neither pointer is owned; both must outlive the model, and so must the clock, which
    // dates the answers.
    DeviceStatisticsProviderModel(AbstractBackendCommunicator *communicator,
                                  DevicesListModelBase *devicesModel, QObject *parent = nullptr,
                                  const Clock &clock = Clock::system());
    ~DeviceStatisticsProviderModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString zoneUid() const { return m_zoneUid.toString(); }
    // Braces optional; a text that is no uid selects the devices of no zone.
    void setZoneUid(const QString &zoneUid);
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    bool comparisonEnabled() const { return m_comparisonEnabled; }
    void setComparisonEnabled(bool enabled);
    QDateTime comparisonFrom() const { return m_comparisonFrom; }

    // Asks for the chart of the row of `type` and `uid` over from..to (and over the
    // comparison period from `comparisonFrom` when comparison is on). A new period resets
    // every row; a request already under way for the same owner, period and kind serves.
    Q_INVOKABLE void requestOne(const QDateTime &from, const QDateTime &to, const QString &type,
                                const QString &uid, const QDateTime &comparisonFrom);

    const std::vector<Item> &rows() const { return m_rows; }
    // How many requests are under way.
    int pendingRequestCount() const { return int(m_pending.size()); }

    // What a finished request's result does to the rows of its owners.
    void applyReply(const RequestKey &key, const Model::Statistics &statistics);

    // Bucket length in seconds for a period: by its calendar days, 60 below 5, 600 to 14,
    // 3600 to 60, else 14400.
    static int pointInterval(const QDateTime &from, const QDateTime &to);
    // One (time in ms, value) pair per sample of a schema field; empty without the field.
    static Series fieldSeries(const Model::Statistics::Item &item, const QString &name);
    // Savings of a lamp from its "power": 100 - power within 0..100, 0 when off.
    static Series economySeries(const Model::Statistics::Item &item);
    // Rounded half away from zero to one decimal place.
    static double roundToTenth(double value);

signals:
    void zoneUidChanged();
    void fromChanged();
    void toChanged();
    void comparisonEnabledChanged();
    void comparisonFromChanged();

private:
    struct Pending
    {
        RequestKey key;
        StatisticsRequest *request; // a child of the model
    };

    void rebuildRows();
    std::vector<Item> buildRows() const;
    void resetData();
    void dropRequests();
    void startRequest(const RequestKey &key);
    void onRequestFinished(StatisticsRequest *request, bool received);

    // The resampled series of a reply, on the model's grid; the first and last bucket times
    // when it has at least two points.
    Series resampled(Series series) const;
    void setPoints(Item &row, const Series &series, bool economy);
    void setComparisonPoints(Item &row, Series series, bool economy);
    void updateValueLimits(Item &row) const;
    void updateRowRange(Item &row) const;
    void clearRow(Item &row) const;
    void clearKind(Item &row, RequestKind kind) const;

    AbstractBackendCommunicator *m_communicator;
    DevicesListModelBase *m_devicesModel;
    const Clock &m_clock;
    QUuid m_zoneUid;
    QDateTime m_from;
    QDateTime m_to;
    std::vector<Item> m_rows;
    // In starting order; a key is in flight exactly while its entry is here.
    std::vector<Pending> m_pending;
    bool m_comparisonEnabled = false;
    QDateTime m_comparisonFrom;
    // Counts rebuilds and resets, so a reply step learns that a view's reaction to its
    // notification replaced the rows under it.
    quint64 m_generation = 0;
};
