// Reading helpers for the storage tests: what a database file holds, asked through a
// storage's own connection.
#pragma once

#include "storage/dbmanager.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

using namespace Qt::StringLiterals;

namespace StorageTest {

// Column names of a table in declaration order.
inline QStringList columns(DbManager::Client &client, const QString &table)
{
    QStringList names;
    client.exec(u"PRAGMA table_info(`%1`)"_s.arg(table), [&names](QSqlQuery &q) {
        while (q.next())
            names << q.value(1).toString();
    });
    return names;
}

inline QStringList tables(DbManager::Client &client)
{
    QStringList names;
    client.exec(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s,
                [&names](QSqlQuery &q) {
                    while (q.next())
                        names << q.value(0).toString();
                });
    return names;
}

// The rows of a version table as "(id, version)" texts; empty when it has none.
inline QString versionRows(DbManager::Client &client, const QString &storageName)
{
    QString rows;
    client.exec(u"SELECT id, version FROM `%1_version_table`"_s.arg(storageName),
                [&rows](QSqlQuery &q) {
                    while (q.next())
                        rows += u"(%1, %2)"_s.arg(q.value(0).toInt()).arg(q.value(1).toInt());
                });
    return rows;
}

// The first row of a query, one variant per column; empty when there is no row.
inline QVariantList firstRow(DbManager::Client &client, const QString &sql,
                             const QVariantMap &bindings = {})
{
    QVariantList row;
    client.exec(sql, bindings, [&row](QSqlQuery &q) {
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
        }
    });
    return row;
}

// Every row of a query as its cells joined by "|", for comparing whole results at once.
inline QStringList rowTexts(DbManager::Client &client, const QString &sql)
{
    QStringList rows;
    client.exec(sql, [&rows](QSqlQuery &q) {
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            rows << cells.join(u'|');
        }
    });
    return rows;
}

// The first value of a query's first row; invalid when there is none.
inline QVariant scalar(DbManager::Client &client, const QString &sql)
{
    const QVariantList row = firstRow(client, sql);
    return row.isEmpty() ? QVariant() : row.first();
}

inline int count(DbManager::Client &client, const QString &table)
{
    const QVariantList row = firstRow(client, u"SELECT count(*) FROM `%1`"_s.arg(table));
    return row.isEmpty() ? -1 : row.first().toInt();
}

} // namespace StorageTest
