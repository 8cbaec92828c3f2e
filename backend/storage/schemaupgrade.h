// The one way every database of the server brings its tables up to the layout this
// build writes, whether its version lives in a version table or in PRAGMA user_version.
// Runs on the calling thread, on the client it is given.
#pragma once

#include "storage/dbmanager.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct SchemaLadder
{
    using Step = std::function<bool()>;

    // Names the database or table group in log lines.
    QString what;
    int target = 1;
    // The stored version; no value when it could not be read.
    std::function<std::optional<int>()> readVersion;
    std::function<bool(int)> writeVersion;
    // Makes the version-1 layout in a file that has none (stored version 0).
    Step create;
    // steps[k - 1] turns layout k into k + 1.
    std::vector<Step> steps;
    // What a negative stored version means: true runs the whole ladder as for a new
    // file, false keeps the tables and only writes the target version.
    bool negativeIsNew = false;
};

struct SchemaUpgradeResult
{
    bool ok = false;
    // The version found before the upgrade; -1 when it could not be read.
    int from = -1;
    // Whether any step or the creation ran (and was committed).
    bool changed = false;
};

// In one transaction: at stored version 0 `create`, then every step from the stored version
// up to the target, then the target version is written. A stored version at or above the
// target changes nothing. A failed statement, a step returning false or a failed version
// read or write rolls everything back, so the file keeps its old version; the failure is
// logged with the step that failed.
SchemaUpgradeResult upgradeSchema(DbManager::Client &client, const SchemaLadder &ladder);

// PRAGMA user_version of the client's file; no value when it could not be read.
std::optional<int> readUserVersion(DbManager::Client &client);
// A ladder whose version is the file's PRAGMA user_version.
SchemaLadder userVersionLadder(DbManager::Client &client, const QString &what, int target);
