#include "foundation/settings/auto_setting.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/run_mode.h"

#include <cstring>
#include <memory>

namespace {

// Constant-initialised, so that groups of any translation unit may register
// during static initialisation.
TFlexList<TAutoSetting>* groupList = nullptr;

// The list's bit 1: the list of the settings registry.
constexpr uint32_t kSettingsListFlag = 0x2;

constexpr const char* kSettingsArchiveName = "GlobalObjects";
constexpr const char* kOwnFileSection = "bas";

// Frees a list that EndSettingsScope did not release, at process exit. The
// groups are not touched: the list does not own them.
struct TGroupListReleaser
{
    ~TGroupListReleaser()
    {
        delete groupList;
        groupList = nullptr;
    }
};

bool IsSectionOrCallbackKind(int32_t kind)
{
    return kind == 4 || kind == 5 || kind == 6 || kind == 7;
}

// "key/name/path/title" for the start-up and quitting logs.
QByteArray LogText(const TAutoSetting& group)
{
    return group.key + '/' + group.name + '/' + group.path.toUtf8() + '/' + group.title;
}

template <typename Step>
void ForEachGroup(bool lastFirst, Step step)
{
    if (!groupList)
        return;
    TAutoSetting* group = lastFirst ? groupList->tail() : groupList->head();
    while (group) {
        TAutoSetting* following = lastFirst ? TFlexList<TAutoSetting>::prev(group) : TFlexList<TAutoSetting>::next(group);
        step(*group);
        group = following;
    }
}

} // namespace

// ---------------------------------------------------------------- TAutoSetting

TAutoSetting::TAutoSetting(int32_t sortKey, const char* name, int32_t kind, uint32_t flags, const char* key,
                           const QString& path, const char* title, void* owner)
    : key(key)
    , name(name)
    , path(path)
    , title(title)
    , flags(flags)
    , sortKey(sortKey)
    , owner(owner)
    , kind(kind)
{
}

TAutoSetting::TAutoSetting(int32_t sortKey, const char* name, int32_t kind)
    : TAutoSetting(sortKey, name, kind, kind == 7 ? uint32_t(BinaryFile) : 0u, nullptr, QString(), nullptr, nullptr)
{
    registerGroup();
}

TAutoSetting::TAutoSetting(int32_t sortKey, const char* name, TFileCallback read, TFileCallback write,
                           const char* key, const QString& path, const char* title, uint32_t flags)
    : TAutoSetting(sortKey, name, 2, flags, key, path, title, nullptr)
{
    readFn.file = read;
    writeFn.file = write;
    registerGroup();
}

TAutoSetting::TAutoSetting(int32_t sortKey, const char* name, TArchiveReadCallback read, TArchiveWriteCallback write,
                           const char* key, const QString& path, const char* title, uint32_t flags)
    : TAutoSetting(sortKey, name, 3, (flags & (BinaryFile | XmlFile)) ? flags : flags | BinaryFile, key, path, title,
                   nullptr)
{
    readFn.archive = read;
    writeFn.archive = write;
    registerGroup();
}

TAutoSetting::TAutoSetting(int32_t sortKey, const char* name, TOwnerReadCallback read, TOwnerWriteCallback write,
                           void* owner)
    : TAutoSetting(sortKey, name, 5, 0, nullptr, QString(), nullptr, owner)
{
    readFn.owner = read;
    writeFn.owner = write;
    registerGroup();
}

TAutoSetting::TAutoSetting(int32_t sortKey, const char* name, TOwnerReadCallback read, TOwnerStateCallback write,
                           void* owner)
    : TAutoSetting(sortKey, name, 6, 0, nullptr, QString(), nullptr, owner)
{
    readFn.owner = read;
    writeFn.ownerState = write;
    registerGroup();
}

TAutoSetting::~TAutoSetting()
{
    runReleaseActions();
    delete releaseList;
}

