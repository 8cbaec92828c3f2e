// One line of a chart as a list model: a row per point, its value under the role "value".
// `StatisticsChartsHelper` fills it natively during a plotting run, so that a year of samples
// reaches the chart without a JavaScript object per point. GUI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>

class ChartLineModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ValueRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<double> &values() const { return m_values; }
    // Adds rows after the last, in one insertion.
    void append(const QList<double> &values);
    // Replaces every row, in one reset.
    void setValues(const QList<double> &values);
    Q_INVOKABLE void clear();

private:
    QList<double> m_values;
};
