// The electricity meters' consumption over a period as a table for QML: one row per hour,
// day or calendar month, per meter the energy of phases A, B and C and their sum in kWh, a
// footer of each meter's totals and each meter's reading at the period's end. Each reply of
// the table provider rebuilds the whole table. Also exports the meters' readings,
// consumption or average power to an XLSX workbook, written in a task on the global thread
// pool on copies of its inputs. GUI thread.
#pragma once

#include "model/statistics.h"
#include "models/statistics/statisticsprovider.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStandardPaths>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <limits>
#include <map>
#include <utility>
#include <vector>

class Clock;
class XlsxDocument;

// One point of a meter's series; for a bucket, its start. The phase values are W as
// collected and after averaging, Wh per bucket after scaling and summing, kWh in the table.
struct MeterSample
{
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

    bool operator==(const MeterSample &other) const = default;

    bool hasTime() const { return msecs != NoTime; }
    // The local time of the point; null without one.
    QDateTime time() const;
    // "time", "p0", "p1", "p2", "sum" (of the three) and "accum", as QML reads them.
    QVariantMap toVariantMap() const;

    qint64 msecs = NoTime; // the time, milliseconds since the epoch
    double p0 = 0;
    double p1 = 0;
    double p2 = 0;
    double accum = 0; // the meter's accumulated reading, kWh
};

using MeterSeries = std::vector<MeterSample>;
// Ascending by uid: every per-meter list of the model follows this order.
using MeterSeriesMap = std::map<QUuid, MeterSeries>;

class MetersHourlyListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QDateTime from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QDateTime to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(QStringList filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QStringList header READ header NOTIFY headerChanged)
    Q_PROPERTY(int rowInterval READ rowInterval WRITE setRowInterval NOTIFY rowIntervalChanged)
    Q_PROPERTY(QVariantList footer READ footer NOTIFY footerChanged)
    Q_PROPERTY(StatisticsProvider *provider READ provider NOTIFY providerChanged)
    Q_PROPERTY(QList<double> totalEnergy READ totalEnergy NOTIFY totalEnergyChanged)

