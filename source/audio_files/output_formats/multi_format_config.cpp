#include "source/audio_files/output_formats/multi_format_config.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path_rules.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <mutex>

namespace {

// A damaged count must not make the reader walk billions of absent items.
constexpr qint32 kMaxFormats = 4096;

std::mutex g_loaderMutex;
TFormatPresetLoader g_loader;
TFormatPresetResolver g_resolver;

QString ForwardSlashes(QString text)
{
    return text.replace(u'\\', u'/');
}

} // namespace

void SetFormatPresetLoader(TFormatPresetLoader loader, TFormatPresetResolver resolver)
{
    std::lock_guard lock(g_loaderMutex);
    g_loader = std::move(loader);
    g_resolver = std::move(resolver);
}

QString CleanSubfolder(const QString& text)
{
    QStringList kept;
    for (QString part : ForwardSlashes(text).split(u'/', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part == u"." || part == u"..")
            continue;
        // A drive or other root component cannot name a folder below the output.
        if (part.endsWith(u':'))
            continue;
        if (MakeValidFileName(part, false, true, false, FileNameReplacementChar(), true) && part != u".."
            && part != u".")
            kept.append(part);
    }
    return QDir::toNativeSeparators(kept.join(u'/'));
}

QString CleanSuffix(const QString& text)
{
    QString suffix = text;
    suffix.replace(u'/', FileNameReplacementChar()).replace(u'\\', FileNameReplacementChar());
    if (!MakeValidFileName(suffix, false, false, false, FileNameReplacementChar(), false))
        return {};
    while (!suffix.isEmpty() && suffix.back().isSpace())
        suffix.chop(1);
    return suffix;
}

// ---- TMultiFormatEntry -------------------------------------------------------

TMultiFormatEntry::TMultiFormatEntry(const TMultiFormatEntry& other)
    : presetPath(other.presetPath)
    , subfolder(other.subfolder)
    , suffix(other.suffix)
    , active(other.active)
    , m_loaded(other.m_loaded ? std::make_unique<TAudioFileFormatConfig>(*other.m_loaded) : nullptr)
{
}

TMultiFormatEntry& TMultiFormatEntry::operator=(const TMultiFormatEntry& other)
{
    if (this != &other) {
        TMultiFormatEntry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool TMultiFormatEntry::sameAs(const TMultiFormatEntry& other) const
{
    return presetPath == other.presetPath && subfolder == other.subfolder && suffix == other.suffix
           && active == other.active;
}

QString TMultiFormatEntry::presetFilePath() const
{
    std::lock_guard lock(g_loaderMutex);
    return g_resolver ? g_resolver(presetPath) : QString();
}

TAudioFileFormatConfig* TMultiFormatEntry::loadedPreset()
{
    if (m_loaded)
        return m_loaded.get();
    TFormatPresetLoader loader;
    {
        std::lock_guard lock(g_loaderMutex);
        loader = g_loader;
    }
    if (!loader)
        return nullptr;
    std::optional<TAudioFileFormatConfig> preset = loader(presetPath);
    if (!preset)
        return nullptr;
    m_loaded = std::make_unique<TAudioFileFormatConfig>(*preset);
    return m_loaded.get();
}

// ---- TMultiAudioFileFormatConfig ---------------------------------------------------

TMultiAudioFileFormatConfig::TMultiAudioFileFormatConfig()
    : m_formats(new TFormats)
{
}

int TMultiAudioFileFormatConfig::differs(const TMultiAudioFileFormatConfig& other) const
{
    if (multicoreRendering != other.multicoreRendering)
        return 1;
    const auto& a = m_formats->list;
    const auto& b = other.m_formats->list;
    if (a.size() != b.size())
        return 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].sameAs(b[i]))
            return 1;
    return 0;
}

void TMultiAudioFileFormatConfig::resetFormats()
{
    m_formats->list.clear();
    multicoreRendering = true;
}

int32_t TMultiAudioFileFormatConfig::commonSampleRate()
{
    int32_t common = 0;
    for (qsizetype i = 0; i < m_formats->list.size(); ++i) {
        const TAudioFileFormatConfig* preset = m_formats->list[i].loadedPreset();
        if (!preset)
            continue;
        if (preset->sampleRateAsSource || preset->sampleRate == 0)
            return 0;
        if (common != 0 && preset->sampleRate != common)
            return 0;
        common = preset->sampleRate;
    }
    return common;
}

void TMultiAudioFileFormatConfig::reloadPreset(int index)
{
    if (index < 0 || index >= formatCount())
        return;
    TMultiFormatEntry& entry = m_formats->list[index];
    entry.dropLoadedPreset();
    entry.loadedPreset();
}

void TMultiAudioFileFormatConfig::writeFields(TArchiveSerializer& writer) const
{
    const auto& list = m_formats->list;
    if (!list.isEmpty()) {
        TArchiveWriteSection section(writer, "fmt");
        writer.writeInt(qint32(list.size()), "cnt");
        for (qsizetype i = 0; i < list.size(); ++i) {
            TArchiveWriteSection item(writer, TArchiveKey("itm", qint32(i)));
            writer.writeString(ForwardSlashes(list[i].presetPath), "Pfn");
            writer.writeString(ForwardSlashes(list[i].subfolder), "Sfd");
            writer.writeString(list[i].suffix, "Suf");
            writer.writeBool(list[i].active, "act");
        }
    }
    writer.writeBool(multicoreRendering, "mcr");
}

void TMultiAudioFileFormatConfig::readFields(TArchiveDeserializer& reader)
{
    m_formats->list.clear();
    {
        TArchiveReadSection section(reader, "fmt");
        if (section.exists()) {
            qint32 count = std::clamp(reader.readInt(0, "cnt"), 0, kMaxFormats);
            const char* itemName = "itm";
            if (count == 0) {
                count = std::clamp(reader.readInt(0, "Siz"), 0, kMaxFormats);
                itemName = "E";
            }
            for (qint32 i = 0; i < count; ++i) {
                TArchiveReadSection item(reader, TArchiveKey(itemName, i));
                if (!item.exists())
                    continue;
                TMultiFormatEntry entry;
                entry.presetPath = reader.readStringOrLegacy(QString(), "Pfn", "pfn");
                entry.subfolder = CleanSubfolder(reader.readStringOrLegacy(QString(), "Sfd", "sfd"));
                entry.suffix = CleanSuffix(reader.readStringOrLegacy(QString(), "Suf", "suf"));
                entry.active = reader.readBool(entry.active, "act");
                m_formats->list.append(std::move(entry));
            }
        }
    }
    multicoreRendering = reader.readBool(multicoreRendering, "mcr");
}

void TMultiAudioFileFormatConfig::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeFields(writer);
}

bool TMultiAudioFileFormatConfig::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readFields(reader);
    return true;
}
