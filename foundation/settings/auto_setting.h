#pragma once

// Settings groups: every persistent preference lives in one static object of
// a TAutoSetting_<group name> class. Each group registers itself while
// static objects are constructed, in one global list ordered by sort key, and
// says by its kind how it is loaded and saved: as a section of the settings
// file "Preferences/General.dat" (kind 7), as a file of its own below the
// settings folder (kinds 2 and 3), through callbacks that own a global object
// (kinds 5 and 6) or through hooks (kinds 1 and 4).
//
// Lower sort keys load earlier and save later: 100 for the foundation's
// groups, 101 for the resampler library, 102 for the application framework,
// 200 for everything else.
//
// Main thread only: registration runs during static initialisation, loading
// and saving during start-up and stop. No lock.

#include "foundation/containers/object_list.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

class TArchiveDeserializer;
class TArchiveSerializer;
class TPath;

class TAutoSetting : public TListElement
{
public:
    enum EFlags : uint32_t {
        LoadAtStart = 0x1, // kinds 0 to 3: loaded with the settings file
        SaveAtExit = 0x2,  // kinds 0 to 3: saved with the settings file
        AlwaysSave = 0x4,  // as SaveAtExit, and saved even when not modified
        BinaryFile = 0x10, // kind 3: the group's file is a binary archive
        XmlFile = 0x20,    // kind 3: the group's file is an XML archive
    };

    // Kind 2: the group's file, already joined to the settings folder.
    using TFileCallback = void (*)(const TPath& fullPath, TAutoSetting& group);
    // Kinds 3 and 7: inside the section of the group.
    using TArchiveReadCallback = void (*)(TArchiveDeserializer& reader);
    using TArchiveWriteCallback = void (*)(TArchiveSerializer& writer);
    // Kinds 5 and 6: the archive is null when the settings file could not be
    // read. The read callback returns the new owner.
    using TOwnerReadCallback = void* (*)(void* owner, TArchiveDeserializer* reader);
    using TOwnerWriteCallback = void (*)(void* owner, bool force, TArchiveSerializer* writer); // kind 5
    using TOwnerStateCallback = void (*)(void* owner, TArchiveSerializer* writer);             // kind 6

    // The callbacks of a group; only those of its kind are set.
    struct TReadFn
    {
        TFileCallback file = nullptr;
        TArchiveReadCallback archive = nullptr;
        TOwnerReadCallback owner = nullptr;
    };
    struct TWriteFn
    {
        TFileCallback file = nullptr;
        TArchiveWriteCallback archive = nullptr;
        TOwnerWriteCallback owner = nullptr;
        TOwnerStateCallback ownerState = nullptr;
    };

    // Kinds 1, 4 and 7 (kind 7 adds BinaryFile to the flags).
    TAutoSetting(int32_t sortKey, const char* name, int32_t kind);
    // Kind 2.
    TAutoSetting(int32_t sortKey, const char* name, TFileCallback read, TFileCallback write, const char* key,
                 const QString& path, const char* title, uint32_t flags);
    // Kind 3; BinaryFile is added when the flags name neither file form.
    TAutoSetting(int32_t sortKey, const char* name, TArchiveReadCallback read, TArchiveWriteCallback write,
                 const char* key, const QString& path, const char* title, uint32_t flags);
    // Kind 5.
    TAutoSetting(int32_t sortKey, const char* name, TOwnerReadCallback read, TOwnerWriteCallback write, void* owner);
    // Kind 6.
    TAutoSetting(int32_t sortKey, const char* name, TOwnerReadCallback read, TOwnerStateCallback write, void* owner);
    TAutoSetting(const TAutoSetting&) = delete;
    TAutoSetting& operator=(const TAutoSetting&) = delete;
    // Runs the release actions. The group stays linked: the list is gone by
    // the time static groups are destroyed.
    ~TAutoSetting() override;

    // The list order: sort key, then kind 1 first, then the names in byte order.
    int32_t obj_compare(const TObject& other, int64_t context) const override;

    // Kind 7 (unless a read callback is set): the group's values, inside its
    // section. Readers pass the current values as defaults.
    virtual void read(TArchiveDeserializer& reader);
    virtual void write(TArchiveSerializer& writer);
    // Kinds 1 and 4; the archive is null outside the settings file.
    virtual void loadHook(TArchiveDeserializer* reader);
    virtual void saveHook(bool force, TArchiveSerializer* writer);

    // Enters the group into the global list; named "M____" when unnamed.
    void registerGroup();

    // One group by its kind; every exception is caught, and the group keeps
    // whatever values it has. Owners call save to write their group at once.
    void load(TArchiveDeserializer* reader);
    void save(bool force, TArchiveSerializer* writer);

    // Actions that free what a hook made; run last appended first, at save
    // (kinds 4 to 7) and at destruction.
    std::vector<std::function<void()>>& releaseActions();
    void runReleaseActions();

    QByteArray key;   // kind 3: the archive name of the group's file
    QByteArray name;  // the section name in the settings file (kind 7)
    QString path;     // kinds 2 and 3: the group's file, relative to the settings folder
    QByteArray title; // kinds 2 and 3: display title
    QString folder;   // the settings folder, stored into every group when the settings file loads
    uint32_t flags = 0;
    int32_t sortKey = 0;
    void* owner = nullptr; // kinds 5 and 6
    std::vector<std::function<void()>>* releaseList = nullptr; // null until first used
    TReadFn readFn;
    TWriteFn writeFn;
    int32_t kind = 0;
    bool modified = false; // set by the owner when a value changed

private:
    TAutoSetting(int32_t sortKey, const char* name, int32_t kind, uint32_t flags, const char* key,
                 const QString& path, const char* title, void* owner);
    void loadOwnFile();
    void saveOwnFile(bool force);
};

// The registered groups in list order; null before the first registration and
// after EndSettingsScope. The list does not own its groups.
TFlexList<TAutoSetting>* AutoSettingList();

// Loads "file name" below the settings folder: every section group, every
// hook and callback group, and the groups marked LoadAtStart, first to last.
// A missing file gives every group its defaults; a damaged or foreign one
// loads no section group and calls the others without archive.
void LoadAutoSettings(const QString& settingsFolder, const QString& fileName);
// Saves the groups last to first into a new archive "GlobalObjects" and, in a
// regular run only, writes it over the file as a whole.
void SaveAutoSettings(const QString& settingsFolder, const QString& fileName);

// Loads the settings file while it lives and saves it when it ends. The
// start-up creates one for "Preferences/General.dat" below the settings folder.
class TAutoSettingsHolder
{
public:
    TAutoSettingsHolder(const QString& settingsFolder, const QString& fileName);
    ~TAutoSettingsHolder();
    TAutoSettingsHolder(const TAutoSettingsHolder&) = delete;
    TAutoSettingsHolder& operator=(const TAutoSettingsHolder&) = delete;

    const QString& settingsFolder() const { return m_folder; }
    const QString& fileName() const { return m_fileName; }

private:
    QString m_folder;
    QString m_fileName;
};

// The first and last steps of the program's run: the start hooks of the kind 1
// groups, first to last; at the end their exit hooks, last to first, after
// which the list is released (the groups stay alive).
void BeginSettingsScope();
void EndSettingsScope();
