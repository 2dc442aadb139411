#pragma once

// The process-wide registry of open audio files: weak references only, so
// it never keeps a file alive. Dead entries stay until purgeRegistry, which
// the application runs from a recurring main-thread step and at its end.
//
// Two paths name the same open file when they lead to the same device and
// inode, or (for paths that do not exist) when their absolute, cleaned
// forms are equal, case-sensitively. No TAudioFile destructor ever runs
// while the registry's mutex is held: every strong reference is taken and
// dropped outside it.

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class TAudioFile;

class OpenFileRegistry
{
public:
    // Adds the file once; throws std::bad_weak_ptr when no shared_ptr owns it.
    static void registerFile(TAudioFile& file);
    // Set by the destructor of a registered file.
    static void markRegistryForPurge();
    // When marked: removes the dead entries, keeping the order.
    static void purgeRegistry();
    // The first live registered file with a disk file at that path.
    static std::shared_ptr<TAudioFile> findOpenFile(const QString& path);
    static QList<std::shared_ptr<TAudioFile>> allOpenFiles();
    static bool isFileNotOpen(const QString& path) { return !findOpenFile(path); }
    // Entries, dead ones included.
    static int entryCount();
};

// Whether two paths name the same file (see above).
bool IsSameFilePath(const QString& a, const QString& b);
