// "user" entity: a user's login, group, zone whitelist and access list, and in
// requests that set a password, the password. Pure functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/userinfo.h"

#include <QStringList>

namespace JsonAPI::UserInfo {

// Never carries a password, whatever the record holds: the form for every list,
// reply and removal, and the only one a server writes.
QVariant toVariant(const Model::UserInfo &user);
// Adds the password (Base64 of its UTF-8 bytes) when the record holds one. Only for
// the client's add and change requests: a password never travels anywhere else.
QVariant toVariantWithPassword(const Model::UserInfo &user);
// Holds a password only when the entity has the key; an empty or null value gives an
// empty password, which differs from none. Null and [] lists are kept apart.
Model::UserInfo fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();
// The attributes of the entity that read as another value than was sent, by their keys:
// "password" when it is no Base64, or not of UTF-8 bytes (stored, it would be a password
// nobody typed, and that login would never work).
QStringList unreadableValues(const Entity &entity);

} // namespace JsonAPI::UserInfo
