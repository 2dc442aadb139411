#pragma once

// The folder path registry: per purpose (a key such as "Picture" and a kind,
// open or save), the folder a file dialog last worked in, so that the next
// dialog for the same purpose opens there. Kept in the settings group
// "LoadPaths". Document types keep their own folders; the document layer
// installs a handler that takes the folders registered under their keys.
// Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class TAutoSetting;

enum class EFolderContextKind : int32_t {
    Open = 0,
    Save = 1,
    OpenSave = 2,
};

// "Open", "Save", "OpenSave"; empty for any other value.
QByteArray FolderContextKindName(int kind);

struct TFolderPathEntry
{
    QByteArray key;
    // Untranslated display title; null for entries made by registering.
    const char* titleSource = nullptr;
    EFolderContextKind kind = EFolderContextKind::Open;
    // Index of a temporary folder; 0 otherwise.
    int32_t number = 0;
    // One folder without open and save variants.
    bool single = false;
    // The purpose has both an open and a save folder.
    bool paired = false;
    bool keepLastUsed = true;
    bool useForFileBrowser = false;
    // Follows the counterpart folder (open against save) when that changes.
    bool changeWithOther = true;
    // Every start of the application begins with the start-up folder.
    bool resetWhenAppOpens = false;
    QString title;
    QString lastUsedPath;
    QString startupPath;
    // Age limit of the cache folder's files (cache entry only).
    uint32_t days = 0;
    // Position among the document types; -1 for registry entries.
    int32_t order = -1;
    bool use = true;
    QString iconName;
};

// Entries are identified by key and kind together and never removed.
QList<TFolderPathEntry>& FolderPathRegistry();
// The first entry of the key and kind; null when there is none.
TFolderPathEntry* FindFolderPathEntry(const QByteArray& key, EFolderContextKind kind);

// The folder to start a dialog in: the last used folder of the key and kind,
// else of the key and the other kind; when that is not an existing folder, the
// default (created when missing) unless the default is empty.
QString GetRegisteredFolderPath(const char* key, int kind, const QString& defaultFolder);
// The same with the user's documents folder as default.
QString GetRegisteredFolderPathOrDocuments(const char* key, int kind);
// Remembers a chosen folder for the key and kind and, where the entry asks to
// follow, for the other kind.
void RegisterFolderPath(const char* key, int kind, const QString& folder);

// A document type registered under key takes the folder (as its save folder
// when save is set) and answers true; false when no document type has the key.
using TDocumentTypeFolderHandler = std::function<bool(const QByteArray& key, bool save, const QString& folder)>;
// An empty handler leaves every key to the registry.
void SetDocumentTypeFolderHandler(TDocumentTypeFolderHandler handler);

// The settings group "LoadPaths": one section "Path" i per entry.
TAutoSetting& LoadPathsGroup();
