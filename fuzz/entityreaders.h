// The entity readers of the API, by the name an entity travels under: the resource of a
// request the server reads, the topic of a publication or the resource of a reply the
// client reads. The readers are the ones the resources and the communicator call; each
// record read is written back as the other side would send it.
#pragma once

#include "model/jsonapientity.h"

#include <QStringList>
#include <QStringView>
#include <QVersionNumber>

// Reads `entity` with every reader used for entities under `name` ("devices",
// "blueprints" and so on). False when no reader takes entities of that name.
bool fuzzReadEntity(QStringView name, const JsonAPI::Entity &entity,
                    const QVersionNumber &peerVersion);

// The names `fuzzReadEntity` knows, for the dictionaries and the seed corpora.
QStringList fuzzEntityNames();
