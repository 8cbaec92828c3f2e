// The readers of the saved connections' databases, files a user may bring from another
// machine or an older client: the client's own table of connections, each with its
// password as stored and its storage map as JSON text, and the connections an older client
// kept in its offline-storage database. A database that cannot be read gives no rows; a
// storage text that is no JSON object an empty map. Any thread, each with its own client.
#pragma once

#include "storage/dbmanager.h"

#include <QString>
#include <QVariantMap>

#include <vector>

class QFileInfo;
class SecretProtector;

struct StoredConnection
{
    QString name;
    QString address;
    QString login;
    // As the table holds it: protected, or in the clear as an older client stored it.
    QString password;
    QVariantMap storage;
};

struct OlderConnection
{
    QString name;
    QString address;
    QString login;
    QString password;
    double scale = 0;
};

std::vector<StoredConnection> readStoredConnections(DbManager::Client &client);
QVariantMap readConnectionStorage(const QByteArray &text);

// The rows of the older client's "ConnectionTabs" table in that database file.
std::vector<OlderConnection> readOlderConnections(const QFileInfo &file);

struct StoredPassword
{
    // A protected one that does not decrypt (logged) reads as empty: the operator enters it
    // anew.
    QString plain;
    // Stored in the clear by an older client: to be stored protected from now on.
    bool inClear = false;
};

StoredPassword readStoredPassword(const QString &stored, SecretProtector &protector);
