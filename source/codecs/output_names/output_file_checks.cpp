#include "source/codecs/output_names/output_file_checks.h"

#include "source/audio_files/open_file_registry.h"
#include "foundation/logging/error_report_scope.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {

constexpr int kListedFiles = 16;
constexpr int kListTextLimit = 2000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("QFile", text);
}

// The path in native form between double quotes; a blank stands for an
// empty path, so the quotes never close on nothing.
QString QuotedNativePath(const QString& path)
{
    const QString native = path.isEmpty() ? QStringLiteral(" ") : ToNativePathString(path).toNativeText();
    return u'"' + native + u'"';
}

void ShowCritical(const QString& text, const QString& informative)
{
    if (OutputCheckHooks().showCriticalMessage)
        OutputCheckHooks().showCriticalMessage(text, informative);
    else
        qCWarning(LogAudioFileFormat).noquote() << text << informative;
}

bool IsOpenInProgram(const QString& path)
{
    if (OutputCheckHooks().isOpenInDocument && OutputCheckHooks().isOpenInDocument(path))
        return true;
    return bool(OpenFileRegistry::findOpenFile(path));
}

bool IsExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

TOutputCheckHooks& OutputCheckHooks()
{
    static TOutputCheckHooks hooks;
    return hooks;
}

bool CheckDestinationFiles(TOutputCheckContext& context, const QStringList& paths, const QString* openText,
                           int32_t namingCode, EDeleteExisting deleteExisting)
{
    const QString informative = namingCode == kRegionMarkerNaming
        ? Tr("The destination file names are the start marker names of each region.")
        : QString();
    const bool quiet = context.mode == EOutputCheckMode::Quiet;
    QStringList existing;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        for (qsizetype later = i + 1; later < paths.size(); ++later) {
            if (!IsSameFilePath(path, paths[later]))
                continue;
            if (!quiet) {
                ShowCritical(Tr("The following destination file name is used twice in the process, the operation "
                                "cannot continue. Correct the file names and try again.%1")
                                 .arg(QStringLiteral("\n\n") + QuotedNativePath(path)),
                             informative);
                CurrentErrorReportScope().reported = true;
            }
            return false;
        }
        if (IsOpenInProgram(path)) {
            if (!quiet) {
                const QString text = openText ? *openText
                                              : Tr("The following file is already opened in $APP_NAME$.\n\n"
                                                   "Specify another destination file name.");
                ShowCritical(text + QStringLiteral("\n\n") + QuotedNativePath(path), informative);
                CurrentErrorReportScope().reported = true;
            }
            return false;
        }
        if (OutputCheckHooks().isFileBeingWritten && OutputCheckHooks().isFileBeingWritten(path)) {
            // Shown in every mode: the caller could not tell why nothing was written.
            ShowCritical(Tr("The following file is currently being written by $APP_NAME$.\n\n"
                            "Specify another destination file name.")
                             + QStringLiteral("\n\n") + QuotedNativePath(path),
                         informative);
            return false;
        }
        if (IsExistingFile(path))
            existing.append(path);
    }
    if (context.mode == EOutputCheckMode::Collect) {
        for (const QString& path : existing)
            context.collected.insert(path);
        return true;
    }
    if (quiet || existing.isEmpty())
        return true;

    const QString question = (existing.size() == 1
                                  ? Tr("The following file already exists. It will be overwritten.\nAre you sure?\n\n")
                                  : Tr("The following files already exist. They will be overwritten.\nAre you "
                                       "sure?\n\n"))
        + FileListText(existing);
    // Nobody to ask means nobody agreed.
    const bool agreed = OutputCheckHooks().askOkCancel
        && OutputCheckHooks().askOkCancel(QByteArrayLiteral("WarnIfExistingFiles"), question, informative);
    if (!agreed) {
        if (!OutputCheckHooks().askOkCancel)
            qCWarning(LogAudioFileFormat).noquote() << "Existing files are not overwritten without a question:"
                                                    << existing.join(u", ");
        CurrentErrorReportScope().reported = true;
        return false;
    }
    // Agreed existing files stay until their replacements are complete: the
    // writer renames its finished file over them, so a failed or cancelled
    // write never costs the user the old file.
    (void)deleteExisting;
    return true;
}

bool CheckDestinationFile(TOutputCheckContext& context, const QString& path, EDeleteExisting deleteExisting)
{
    return CheckDestinationFiles(context, QStringList{path}, nullptr, -1, deleteExisting);
}

QString FileListText(const QStringList& paths)
{
    QString text;
    qsizetype listed = 0;
    for (const QString& path : paths) {
        if (listed == kListedFiles || text.size() > kListTextLimit)
            break;
        text += QuotedPath(path) + u'\n';
        ++listed;
    }
    if (listed < paths.size())
        text += QChar(0x2026) + QStringLiteral("\n");
    return text;
}

QString UnsupportedAudioFormatText(const QString& path)
{
    return Tr("This audio format is not recognized by $APP_NAME$. The file can not be opened.\n\n(%1)")
        .arg(ToNativePathString(path).toNativeText());
}

QString TooManyChannelsText(int32_t channels, const QString& path)
{
    return Tr("This audio file has too many channels (%1) to be opened by $APP_NAME$.\n\n(%2)")
        .arg(channels)
        .arg(ToNativePathString(path).toNativeText());
}

QChar FirstCharOf(const QString& text)
{
    return text.isEmpty() ? QChar(0) : text.front();
}

QString& PrependChar(QString& text, QChar c)
{
    text.prepend(c);
    return text;
}

QString& EnsureStartsWith(QString& text, QChar c)
{
    if (FirstCharOf(text) != c)
        PrependChar(text, c);
    return text;
}

QString& QuotePath(QString& text)
{
    if (!text.endsWith(u'"'))
        text.append(u'"');
    if (text.size() == 1)
        text.append(u'"');
    else
        EnsureStartsWith(text, u'"');
    return text;
}

QString QuotedPath(const QString& text)
{
    QString copy = text;
    return QuotePath(copy);
}
