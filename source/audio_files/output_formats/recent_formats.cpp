#include "source/audio_files/output_formats/recent_formats.h"

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>

namespace {

constexpr const char* kRecentFormatsRootName = "TAudioFileFormatConfigPtr";
// A damaged count must not make the reader walk billions of absent items.
constexpr qint32 kMaxRecentFormats = 65536;

std::list<TAudioFileFormatConfig>& List()
{
    static std::list<TAudioFileFormatConfig> list;
    return list;
}

bool g_changed = false;

void ReadGroupFile(const TPath& fullPath, TAutoSetting&)
{
    LoadRecentFormats(fullPath.toSystemPath());
}

void WriteGroupFile(const TPath& fullPath, TAutoSetting&)
{
    SaveRecentFormats(fullPath.toSystemPath());
}

class TAutoSetting_AudioFileFormat final : public TAutoSetting
{
public:
    TAutoSetting_AudioFileFormat()
        : TAutoSetting(200, "AudioFileFormat", &ReadGroupFile, &WriteGroupFile, kRecentFormatsRootName,
                       QStringLiteral("Presets/AudioFileFormat/Recents.dat"), "Audio File format presets",
                       LoadAtStart | SaveAtExit)
    {
    }
};

TAutoSetting_AudioFileFormat audioFileFormatGroup;

void ReadItems(TArchiveDeserializer& reader, const char* itemName)
{
    auto& list = List();
    const qint32 count = std::clamp(reader.readInt(0, "cnt"), 0, kMaxRecentFormats);
    const qint32 older = count == 0 ? std::clamp(reader.readInt(0, "Siz"), 0, kMaxRecentFormats) : 0;
    const char* name = count != 0 ? itemName : "E";
    for (qint32 i = 0; i < std::max(count, older); ++i) {
        TAudioFileFormatConfig preset;
        if (preset.readFrom(reader, TArchiveKey(name, i)))
            list.push_back(preset);
    }
}

} // namespace

std::list<TAudioFileFormatConfig>& RecentFormats()
{
    return List();
}

bool& RecentFormatsChanged()
{
    return g_changed;
}

TAudioFileFormatConfig* FindRecentFormat(const QByteArray& contextName, int32_t fileType, int32_t audioFormat)
{
    auto& list = List();
    if (list.empty())
        return nullptr;
    if (audioFormat == 0) {
        if (!contextName.isEmpty())
            for (TAudioFileFormatConfig& entry : list)
                if (entry.contextName == contextName)
                    return &entry;
        return &list.front();
    }
    TAudioFileFormatConfig* candidate = nullptr;
    for (TAudioFileFormatConfig& entry : list) {
        if (entry.audioFormat != audioFormat)
            continue;
        if (fileType == 0 || entry.fileType == fileType) {
            if (contextName.isEmpty() || entry.contextName == contextName)
                return &entry;
            candidate = &entry;
        } else if (!candidate) {
            candidate = &entry;
        }
    }
    return candidate;
}

TAudioFileFormatConfig& RememberRecentFormat(const QByteArray& contextName, const TAudioFileFormatConfig& preset)
{
    auto& list = List();
    // Copied first: preset may be the entry that goes.
    TAudioFileFormatConfig copy(preset);
    copy.contextName = contextName;
    if (TAudioFileFormatConfig* old = FindRecentFormat(contextName, preset.fileType, preset.audioFormat))
        list.remove_if([old](const TAudioFileFormatConfig& entry) { return &entry == old; });
    list.push_front(copy);
    g_changed = true;
    return list.front();
}

void LoadRecentFormats(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    try {
        TArchiveDeserializer reader(0, path, true, false);
        if (reader.archiveName() != kRecentFormatsRootName)
            return;
        List().clear();
        TArchiveReadSection state(reader, "sta");
        if (state.exists()) {
            ReadItems(reader, "itm");
        } else {
            TArchiveReadSection older(reader, "cfg");
            if (older.exists())
                ReadItems(reader, "itm");
        }
    } catch (...) {
        qWarning().noquote() << "Can't stream from file" << path;
    }
    for (TAudioFileFormatConfig& entry : List())
        entry.updateDerived();
}

void SaveRecentFormats(const QString& path)
{
    auto& list = List();
    if (g_changed) {
        try {
            QDir().mkpath(QFileInfo(path).absolutePath());
            TArchiveSerializer writer(0, kRecentFormatsRootName);
            if (!list.empty()) {
                TArchiveWriteSection state(writer, "sta");
                writer.writeInt(qint32(list.size()), "cnt");
                qint32 i = 0;
                for (const TAudioFileFormatConfig& entry : list)
                    entry.writeTo(writer, TArchiveKey("itm", i++));
            }
            if (!writer.saveAs(path))
                qWarning().noquote() << "Can't serialize to file" << path;
        } catch (...) {
            qWarning().noquote() << "Can't serialize to file" << path;
        }
    }
    list.clear();
    g_changed = false;
}
