// Direct access to an SQLite file for tests, beside the code under test: each
// call opens its own connection, runs one statement and closes it again.
#pragma once

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <utility>

class SqliteFile
{
public:
    explicit SqliteFile(QString path)
        : path(std::move(path))
    { }

    // Every row of the statement's result, each as the list of its column values;
    // an empty list when the statement fails (the failure is printed).
    QList<QVariantList> rows(const QString &sql) const
    {
        QList<QVariantList> result;
        run(sql, [&result](QSqlQuery &query) {
            while (query.next()) {
                QVariantList row;
                for (int column = 0; column < query.record().count(); ++column)
                    row.append(query.value(column));
                result.append(row);
            }
        });
        return result;
    }

    QVariant value(const QString &sql) const
    {
        const QList<QVariantList> all = rows(sql);
        return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
    }

    bool exec(const QString &sql) const
    {
        return run(sql, [](QSqlQuery &) {});
    }

private:
    template<typename Callback>
    bool run(const QString &sql, Callback callback) const
    {
        const QString name = QUuid::createUuid().toString();
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(db);
                ok = query.exec(sql);
                if (ok)
                    callback(query);
                else
                    qWarning() << "test statement failed:" << sql << query.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    QString path;
};
