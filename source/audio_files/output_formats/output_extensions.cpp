#include "source/audio_files/output_formats/output_extensions.h"

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_type_ids.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <atomic>
#include <initializer_list>

namespace {

std::atomic<TAacSettingsReader> g_aacReader{nullptr};

bool EqualsIgnoringCase(const QByteArray& a, const char* b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsOneOf(const QByteArray& ext, std::initializer_list<const char*> list)
{
    for (const char* item : list)
        if (EqualsIgnoringCase(ext, item))
            return true;
    return false;
}

bool ValidAac(int32_t fileType, const QByteArray& encodingSettings)
{
    return fileType == kFileTypeAac && ReadAacSettings(encodingSettings).valid;
}

} // namespace

void SetAacSettingsReader(TAacSettingsReader reader)
{
    g_aacReader.store(reader);
}

TAacSettingsInfo ReadAacSettings(const QByteArray& encodingSettings)
{
    const TAacSettingsReader reader = g_aacReader.load();
    return reader ? reader(encodingSettings) : TAacSettingsInfo{};
}

QByteArrayList SplitExtensionText(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[|;,]"));
    QByteArrayList list;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            list.append(item.toUtf8());
    }
    return list;
}

QByteArray DefaultFileExtension(const QByteArray& current, int32_t fileType, const TFileFormatEntry* entry,
                                 const QByteArray& encodingSettings)
{
    QByteArray chosen;
    if (entry && !entry->info.defaultSuffix.isEmpty()) {
        QByteArray ext = current;
        if (ValidAac(fileType, encodingSettings) && !IsOneOf(ext, {"m4a", "mp4"}))
            ext = "m4a";
        bool listed = false;
        for (const QByteArray& item : SplitExtensionText(entry->info.writeSuffixes))
            listed = listed || EqualsIgnoringCase(item, ext.constData());
        chosen = listed ? ext : entry->info.defaultSuffix.toUtf8();
    } else {
        switch (fileType) {
        case kFileTypeRawLittleEndian:
        case kFileTypeRawBigEndian:
            chosen = IsOneOf(current, {"pcm", "bin"}) ? current : QByteArray("raw");
            break;
        case kFileTypeWave:
            chosen = IsOneOf(current, {"bwf", "amb", "ambix"}) ? current : QByteArray("wav");
            break;
        case kFileTypeAiff:
            chosen = IsOneOf(current, {"aiff", "snd"}) ? current : QByteArray("aif");
            break;
        case kFileTypeAu:
            chosen = IsOneOf(current, {"snd"}) ? current : QByteArray("au");
            break;
        case kFileTypeWindowsMedia:
            chosen = "wma";
            break;
        case kFileTypeMuLaw:
            chosen = IsOneOf(current, {"vox"}) ? current : QByteArray("ulaw");
            break;
        case kFileTypeOggVorbis:
            chosen = "ogg";
            break;
        case kFileTypeALaw:
            chosen = IsOneOf(current, {"vox"}) ? current : QByteArray("alaw");
            break;
        default:
            break;
        }
    }
    if (!chosen.isEmpty())
        return chosen;
    return current.isEmpty() ? QByteArray("wav") : current;
}

bool FileExtensionsForType(const QString& entryExtensionText, int32_t fileType, QByteArrayList& list,
                           const QByteArray& encodingSettings)
{
    list.clear();
    if (fileType == kFileTypeWave) {
        list = {"wav", "bwf", "amb", "ambix"};
    } else if (!entryExtensionText.isEmpty()) {
        list = SplitExtensionText(entryExtensionText);
        if (ValidAac(fileType, encodingSettings))
            list = {"m4a", "mp4"};
    } else {
        switch (fileType) {
        case kFileTypeRawLittleEndian:
        case kFileTypeRawBigEndian:
            list = {"raw", "bin", "pcm"};
            break;
        case kFileTypeAiff:
            list = {"aif", "aiff", "snd"};
            break;
        case kFileTypeAu:
            list = {"au", "snd"};
            break;
        case kFileTypeWindowsMedia:
            list = {"wma"};
            break;
        case kFileTypeMuLaw:
            list = {"ulaw", "vox"};
            break;
        case kFileTypeALaw:
            list = {"alaw", "vox"};
            break;
        default:
            break;
        }
    }
    return !list.isEmpty();
}

bool IsWaveFamilyEncoding(int32_t id)
{
    return id == kFileTypeWave || id == kFileTypeMpegLayer3 || id == kFileTypeAac;
}

bool IsWaveFamilyExtension(const QString& ext)
{
    return IsOneOf(ext.toUtf8(), {"wav", "bwf", "amb", "ambix"});
}

bool IsAmbisonicsExtension(const QString& ext, int32_t mode)
{
    const QByteArray bytes = ext.toUtf8();
    return mode == 1 ? IsOneOf(bytes, {"amb"}) : IsOneOf(bytes, {"amb", "ambix"});
}

bool HasAmbExtension(const QString& path)
{
    return IsAmbisonicsExtension(FileExtensionOf(path), 1);
}

QString FileExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString ReplaceExtension(const QString& path, const QString& extension)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString stem = dot > separator ? path.left(dot) : path;
    return extension.isEmpty() ? stem : stem + u'.' + extension;
}

QString ForceWaveExtension(const QString& path)
{
    return IsWaveFamilyExtension(FileExtensionOf(path)) ? path : ReplaceExtension(path, QStringLiteral("wav"));
}