int32_t TAutoSetting::obj_compare(const TObject& other, int64_t) const
{
    const auto& group = static_cast<const TAutoSetting&>(other);
    if (sortKey != group.sortKey)
        return sortKey < group.sortKey ? -1 : 1;
    if ((kind == 1) != (group.kind == 1))
        return kind == 1 ? -1 : 1;
    // strcmp compares as unsigned characters.
    return std::strcmp(name.constData(), group.name.constData());
}

void TAutoSetting::read(TArchiveDeserializer&) {}

void TAutoSetting::write(TArchiveSerializer&) {}

void TAutoSetting::loadHook(TArchiveDeserializer*) {}

void TAutoSetting::saveHook(bool, TArchiveSerializer*) {}

void TAutoSetting::registerGroup()
{
    if (!groupList) {
        // Made before the first group finishes its construction, so it ends
        // after every static group.
        static TGroupListReleaser releaser;
        groupList = new TFlexList<TAutoSetting>(0);
        groupList->list.flags |= kSettingsListFlag;
    }
    if (name.isEmpty())
        name = QByteArrayLiteral("M____");
    groupList->insertSorted(this);
}

std::vector<std::function<void()>>& TAutoSetting::releaseActions()
{
    if (!releaseList)
        releaseList = new std::vector<std::function<void()>>;
    return *releaseList;
}

void TAutoSetting::runReleaseActions()
{
    if (!releaseList)
        return;
    // An action may append further actions; they run in the same pass.
    while (!releaseList->empty()) {
        std::function<void()> action = std::move(releaseList->back());
        releaseList->pop_back();
        if (action)
            action();
    }
}

void TAutoSetting::load(TArchiveDeserializer* reader)
{
    try {
        switch (kind) {
        case 1:
        case 4:
            loadHook(reader);
            break;
        case 5:
        case 6:
            if (readFn.owner)
                owner = readFn.owner(owner, reader);
            break;
        case 7:
            if (reader) {
                // Called whether or not the section exists: the group then
                // reads the defaults it passes.
                TArchiveReadSection section(*reader, TArchiveKey(name, 0));
                if (readFn.archive)
                    readFn.archive(*reader);
                else
                    read(*reader);
            }
            break;
        default:
            loadOwnFile();
            break;
        }
    } catch (...) {
        // The group keeps whatever values it has.
    }
}

void TAutoSetting::loadOwnFile()
{
    modified = false;
    // Without a settings folder the path would name a file of the current folder.
    if (folder.isEmpty())
        return;
    const TPath fullPath(folder, path);
    if (kind == 2) {
        if (readFn.file)
            readFn.file(fullPath, *this);
    } else if (kind == 3) {
        if (!PathExists(fullPath, kPathFile))
            return;
        TArchiveDeserializer reader((flags & XmlFile) ? 1 : 0, fullPath, true, true);
        if (reader.archiveName() != key)
            return;
        TArchiveReadSection section(reader, kOwnFileSection);
        if (section.exists() && readFn.archive)
            readFn.archive(reader);
    }
}

void TAutoSetting::save(bool force, TArchiveSerializer* writer)
{
    try {
        switch (kind) {
        case 1:
            saveHook(force, writer);
            break;
        case 4:
            saveHook(force, writer);
            runReleaseActions();
            break;
        case 5:
            if (writeFn.owner) {
                writeFn.owner(owner, force, writer);
                runReleaseActions();
            }
            break;
        case 6:
            if (writeFn.ownerState) {
                writeFn.ownerState(owner, writer);
                runReleaseActions();
            }
            break;
        case 7:
            if (writer) {
                {
                    TArchiveWriteSection section(*writer, TArchiveKey(name, 0));
                    if (writeFn.archive)
                        writeFn.archive(*writer);
                    else
                        write(*writer);
                }
                runReleaseActions();
            }
            break;
        default:
            saveOwnFile(force);
            break;
        }
    } catch (...) {
        // One group's failure never stops the others.
    }
}

