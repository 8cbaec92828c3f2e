/*
 * Copies saved connections from SQL tables into plain structs, passwords exactly as stored.
 * Turning such a password into its plain text is a separate step, readStoredPassword, which needs
 * a SecretProtector.
 */
#include "communicator/storedconnections.h"

#include "communicator/secretprotector.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

std::vector<StoredConnection> readStoredConnections(DbManager::Client &client)
{
    std::vector<StoredConnection> read;
    client.exec(u"SELECT name, address, login, password, storage FROM Connections"_s,
                [&read](QSqlQuery &query) {
                    while (query.next()) {
                        StoredConnection row;
                        row.name = query.value(0).toString();
                        row.address = query.value(1).toString();
                        row.login = query.value(2).toString();
                        row.password = query.value(3).toString();
                        row.storage = readConnectionStorage(query.value(4).toByteArray());
                        read.push_back(std::move(row));
                    }
                });
    return read;
}

QVariantMap readConnectionStorage(const QByteArray &text)
{
    // Text that does not parse, and a JSON array such as [1,2], both give an empty object here.
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

std::vector<OlderConnection> readOlderConnections(const QFileInfo &file)
{
    std::vector<OlderConnection> read;
    DbManager database(file.dir(), file.fileName(), DbManager::Memory);
    DbManager::Client client = database.open();
    client.exec(u"SELECT name, address, login, password, scale FROM ConnectionTabs"_s,
                [&read](QSqlQuery &query) {
                    // Filled by position: the SELECT's column order must match the field order of
                    // OlderConnection. A scale that is no number becomes 0.
                    while (query.next())
                        read.push_back({query.value(0).toString(), query.value(1).toString(),
                                        query.value(2).toString(), query.value(3).toString(),
                                        query.value(4).toDouble()});
                });
    client.close();
    return read;
}

StoredPassword readStoredPassword(const QString &stored, SecretProtector &protector)
{
    // An empty text gives an empty password not marked as clear; "abc" comes back unchanged and
    // marked. A protected one may trigger the protector's first key read, with its wait.
    if (stored.isEmpty() || SecretProtector::isProtected(stored))
        return {protector.unprotect(stored).value_or(QString()), false};
    return {stored, true};
}
