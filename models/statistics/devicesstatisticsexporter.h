// The device statistics screen's export: keeps the last statistics its provider delivered
// and, on `exportToFile`, writes them as one table (a row per sample time, a column per
// device and field) into a CSV or XLSX file in the Downloads folder. The table is built and
// saved in a task on the global pool from copies taken in the GUI thread; the exporter waits
// for its tasks when it is destroyed, so none reports to a destroyed object. A row dated
// after the moment the statistics came (the running aggregate of a period not yet over,
// which the server dates at the period's end) says so in a last column. GUI thread.
#pragma once

#include "model/statistics.h"
#include "models/statistics/statisticsprovider.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class Clock;

class DevicesStatisticsExporter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(StatisticsProvider *provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(int fileFormat READ fileFormat WRITE setFileFormat NOTIFY fileFormatChanged)
    Q_PROPERTY(QVariantMap fields READ fields WRITE setFields NOTIFY fieldsChanged)
    Q_PROPERTY(bool changesOnly READ changesOnly WRITE setChangesOnly NOTIFY changedOnlyChanged)

public:
    explicit DevicesStatisticsExporter(QObject *parent = nullptr);
    // Files are stamped with the clock's local time, and the statistics with the moment they
    // came.
    DevicesStatisticsExporter(const Clock &clock, QObject *parent = nullptr);
    ~DevicesStatisticsExporter() override;

    StatisticsProvider *provider() const { return m_provider; }
    void setProvider(StatisticsProvider *provider);
    int fileFormat() const { return m_fileFormat; }
    void setFileFormat(int format);
    QVariantMap fields() const { return m_fields; }
    void setFields(const QVariantMap &fields);
    bool changesOnly() const { return m_changesOnly; }
    void setChangesOnly(bool changesOnly);

    Q_INVOKABLE void exportToFile();

    // The text of one value for a field of that type ("double", "bool", "int" or another).
    static QString valueText(const QVariant &value, const QString &type);

signals:
    void providerChanged();
    void fileFormatChanged();
    void fieldsChanged();
    void changedOnlyChanged();
    void exportReady();
    void exportStarted();
    void exportFetched();
    void exportFinished(const QString &path);

private slots:
    void onRawStatisticsReceived(const Model::Statistics &statistics);

private:
    const Clock &m_clock;
    QPointer<StatisticsProvider> m_provider;
    int m_fileFormat = 0;
    QVariantMap m_fields;
    bool m_changesOnly = true;
    Model::Statistics m_statistics;
    QDateTime m_receivedAt;
    QList<QFuture<void>> m_tasks;
};
