#include "source/audio_files/output_formats/output_format_set.h"

#include "source/audio_files/output_formats/output_extensions.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <atomic>

namespace {

std::atomic<TOutputWarningHook> g_warningHook{nullptr};

} // namespace

void SetOutputWarningHook(TOutputWarningHook hook)
{
    g_warningHook.store(hook);
}

TOutputFormatSet::TOutputFormatSet(const TAudioFileFormatConfig& format)
    : single(format)
{
}

TOutputFormatSet::TOutputFormatSet(const TMultiAudioFileFormatConfig& formats)
    : multi(formats)
    , useMultipleFormats(true)
{
}

TOutputFormatSet& TOutputFormatSet::operator=(const TAudioFileFormatSelection& selection)
{
    single = selection.config;
    multi = selection.multiConfig;
    useMultipleFormats = selection.multipleFormats;
    return *this;
}

bool TOutputFormatSet::equals(const TOutputFormatSet& other) const
{
    if (useMultipleFormats != other.useMultipleFormats)
        return false;
    return useMultipleFormats ? multi.differs(other.multi) == 0 : single.differs(other.single) == 0;
}

void TOutputFormatSet::resetFormats()
{
    single.resetFormat();
    multi.resetFormats();
    useMultipleFormats = false;
}

int TOutputFormatSet::formatCount() const
{
    return useMultipleFormats ? multi.formatCount() : 1;
}

int TOutputFormatSet::activeFormatCount() const
{
    if (!useMultipleFormats)
        return 1;
    int count = 0;
    for (int i = 0; i < multi.formatCount(); ++i)
        count += multi.formatAt(i).active ? 1 : 0;
    return count;
}

TAudioFileFormatConfig* TOutputFormatSet::formatAt(int index, bool* unloadable)
{
    if (useMultipleFormats && index >= 0 && index < multi.formatCount()) {
        if (!multi.formatAt(index).active)
            return nullptr;
        TAudioFileFormatConfig* preset = multi.editFormat(index).loadedPreset();
        if (!preset && unloadable)
            *unloadable = true;
        return preset;
    }
    return &single;
}

QString TOutputFormatSet::formatName(int index) const
{
    if (useMultipleFormats && index >= 0 && index < multi.formatCount())
        return multi.formatAt(index).presetPath;
    return single.title();
}

bool TOutputFormatSet::rendersInParallel() const
{
    return useMultipleFormats ? multi.multicoreRendering : true;
}

QString TOutputFormatSet::outputPath(const QString& basePath, int index)
{
    const TAudioFileFormatConfig* preset = formatAt(index);
    if (!preset)
        return basePath;
    QString result = basePath;
    if (useMultipleFormats && index >= 0 && index < multi.formatCount()) {
        // Cleaned again here: the entry may have been filled by code that
        // did not read it from a file.
        const QString subfolder = CleanSubfolder(multi.formatAt(index).subfolder);
        const QString suffix = CleanSuffix(multi.formatAt(index).suffix);
        if (!subfolder.isEmpty() || !suffix.isEmpty()) {
            const QFileInfo base(basePath);
            QString folder = QDir::fromNativeSeparators(base.path());
            if (!subfolder.isEmpty())
                folder += u'/' + QDir::fromNativeSeparators(subfolder);
            QString name = base.fileName();
            if (!suffix.isEmpty()) {
                const QString ext = FileExtensionOf(basePath);
                name = base.completeBaseName() + suffix + (ext.isEmpty() ? QString() : u'.' + ext);
            }
            result = QDir::toNativeSeparators(folder + u'/' + name);
        }
    }
    return preset->pathWithExtension(result);
}

QStringList TOutputFormatSet::outputPaths(const QString& basePath, const QStringList& list)
{
    QStringList result = list;
    for (int i = 0; i < formatCount(); ++i)
        if (formatAt(i))
            result.append(outputPath(basePath, i));
    return result;
}

QString TOutputFormatSet::commonExtension(const QString& preferred)
{
    QString result;
    for (int i = 0; i < formatCount(); ++i) {
        const TAudioFileFormatConfig* preset = formatAt(i);
        if (!preset)
            continue;
        const QString ext = QString::fromUtf8(preset->fileExt);
        if (ext.compare(u"wav", Qt::CaseInsensitive) == 0)
            return IsWaveFamilyExtension(preferred) ? preferred : QStringLiteral("wav");
        result = ext;
    }
    return result.isEmpty() ? QStringLiteral("wav") : result;
}

void TOutputFormatSet::updateFromAudioObject(const TAudioObjectFormat* object)
{
    for (int i = 0; i < formatCount(); ++i)
        if (TAudioFileFormatConfig* preset = formatAt(i))
            UpdateFromAudioObject(*preset, object);
}

void TOutputFormatSet::updateFromContext2(const TAudioObjectFormat* object, int32_t channels, int32_t sampleRate,
                                          int32_t formatWord, const TChannelLayout& layout)
{
    for (int i = 0; i < formatCount(); ++i)
        if (TAudioFileFormatConfig* preset = formatAt(i))
            UpdateFromContext2(*preset, object, channels, sampleRate, formatWord, layout);
}

void TOutputFormatSet::updateFromContext(const TSamplePattern& pattern)
{
    for (int i = 0; i < formatCount(); ++i)
        if (TAudioFileFormatConfig* preset = formatAt(i))
            UpdateFromContext(*preset, pattern);
}

bool TOutputFormatSet::checkDistinctOutputs()
{
    if (!useMultipleFormats)
        return true;
    QStringList seen;
    for (int i = 0; i < multi.formatCount(); ++i) {
        if (!multi.formatAt(i).active)
            continue;
        const QString path = outputPath(QStringLiteral("SomeFolder/Test.zzz"), i);
        if (seen.contains(path, Qt::CaseInsensitive)) {
            const QString text = QCoreApplication::translate(
                "QFile", "This configuration produces files with the same name at the same location. This is not "
                         "allowed. Use the subfolder or suffix options.");
            if (const TOutputWarningHook hook = g_warningHook.load())
                hook(text);
            else
                qWarning().noquote() << text;
            return false;
        }
        seen.append(path);
    }
    return true;
}

void TOutputFormatSet::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    single.writeTo(writer, "sc");
    multi.writeTo(writer, "mc");
    writer.writeBool(useMultipleFormats, "um");
}

bool TOutputFormatSet::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    (void)single.readFrom(reader, "sc");
    (void)multi.readFrom(reader, "mc");
    useMultipleFormats = reader.readBool(useMultipleFormats, "um");
    return true;
}