public:
    enum RowInterval : int {
        Hour = 3600,
        Day = 86400,
        // A marker for calendar months, never a bucket of this many seconds.
        Month = 2678400,
    };
    Q_ENUM(RowInterval)

    enum ExportResolution : int {
        ExportHour = 0,
        ExportDay = 1,
        ExportWeek = 2,
        ExportMonth = 3,
        ExportEntireInterval = 4,
    };
    Q_ENUM(ExportResolution)

    enum ExportType : int {
        ExportEnergy = 0,
        ExportConsumption = 1,
        ExportAvgPower = 2,
    };
    Q_ENUM(ExportType)

    enum ExportPhases : int {
        ExportPhaseA = 1,
        ExportPhaseB = 2,
        ExportPhaseC = 4,
        ExportPhaseSum = 8,
    };
    Q_ENUM(ExportPhases)

    enum Roles {
        TimeRole = Qt::UserRole + 1,
        // Per meter its MeterSample::toVariantMap and "hasData": false where the meter has
        // no sample in the row's time (its zeros are then no consumption).
        ValuesRole,
    };

    // The parameters of one export, copied into its task.
    struct ExportRequest
    {
        QDateTime from;
        QDateTime to;
        QStringList filter;
        int resolution = ExportEntireInterval;
        int type = ExportEnergy;
        int phases = 0;
        // When the statistics came: slots that begin later are not written, the one running
        // then is marked. Invalid: every slot is over.
        QDateTime now;
    };

    // The providers take the communicator from the client's context; `clock` (which must
    // outlive the model) stamps the export files.
    explicit MetersHourlyListModel(QObject *parent = nullptr);
    MetersHourlyListModel(const Clock &clock, QObject *parent);
    ~MetersHourlyListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QDateTime from() const { return m_from; }
    // 00:00:00.000 of the day; the provider's window starts 5 hours earlier for a period of
    // at most two days (minute samples), 5 days earlier otherwise (hourly samples).
    void setFrom(const QDateTime &from);
    QDateTime to() const { return m_to; }
    // 23:59:59.000 of the day; the provider's window ends 5 hours or 5 days later, as above.
    void setTo(const QDateTime &to);
    QStringList filter() const;
    void setFilter(const QStringList &filter);
    QStringList header() const { return m_header; }
    int rowInterval() const { return m_rowInterval; }
    // Seconds per row (or Month); a value below 1 is refused, as no bucket could end.
    void setRowInterval(int rowInterval);
    QVariantList footer() const { return m_footer; }
    StatisticsProvider *provider() { return &m_tableProvider; }
    QList<double> totalEnergy() const { return m_totalEnergy; }
    StatisticsProvider *exportProvider() { return &m_exportProvider; }

    // Fetches the meters' hourly statistics with a 5-day margin and writes the workbook in
    // the Downloads folder: exportStarted at once, exportFetched when the workbook is
    // filled, exportFinished with its path (empty when nothing was saved).
    // While the period runs, a row that has begun since the table's statistics came is fetched
    // as the export would read it: the statistics are asked for again, and true. Not while
    // they are being fetched. The table's view calls it every few seconds.
    Q_INVOKABLE bool takeInNewRow();

    Q_INVOKABLE void exportToFile(const QDateTime &from, const QDateTime &to,
                                  const QStringList &filter,
                                  MetersHourlyListModel::ExportResolution resolution,
                                  MetersHourlyListModel::ExportType type, int exportPhases);

    // The series of each uid: time, "power_0".."power_2" and "power_accum" of every sample;
    // a missing or non-numeric value counts as 0.
    static MeterSeriesMap collectMeterSamples(const Model::Statistics &data);
    // Mean phase powers per bucket of `seconds`, stamped with the bucket's start and carrying
    // its last non-zero reading; empty buckets give nothing. Without a start (or end) the
    // first (or last) sample's bucket on the epoch's grid bounds it.
    static MeterSeries averagePerInterval(const MeterSeries &series, int seconds,
                                          qint64 start = MeterSample::NoTime,
                                          qint64 end = MeterSample::NoTime);
    // Splits the metered energy between two samples in proportion to the phase powers,
    // turning W into Wh; a sample whose reading did not grow keeps its values.
    static void scalePhasesToEnergy(MeterSeries &series);
    // Phase sums per bucket of `seconds` with each bucket's greatest reading; buckets up to
    // the last sample are kept even when empty.
    static MeterSeries sumPerInterval(const MeterSeries &series, int seconds,
                                      qint64 start = MeterSample::NoTime,
                                      qint64 end = MeterSample::NoTime);
    // sumPerInterval over each calendar month of local time, stamped with its first day.
    static MeterSeries sumPerCalendarMonth(const MeterSeries &series);

    // The title's name, cleaned, "_", the time as "yyyy-MM-dd_hhmmss" and ".xlsx".
    static QString exportFileName(const QString &name, const QDateTime &now);
    // The file's path in a standard folder, or in the home folder when the system names none.
    static QString makeExportFileName(QStandardPaths::StandardLocation location,
                                      const QString &name, const QDateTime &now);
    static QString exportTitle(const ExportRequest &request);
    // Fills the workbook of an export (title, header row 2, data from row 3): a row per slot
    // begun by the request's `now`, the running one noted in a last column. False for a
    // statistics reply without samples, which gets no file.
    static bool fillExportDocument(XlsxDocument &document, const ExportRequest &request,
                                   const Model::Statistics &data,
                                   const QHash<QUuid, QString> &names);
    // The query window [windowFrom, windowTo] around the period [from, to], narrowed where it
    // is longer than the server answers (366 days): then both margins shrink alike, never
    // into the period.
    static std::pair<QDateTime, QDateTime> fitQueryWindow(const QDateTime &windowFrom,
                                                          const QDateTime &windowTo,
                                                          const QDateTime &from,
                                                          const QDateTime &to);
    // The slot times of an export: from, then a step at a time while not later than to.
    static QList<QDateTime> exportSlots(const ExportRequest &request);

public slots:
    void onExportStatisticsReceived(const Model::Statistics &data);
    void onStatisticsReceived(const Model::Statistics &data);

signals:
    void fromChanged();
    void toChanged();
    void filterChanged();
    void headerChanged();
    void totalEnergyChanged();
    void rowIntervalChanged();
    void footerChanged();
    void providerChanged();
    void exportStarted();
    void exportFetched();
    void exportFinished(const QString &path);

private:
    // Sets the table provider's resolution; when it changes, the end not written gets the
    // new resolution's margin too.
    void setProviderResolution(bool minutes, bool fromWritten);
    // Keeps the table provider's window within what the server answers.
    void fitTableWindow();

    struct Row
    {
        QDateTime time;
        QVariantList values;
    };

    const Clock &m_clock;
    QDateTime m_from;
    QDateTime m_to;
    StatisticsProvider m_tableProvider;
    StatisticsProvider m_exportProvider;
    QStringList m_header;
    std::vector<Row> m_rows;
    QVariantList m_footer;
    QList<double> m_totalEnergy;
    int m_rowInterval = Hour;
    // The table provider's window was narrowed to what the server answers.
    bool m_windowNarrowed = false;
    // When the table's statistics last came.
    QDateTime m_takenAt;
    ExportRequest m_exportRequest;
};
