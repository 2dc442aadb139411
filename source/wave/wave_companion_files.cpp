#include "source/wave/wave_companion_files.h"

#include "source/audio_files/peaks/image_file_location.h"
#include "source/audio_files/peaks/waveform_image_format.h"
#include "source/wave/wave_options.h"

#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"

#include <QtCore/QDir>

namespace {

// The switches as the preferences handed them over; the temporary folder
// only where the search mode takes it.
TImageFileLocationSettings CompanionSettingsFromChoices(TCompanionChoices choices)
{
    TImageFileLocationSettings settings = ImageFileLocationSettings();
    settings.projectMontageFolder = choices.testFlag(ECompanionChoice::DataFolderCache);
    settings.independentFolder = choices.testFlag(ECompanionChoice::IndependentFolder);
    settings.sideBySide = choices.testFlag(ECompanionChoice::OwnFolder);
    return settings;
}

} // namespace

QString CompanionDisplayExtension(int32_t kind)
{
    return GetImageFileExtension(kind);
}

QString CompanionUserTempFolder()
{
    return GetUserAncillaryTempFolder();
}

QStringList CandidateFolders(const QString& audioPath, TCompanionChoices choices)
{
    const int32_t mode = choices.testFlag(ECompanionChoice::TemporaryFolder) ? kImagePathCreate : kImagePathExisting;
    return GetAncillaryFolders(audioPath, CompanionSettingsFromChoices(choices), mode);
}

QString FindCompanionFile(const QString& audioPath, const QString& extension, int32_t searchMode)
{
    return GetAncillaryFilePath(audioPath, extension, searchMode);
}

QString CompanionDisplayFile(int32_t kind, const QString& audioPath, int32_t searchMode)
{
    return FindCompanionFile(audioPath, CompanionDisplayExtension(kind), searchMode);
}

QString CompanionTempFile(const QStringList& folderParts, bool create)
{
    QString folder = folderParts.join(u'/');
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        const QString temporary = CompanionUserTempFolder();
        if (temporary.isEmpty())
            return {};
        folder = temporary + (folder.isEmpty() ? QString() : u'/' + folder);
    }
    folder = QDir::cleanPath(folder);
    if (create && !QDir().mkpath(folder))
        return {};
    return GetTempFilePath(TPath(folder)).toSystemPath();
}

void SetupIndependentCacheFolder()
{
    Wave::ApplyAncillaryFolderDefaults(Wave::Preferences());
    HandCompanionSwitchesToImageFiles();
}

void HandCompanionSwitchesToImageFiles()
{
    const Wave::TPreferences& preferences = Wave::Preferences();
    TImageFileLocationSettings settings;
    settings.projectMontageFolder = preferences.ancProjMontageFolder;
    settings.independentFolder = preferences.indPeakFilePath;
    settings.sideBySide = preferences.ancSideToSide;
    settings.foreignFolder = preferences.foreignAncillaryFolder;
    SetImageFileLocationSettings(settings);
}
