#pragma once

// The check that runs before the program writes one or more output files:
// no destination may appear twice, be open in the program or be written by
// it at that moment, and existing files are overwritten only after the user
// agreed. Also the two messages the readers show when a file cannot be
// opened, and the quoting of paths in these texts.
//
// Messages and the overwrite question belong to the application layer,
// which installs them in OutputCheckHooks() at start-up. Without them the
// messages go to the log, and an overwrite that nobody can confirm is
// refused: a file is never replaced without consent.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

enum class EOutputCheckMode : int32_t {
    Ask = 0, // messages and the overwrite question
    Quiet = 1, // no message for repeated or open paths, no question
    Collect = 2, // messages as Ask; existing files are collected, not asked about
};

struct TOutputCheckContext
{
    EOutputCheckMode mode = EOutputCheckMode::Ask;
    // The existing files found in Collect mode. File names on this platform
    // are case-sensitive, so is the set.
    QSet<QString> collected;
};

// The naming code that says the destination names come from region start
// markers.
inline constexpr int32_t kRegionMarkerNaming = 100;

// Yes: the caller replaces the existing files once the user agreed. They are
// never deleted here; the writer renames its finished file over each one.
enum class EDeleteExisting : bool { No = false, Yes = true };

struct TOutputCheckHooks
{
    // A critical message box with the application name as title and an OK
    // button.
    void (*showCriticalMessage)(const QString& text, const QString& informative) = nullptr;
    // An OK/Cancel question with OK as default and a remembered answer under
    // key; true for OK.
    bool (*askOkCancel)(const QByteArray& key, const QString& question, const QString& informative) = nullptr;
    // An open document of the audio-file type has this path.
    bool (*isOpenInDocument)(const QString& path) = nullptr;
    // The application is writing this file right now.
    bool (*isFileBeingWritten)(const QString& path) = nullptr;
};

TOutputCheckHooks& OutputCheckHooks();

// True when writing may proceed. openText replaces the standard message for
// paths open in the program (null: the standard text).
[[nodiscard]] bool CheckDestinationFiles(TOutputCheckContext& context, const QStringList& paths,
                                         const QString* openText = nullptr, int32_t namingCode = -1,
                                         EDeleteExisting deleteExisting = EDeleteExisting::No);
[[nodiscard]] bool CheckDestinationFile(TOutputCheckContext& context, const QString& path,
                                        EDeleteExisting deleteExisting = EDeleteExisting::No);

// The list of the overwrite question: at most 16 quoted paths, one a line,
// ended early once the text passes 2,000 characters; an ellipsis line when
// paths remain.
QString FileListText(const QStringList& paths);

// "This audio format is not recognized by $APP_NAME$. ..." with the native path.
QString UnsupportedAudioFormatText(const QString& path);
// "This audio file has too many channels (%1) ..." with the count and the native path.
QString TooManyChannelsText(int32_t channels, const QString& path);

// Ends the text with a double quote and starts it with one; an empty text
// becomes two quotes.
QString& QuotePath(QString& text);
QString QuotedPath(const QString& text);
// Prepends c unless the text already starts with it.
QString& EnsureStartsWith(QString& text, QChar c);
QString& PrependChar(QString& text, QChar c);
// The first UTF-16 unit, 0 for an empty text.
QChar FirstCharOf(const QString& text);
