// Keeps the user's blueprints as node graphs in five tables of the "storage" database;
// the built-in blueprints are never stored. Owned and called by the actions controller.
#pragma once

#include "model/actionblueprint.h"
#include "storage/sqlstoragebase.h"

#include <QUuid>

#include <vector>

class BlueprintStorage : public SqlStorageBase
{
public:
    explicit BlueprintStorage(DbManager *manager);

    bool createOrUpgrade();

    // Every stored blueprint with its whole graph. A blueprint whose graph could not be
    // read completely is left out rather than handed back with nodes missing, and *ok is
    // then false, as it is (with nothing returned) when the list could not be read.
    std::vector<Model::ActionBlueprint> load(bool *ok = nullptr);
    // Writes nothing for a built-in blueprint and reports false. All or nothing: a
    // blueprint whose uid is already stored keeps what it had.
    bool add(const Model::ActionBlueprint &blueprint);
    // Replaces the stored graph in one transaction, so a failed insertion keeps the
    // blueprint as it was stored.
    bool change(const Model::ActionBlueprint &blueprint);
    // The cascades take the nodes with their inputs, outputs and properties along.
    bool remove(const QUuid &uid);

private:
    bool insert(const Model::ActionBlueprint &blueprint);
    bool insertNode(const Model::NodeInstance &node, const QUuid &blueprintUid);
    bool readNodes(Model::ActionBlueprint &blueprint);
    bool updateEnumLimits();
};
