#include "source/wave/wave_document_paths.h"

#include "source/audio_files/peaks/image_file_location.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/exception.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(LogWaveCompanions, "kz.wave.companions")

QString WaveCompanionPathWithSuffix(const QString& path, const QString& suffix, const QString& filter)
{
    QString result = path;
    const QString current = ExtractFileSuffix(result, AllSuffixes);
    if (!current.isEmpty() && SuffixFilter(filter).accepts(current))
        ChangeFileSuffix(result, suffix, AllSuffixes);
    return result;
}

} // namespace

TWaveDocumentTypePaths& WaveDocumentTypePaths()
{
    static TWaveDocumentTypePaths paths;
    return paths;
}

QString WaveSettingsFilePath(const QString& audioPath)
{
    if (audioPath.isEmpty())
        return {};
    if (const auto& own = WaveDocumentTypePaths().settingsFile)
        return own(audioPath);
    return audioPath + QStringLiteral(".vs");
}

namespace {

QString WaveImageFilePath(const QString& audioPath, int32_t kind, int32_t mode)
{
    if (audioPath.isEmpty())
        return {};
    if (const auto& own = WaveDocumentTypePaths().imageFile)
        return own(audioPath, kind, mode);
    return GetImageFilePath(audioPath, kind, mode);
}

} // namespace

QString WaveImageFilePathForExisting(const QString& audioPath, int32_t kind)
{
    return WaveImageFilePath(audioPath, kind, kImagePathExisting);
}

QString WaveImageFilePathForNew(const QString& audioPath, int32_t kind)
{
    return WaveImageFilePath(audioPath, kind, kImagePathNewest);
}

void MoveWaveCompanion(const TCompanionMove& move, const QString& sourcePath, const QString& targetPath,
                       QStringList& oldPaths, QStringList& newPaths)
{
    const QString source = WaveCompanionPathWithSuffix(sourcePath, move.suffix, move.sourceFilter);
    if (source.isEmpty() || !PathExists(TPath(source), kPathFile))
        return;
    const QString target = WaveCompanionPathWithSuffix(targetPath, move.suffix, move.targetFilter);
    if (target.isEmpty() || PathExists(TPath(target), kPathFolder))
        return;
    // Linux names differ by case: the same file is the same canonical path.
    const QString canonicalSource = QFileInfo(TPath(source).toSystemPath()).canonicalFilePath();
    const QString canonicalTarget = QFileInfo(TPath(target).toSystemPath()).canonicalFilePath();
    const bool sameFile = target == source || (!canonicalTarget.isEmpty() && canonicalTarget == canonicalSource);
    if (move.replace && !sameFile)
        DeleteFileWithMessage(TPath(target), false, 0);
    RenameWithMessage(TPath(source), TPath(target), false, true);
    oldPaths.append(source);
    newPaths.append(target);
}

void UndoWaveCompanionMoves(const QStringList& oldPaths, const QStringList& newPaths)
{
    for (qsizetype i = std::min(oldPaths.size(), newPaths.size()) - 1; i >= 0; --i) {
        try {
            RenameWithMessage(TPath(newPaths[i]), TPath(oldPaths[i]), false, true);
        } catch (const TException& error) {
            qCWarning(LogWaveCompanions).noquote() << error.message;
        }
    }
}
