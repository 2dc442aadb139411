#pragma once

// Small named values that belong to no document and no settings group of
// their own: four process-wide maps (booleans, 32-bit integers, doubles,
// strings) keyed by byte strings, kept in the settings file as the group
// "__GlobalMap__". Only the booleans have accessors; whatever the file holds
// in the other maps is loaded at start and written back unchanged at exit.
// Main thread only; no lock.

#include "foundation/settings/auto_setting.h"

#include <QtCore/QByteArray>

// False when the key was never set. Never inserts.
bool GetGlobalBool(const QByteArray& key);
// Stores or replaces the value.
void SetGlobalBool(const QByteArray& key, bool value);

// The group of the four maps; a section of the settings file. Each map that
// holds entries is a section ("__globalBools", "__globalInts",
// "__globalDoubles", "__globalStrings") with "cnt" and, per entry i, the key
// bytes in the section "key" i and the value under "val" i. Reading replaces
// all four maps.
class TAutoSetting___GlobalMap__ final : public TAutoSetting
{
public:
    TAutoSetting___GlobalMap__();

    void read(TArchiveDeserializer& reader) override;
    void write(TArchiveSerializer& writer) override;
};
