#include "storage/schemaupgrade.h"

#include "storage/storagelogging.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

SchemaUpgradeResult upgradeFailed(DbManager::Transaction &transaction, const SchemaLadder &ladder,
                           int from, const QString &what)
{
    transaction.rollback();
    qCWarning(lcTarvikStorage).noquote()
            << u"%1 could not be upgraded: %2 failed; it stays at version %3"_s
                       .arg(ladder.what, what)
                       .arg(from);
    return {false, from, false};
}

} // namespace

SchemaUpgradeResult upgradeSchema(DbManager::Client &client, const SchemaLadder &ladder)
{
    DbManager::Transaction transaction(client);
    const std::optional<int> read = ladder.readVersion ? ladder.readVersion() : std::nullopt;
    if (!read) {
        transaction.rollback();
        qCWarning(lcTarvikStorage).noquote()
                << u"%1 could not be upgraded: its version cannot be read"_s.arg(ladder.what);
        return {false, -1, false};
    }
    const int stored = *read;
    if (stored >= ladder.target) {
        const bool ok = transaction.finish();
        if (!ok)
            qCWarning(lcTarvikStorage).noquote()
                    << u"%1 could not be checked at version %2"_s.arg(ladder.what).arg(stored);
        return {ok, stored, false};
    }

    const bool fresh = stored == 0 || (stored < 0 && ladder.negativeIsNew);
    bool changed = false;
    if (fresh && ladder.create) {
        if (!ladder.create())
            return upgradeFailed(transaction, ladder, stored, u"the creation of version 1"_s);
        changed = true;
    }
    // A negative stored version that is not taken for a new file matches no step: the
    // tables are left as they are and only the version is brought up to date.
    const bool climb = fresh || stored > 0;
    for (int k = std::max(fresh ? 1 : stored, 1); climb && k < ladder.target; ++k) {
        const size_t index = size_t(k - 1);
        if (index >= ladder.steps.size() || !ladder.steps[index])
            continue;
        if (!ladder.steps[index]())
            return upgradeFailed(transaction, ladder, stored, u"step %1 to %2"_s.arg(k).arg(k + 1));
        changed = true;
    }
    if (!ladder.writeVersion || !ladder.writeVersion(ladder.target))
        return upgradeFailed(transaction, ladder, stored, u"writing version %1"_s.arg(ladder.target));
    if (!transaction.finish()) {
        qCWarning(lcTarvikStorage).noquote()
                << u"%1 could not be upgraded: version %2 was not committed; it stays at version %3"_s
                           .arg(ladder.what)
                           .arg(ladder.target)
                           .arg(stored);
        return {false, stored, false};
    }
    return {true, stored, changed};
}

std::optional<int> readUserVersion(DbManager::Client &client)
{
    std::optional<int> version;
    const bool ok = client.exec(u"PRAGMA user_version;"_s, [&version](QSqlQuery &query) {
        if (query.next())
            version = query.value(0).toInt();
    });
    return ok ? version : std::nullopt;
}

SchemaLadder userVersionLadder(DbManager::Client &client, const QString &what, int target)
{
    SchemaLadder ladder;
    ladder.what = what;
    ladder.target = target;
    ladder.readVersion = [&client] {
        return readUserVersion(client);
    };
    ladder.writeVersion = [&client](int version) {
        // The pragma takes no bound value; the number is ours, never outside input.
        return client.exec(u"PRAGMA user_version = %1;"_s.arg(version))
               && readUserVersion(client) == version;
    };
    return ladder;
}
