#include "source/audio_files/formats/file_format_registry.h"

#include "source/audio_files/formats/file_format_entry.h"
#include "foundation/files/file.h"
#include "foundation/folders/directory_scanner.h"
#include "foundation/folders/library_path.h"
#include "foundation/folders/standard_location.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/file_dialog_filter.h"
#include "foundation/paths/path.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/text/any_string_view.h"
#include "platform/modules/module_file_trust.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QLocale>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct TRegistry
{
    std::vector<TFileFormatEntry*> entries;
    std::vector<QLibrary*> libraries;
    QStringList typeNames;
    SuffixFilter suffixFilter{SuffixFilter::ModeNone};
    std::function<void()> builtInRegistration;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// Texts and keys may point into a plug-in's constant data; the entries
// outlive the library, so they keep private copies.
void OwnTexts(FIO_TFormatInfo& info)
{
    const auto own = [](QString& text) { text = QString(text.constData(), text.size()); };
    info.key = QByteArray(info.key.constData(), info.key.size());
    own(info.name);
    own(info.shortName);
    own(info.readDescriptionExtra);
    own(info.writeDescriptionExtra);
    own(info.readSuffixes);
    own(info.writeSuffixes);
    own(info.defaultSuffix);
    own(info.information);
    own(info.longName);
}

int32_t HostReadFile(FIO_HostFile* handle, int64_t position, void* buffer, int32_t count)
{
    auto* file = dynamic_cast<TFile*>(reinterpret_cast<IFile*>(handle));
    if (!file || count < 0 || (count > 0 && !buffer))
        return -1;
    try {
        if (position != file->position() && file->seek(position, 0, true) < 0)
            return -1;
        // A short read is a failure: the plug-in cannot tell how much came.
        return file->readExact(buffer, count, true) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int64_t HostWriteStream(FIO_HostStream* stream, int64_t position, const void* data, int64_t count)
{
    if (count == 0)
        return 0;
    return stream ? reinterpret_cast<IFioOutputStream*>(stream)->write(position, data, count) : -1;
}

int64_t HostFlushStream(FIO_HostStream* stream, int64_t first, int64_t second)
{
    return stream ? reinterpret_cast<IFioOutputStream*>(stream)->flush(first, second) : -1;
}

int64_t HostReadBackStream(FIO_HostStream* stream, int64_t position, void* buffer, int64_t count)
{
    if (count == 0)
        return 0;
    return stream ? reinterpret_cast<IFioOutputStream*>(stream)->readBack(position, buffer, count) : -1;
}

int64_t HostReadBackStreamUnchecked(FIO_HostStream* stream, int64_t position, void* buffer, int64_t count)
{
    return stream ? reinterpret_cast<IFioOutputStream*>(stream)->readBack(position, buffer, count) : -1;
}

void HostText(QString* text, const void* object, intptr_t, int32_t number)
{
    if (!text)
        return;
    *text = object ? static_cast<const IFioTextSource*>(object)->fioText(number) : QString();
}

void* HostAllocate(uint32_t size, int32_t zeroFill)
{
    void* memory = std::malloc(size);
    if (memory && zeroFill)
        std::memset(memory, 0, size);
    return memory;
}

void* HostReallocate(void* pointer, uint32_t size)
{
    return std::realloc(pointer, size);
}

void HostRelease(void* pointer)
{
    if (pointer)
        std::free(pointer);
}

// Deletes the entries at the very end of the run.
class TAutoSetting_FileInputOutputPlugin final : public TAutoSetting
{
public:
    TAutoSetting_FileInputOutputPlugin()
        : TAutoSetting(200, "FileInputOutputPlugin", 4)
    {
    }

    void saveHook(bool, TArchiveSerializer*) override { DeleteFileFormatEntries(); }
};

TAutoSetting_FileInputOutputPlugin fileInputOutputPluginGroup;

} // namespace

FIO_THostInfo MakeFioHostInfo()
{
    FIO_THostInfo host;
    host.readFile = &HostReadFile;
    host.writeStream = &HostWriteStream;
    host.flushStream = &HostFlushStream;
    host.readBackStream = &HostReadBackStream;
    host.readBackStreamUnchecked = &HostReadBackStreamUnchecked;
    host.textOf = &HostText;
    host.allocate = &HostAllocate;
    host.reallocate = &HostReallocate;
    host.release = &HostRelease;
    host.language = int16_t(QLocale().language());
    return host;
}

const std::vector<TFileFormatEntry*>& FileFormatEntries()
{
    return Registry().entries;
}

const std::vector<QLibrary*>& FioLibraries()
{
    return Registry().libraries;
}

const QStringList& AudioTypeNames()
{
    return Registry().typeNames;
}

const SuffixFilter& AudioSuffixFilter()
{
    return Registry().suffixFilter;
}

TFileFormatEntry* LoadFileFormatEntries(FIO_InitFunction init, std::vector<TFileFormatEntry*>* entriesOut)
{
    if (!init)
        return nullptr;
    const FIO_THostInfo host = MakeFioHostInfo();
    TFileFormatEntry* first = nullptr;
    for (int32_t index = 0;; ++index) {
        auto entry = std::make_unique<TFileFormatEntry>();
        if (init(index, &host, &entry->info) == 0)
            break;
        OwnTexts(entry->info);
        entry->buildFilters();
        if (!first)
            first = entry.get();
        if (entriesOut)
            entriesOut->push_back(entry.get());
        Registry().entries.push_back(entry.release());
    }
    return first;
}

TFileFormatEntry* FindFileFormatEntry(int32_t typeId)
{
    for (TFileFormatEntry* entry : Registry().entries) {
        if (entry->info.typeId == typeId)
            return entry;
    }
    return nullptr;
}

TFileFormatEntry* FindFileFormatEntryByKey(const char* key)
{
    if (!key)
        return nullptr;
    for (TFileFormatEntry* entry : Registry().entries) {
        if (entry->info.key == QByteArrayView(key, qsizetype(std::strlen(key))))
            return entry;
    }
    return nullptr;
}

QString FioPluginFolder()
{
    const TPath programFolder(ESpecialLocation::ProgramFolder);
    return TPath(programFolder.text(), SystemFolderPath("Fio")).toSystemPath();
}

void LoadFioPlugins(const QString& folder)
{
    // Only an absolute folder: a relative one would load from wherever the
    // process happens to stand.
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !QDir(folder).exists())
        return;
    for (const QString& found : FindFiles(folder, false, LibraryFilePattern())) {
        const QString systemPath = TPath(found).toSystemPath();
        // Code that another user can change is never run.
        const std::string writable = FindWritableByOthers(systemPath.toStdString());
        if (!writable.empty()) {
            qCWarning(LogStartup).noquote() << QStringLiteral("The file I/O plug-in \"%1\" is not loaded: \"%2\" can be changed by other users")
                                                    .arg(systemPath, QString::fromStdString(writable));
            continue;
        }
        auto library = std::make_unique<QLibrary>(systemPath);
        if (!library->load())
            continue;
        auto init = reinterpret_cast<FIO_InitFunction>(library->resolve("FIO_InitPlugin"));
        std::vector<TFileFormatEntry*> loaded;
        if (!init || !LoadFileFormatEntries(init, &loaded)) {
            library->unload();
            continue;
        }
        for (TFileFormatEntry* entry : loaded)
            entry->sourceLibrary = library.get();
        Registry().libraries.push_back(library.release());
    }
}

void InitFioPlugins()
{
    TScopedLogMarker marker(LogStartup(), "InitFioPlugins");
    LoadFioPlugins(FioPluginFolder());
    if (Registry().builtInRegistration)
        Registry().builtInRegistration();
}

void SetBuiltInFormatRegistration(std::function<void()> registration)
{
    Registry().builtInRegistration = std::move(registration);
}

void InitAudioFileFormat()
{
    TScopedLogMarker marker(LogStartup(), "InitAudioFileFormat");
    TRegistry& registry = Registry();
    QString suffixes = QStringLiteral("|wav|bwf|aif|aiff|au|snd|bin|raw|pcm|ulaw|alaw|w64|amb|ambix|");
    registry.typeNames.append({QStringLiteral("wav"), QStringLiteral("amb, ambix"), QStringLiteral("aif, aiff"),
                               QStringLiteral("au, snd"), QStringLiteral("ulaw"), QStringLiteral("alaw")});
    for (const TFileFormatEntry* entry : registry.entries) {
        for (const QString* list : {&entry->info.readSuffixes, &entry->info.writeSuffixes}) {
            const QStringList parts = SplitSuffixList(*list);
            for (const QString& suffix : parts) {
                if (!suffixes.contains(u'|' + suffix + u'|'))
                    suffixes += suffix + u'|';
            }
            if (list == &entry->info.readSuffixes && !parts.isEmpty())
                registry.typeNames.append(parts.join(QStringLiteral(", ")));
        }
    }
    while (suffixes.startsWith(u'|'))
        suffixes.remove(0, 1);
    while (suffixes.endsWith(u'|'))
        suffixes.chop(1);
    registry.typeNames.sort(Qt::CaseSensitive);
    registry.suffixFilter = SuffixFilter(TAnyStringView(suffixes));
}

void EndFioPlugins()
{
    TScopedLogMarker marker(LogQuitting(), "EndFioPlugins");
    TRegistry& registry = Registry();
    // A file decoder's code lives in its library: it goes before the library.
    for (TFileFormatEntry* entry : registry.entries) {
        if (entry->sourceLibrary)
            entry->info.fileDecoder = nullptr;
    }
    for (QLibrary* library : registry.libraries) {
        library->unload();
        delete library;
    }
    registry.libraries.clear();
    for (TFileFormatEntry* entry : registry.entries)
        entry->sourceLibrary = nullptr;
}

void DeleteFileFormatEntries()
{
    TRegistry& registry = Registry();
    std::vector<TFileFormatEntry*> entries;
    entries.swap(registry.entries);
    for (TFileFormatEntry* entry : entries)
        delete entry;
    registry.typeNames.clear();
}

QString WaveFilterText()
{
    return QCoreApplication::translate("QFile", "{wav}Wave (*.wav;*.bwf)|*.wav;*.bwf");
}

QString AudioSaveFilterText()
{
    QString text = WaveFilterText();
    for (const char* filter :
         {QT_TRANSLATE_NOOP("QFile", "{amb}Ambisonics (*.amb;*.ambix)|*.amb;*.ambix"),
          QT_TRANSLATE_NOOP("QFile", "{aiff}AIFF (*.aif;*.aiff;*.snd)|*.aif;*.aiff;*.snd"),
          QT_TRANSLATE_NOOP("QFile", "{au}Sun/Java (*.au;*.snd)|*.au;*.snd"),
          QT_TRANSLATE_NOOP("QFile", "{ulaw}ULAW - (US telephony format)|*.ulaw"),
          QT_TRANSLATE_NOOP("QFile", "{alaw}ALAW - (EU telephony format)|*.alaw")})
        text += u'|' + QCoreApplication::translate("QFile", filter);
    for (const TFileFormatEntry* entry : Registry().entries) {
        if (entry->canWrite() && !(entry->info.flags & kFioNotInSaveFilter))
            text += u'|' + entry->writeFilter;
    }
    while (text.startsWith(u'|'))
        text.remove(0, 1);
    while (text.endsWith(u'|'))
        text.chop(1);
    return text;
}

TFileDialogFilter MakeAudioSaveFilter()
{
    return TFileDialogFilter(AudioSaveFilterText(), QString(), QString(), true);
}
