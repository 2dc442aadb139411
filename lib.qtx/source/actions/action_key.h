#pragma once

// Command keys (byte strings): "Act" + a name for commands, menu paths of
// "/"-joined names for menus, key + ">" + a number for the variants of a
// parameterised command, and key + ":" + an encoded parameter for the
// custom actions that users make from a parameterised command.
//
// The parameter of a custom action is a QVariant written with QDataStream
// in a fixed stream version and then in standard Base64 with padding, so
// that the key of a stored custom action never changes with the Qt build
// and the encoded part never holds ":".

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

using TActionKey = QByteArray;

bool ActionKeyHasParameter(const TActionKey& key);
// The part before the first ":" (the whole key without one).
TActionKey ActionKeyBase(const TActionKey& key);
// The decoded parameter; invalid without ":" or when the part does not decode.
QVariant ActionKeyParameter(const TActionKey& key);
QString ActionKeyParameterText(const TActionKey& key);
TActionKey MakeParameterisedActionKey(const TActionKey& baseKey, const QVariant& parameter);
// The name followed by n in decimal when n > 0, else the name.
TActionKey ActionKeyWithNumber(const TActionKey& name, int n);
// The command of a ">" variant: the part before the first ">".
TActionKey ActionKeyVariantBase(const TActionKey& key);