void TAutoSetting::saveOwnFile(bool force)
{
    if (!force && !modified)
        return;
    if (folder.isEmpty())
        return;
    const TPath fullPath(folder, path);
    CreateDirectoryWithMessage(TPath::parentPath(fullPath), false);
    if (kind == 2) {
        if (writeFn.file)
            writeFn.file(fullPath, *this);
        modified = false;
    } else if (kind == 3) {
        TArchiveSerializer writer((flags & XmlFile) ? 1 : 0, key, fullPath);
        {
            TArchiveWriteSection section(writer, kOwnFileSection);
            if (writeFn.archive)
                writeFn.archive(writer);
        }
        // A file that could not be written leaves the group modified.
        if (writer.saveAs(fullPath, true, false, false))
            modified = false;
    }
}

// ---------------------------------------------------------------- the settings file

TFlexList<TAutoSetting>* AutoSettingList()
{
    return groupList;
}

void LoadAutoSettings(const QString& settingsFolder, const QString& fileName)
{
    const TPath filePath(settingsFolder, fileName);
    std::unique_ptr<TArchiveDeserializer> reader;
    if (!PathExists(filePath, kPathFile)) {
        reader = std::make_unique<TArchiveDeserializer>(0, true);
    } else {
        try {
            reader = std::make_unique<TArchiveDeserializer>(0, filePath, true, true);
            if (reader->archiveName() != kSettingsArchiveName)
                reader.reset();
        } catch (...) {
            // A damaged or unreadable file: the section groups keep their values.
            reader.reset();
        }
    }

    ForEachGroup(false, [&](TAutoSetting& group) {
        group.folder = settingsFolder;
        if (!IsSectionOrCallbackKind(group.kind) && !(group.flags & TAutoSetting::LoadAtStart))
            return;
        try {
            if (LogStartup().isInfoEnabled())
                qCInfo(LogStartup).noquote() << "Loading Auto Setting:" << LogText(group);
            group.load(reader.get());
            if (LogStartup().isInfoEnabled())
                qCInfo(LogStartup).noquote() << "Loaded";
        } catch (...) {
            // Ends only this group's turn.
        }
    });
}

void SaveAutoSettings(const QString& settingsFolder, const QString& fileName)
{
    if (!groupList)
        return;
    const TPath filePath(settingsFolder, fileName);
    TArchiveSerializer writer(0, kSettingsArchiveName, filePath);

    ForEachGroup(true, [&](TAutoSetting& group) {
        const bool saving = IsSectionOrCallbackKind(group.kind)
            || (group.flags & (TAutoSetting::SaveAtExit | TAutoSetting::AlwaysSave));
        if (!saving)
            return;
        try {
            if (LogQuitting().isInfoEnabled())
                qCInfo(LogQuitting).noquote() << "Saving auto Setting:" << LogText(group);
            group.save(group.flags & TAutoSetting::AlwaysSave, &writer);
            if (LogQuitting().isInfoEnabled())
                qCInfo(LogQuitting).noquote() << "Saved";
        } catch (...) {
            // Ends only this group's turn.
        }
    });

    writer.finish();
    // Test modes never touch the user's settings file.
    if (IsRegularRun() && !filePath.isEmpty())
        writer.saveAs(filePath, false, false, false);
}

TAutoSettingsHolder::TAutoSettingsHolder(const QString& settingsFolder, const QString& fileName)
    : m_folder(settingsFolder)
    , m_fileName(fileName)
{
    LoadAutoSettings(m_folder, m_fileName);
}

TAutoSettingsHolder::~TAutoSettingsHolder()
{
    SaveAutoSettings(m_folder, m_fileName);
}

void BeginSettingsScope()
{
    ForEachGroup(false, [](TAutoSetting& group) {
        if (group.kind == 1)
            group.load(nullptr);
    });
}

void EndSettingsScope()
{
    ForEachGroup(true, [](TAutoSetting& group) {
        if (group.kind == 1)
            group.save(false, nullptr);
    });
    delete groupList;
    groupList = nullptr;
}
