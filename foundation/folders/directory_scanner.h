#pragma once

// TDirectoryScanner walks folders, optionally with their subfolders, and
// reports every file whose name matches one of its wildcards ("*" any run,
// "?" one character, letter case ignored; "*.*" every name). Matches go to a
// path list, to a list of TFoundFile objects or to onFileFound, in that
// order of preference. A folder's files come before its subfolders', which
// are visited depth first. Reported paths are TPath texts.
//
// On this platform:
// - "Files" are regular files and links to them; pipes, sockets, devices
//   and dangling links are not reported (opening a pipe would block).
// - Folder links are followed, but never into a folder that is already
//   being read further up, so link cycles end.
//
// A scanner runs on one thread, often a work thread; subclasses that share
// progress with other threads guard it themselves.

#include "foundation/containers/object_list.h"
#include "foundation/containers/chunked_list.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class TFoundFile : public TListElement
{
public:
    TFoundFile(const QString& path, const QFileInfo& info);
    ~TFoundFile() override;

    // Folders first; then by kind: 1 file name ignoring case, 2 size,
    // 3 last-modified time, otherwise the full path ignoring case.
    int32_t obj_compare(const TObject& other, int64_t kind) const override;

    QString path;
    QFileInfo info;
};

class TDirectoryScanner
{
public:
    // One folder. A null wildcard text leaves the wildcards unset; otherwise
    // they are filled by addWildcards.
    TDirectoryScanner(const QString& folder, const QString& wildcards, bool collect, bool recursive);
    // Several roots without wildcards: each root text then carries its own
    // patterns, "folder\first pattern|second pattern;...".
    TDirectoryScanner(const QStringList& folders, bool collect, bool recursive);
    virtual ~TDirectoryScanner();
    TDirectoryScanner(const TDirectoryScanner&) = delete;
    TDirectoryScanner& operator=(const TDirectoryScanner&) = delete;

    // Asked after every folder entry and before every subfolder.
    virtual bool isCancelled();
    // A match that went neither to resultSink nor to foundFiles; false stops
    // the scan of the current root. With collect, called for every found
    // file once the whole scan is done, until it returns false.
    virtual bool onFileFound(const QString& path, const QFileInfo& info, int32_t index);
    // Before a folder is read; may change the folder text.
    virtual void enteringFolder(QString& folder);
    // A matching file; false leaves it out.
    virtual bool acceptFile(const QString& path, const QFileInfo& info);

    // A text without ',', ';' and '|' is one wildcard as it is; otherwise it
    // is split there, parts trimmed and empty parts dropped.
    void addWildcards(const QString& text);
    void addWildcard(const QString& text);

    // Reads every root. The counters add up over several runs; the running
    // number of onFileFound starts at 0 for each.
    void scan();

    uint64_t totalBytes = 0;
    int32_t matchedCount = 0;
    TChunkedList<QString>* resultSink = nullptr; // not owned
    TFlexList<TFoundFile> foundFiles{1};
    int32_t depth = 0; // 1 while a root folder is read
    int32_t callbackIndex = 0;
    bool collect = false;
    QStringList wildcards;
    QStringList roots;
    QHash<QString, int32_t> depthByPath;
    bool recursive = false;
    bool recordDepth = false;

private:
    // False when the scan of the current root must stop.
    bool scanFolder(const QString& folder);
    bool reportFile(const QString& path, const QFileInfo& info);

    // Resolved paths of the folders being read, outermost first.
    QStringList m_openFolders;
};

// The files below folder (and its subfolders when recursive) that match one
// of the wildcards of the text, split at ',', ';' and '|'; in the order they
// were found. No wildcard finds nothing.
QStringList FindFiles(const QString& folder, bool recursive, const QString& wildcards);

// The wildcard that matches every name.
inline const QString kEveryFile = QStringLiteral("*.*");

// The subfolder called name (exact letter case) of folder or of the nearest
// ancestor of folder that has one, the root included; empty when none has.
QString FindFolderUpwards(const QString& folder, const QString& name);

// The names of the files and subfolders of folder, hidden ones left out, in
// the order the system lists them; absolute gives their full paths instead.
QStringList ListFolderEntries(const QString& folder, bool absolute);
