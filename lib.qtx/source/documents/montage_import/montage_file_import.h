#pragma once

// Montage file import: files inserted into a saved montage are copied, with
// their companion files, into a subfolder of the montage's data folder; a
// registry in that folder ("system.mon/file_imports.dat", root
// "mon_file_imports") remembers which source became which copy, so that
// the same source inserted again reuses its copy while it is still the same
// file. The montage reaches this code through IMontageImportTarget.
//
// Outside data is never trusted with a path: a registered copy or a target
// folder that is absolute or climbs with ".." is refused, and so is any
// whose real location (symbolic links resolved) leaves the data folder.
// Main thread.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;
class TMetaDocument;
class TDocument;
template<class T> class TRetainPtr;

struct TImportRegistryEntry
{
    QString relativePath; // of the copy, below the data folder
    bool sameWithoutCheck = false; // written by older registries; never written true
};

// Keys kept in insertion order and compared without regard to case.
class TNoCaseOrderedMap
{
public:
    // Keeps a present entry unless replace is set.
    void insert(const QString& key, const TImportRegistryEntry& entry, bool replace);
    const TImportRegistryEntry* find(const QString& key) const;
    void clear();
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    const QString& keyAt(qsizetype index) const { return m_keys[index]; }
    const TImportRegistryEntry& valueAt(qsizetype index) const { return m_values[index]; }

private:
    QStringList m_keys;
    QList<TImportRegistryEntry> m_values;
    QHash<QString, qsizetype> m_index; // case-folded key to position
};

struct TMontageImportRegistry
{
    bool loaded = false;
    TNoCaseOrderedMap bySource; // full source path
    TNoCaseOrderedMap byName;   // source file name

    // Empties the maps; false for a missing, foreign or damaged file.
    bool read(const QString& file);
    bool write(const QString& file) const;
};

// What the import needs of the montage.
class IMontageImportTarget
{
public:
    virtual ~IMontageImportTarget() = default;
    virtual bool hasFilePath() const = 0;
    virtual QString dataFolder() const = 0;
    virtual QString importFolder() const = 0;
    virtual TMontageImportRegistry& importRegistry() = 0;
    // The import question for that many new files; with a remembered answer
    // it may answer without showing anything.
    virtual bool askImport(QWidget* parent, int newFiles, bool* copy, QString* folder) = 0;
    // Converts an audio file into the target at the montage's sample rate;
    // a montage without the conversion service converts nothing.
    virtual bool convertAudioFile(const QString& source, const QString& target)
    {
        (void)source;
        (void)target;
        return false;
    }
};

class TMontageFileImport
{
public:
    static constexpr char kArchiveRoot[] = "mon_file_imports";

    TMontageFileImport(IMontageImportTarget* montage, const QString& targetFolder);

    void loadRegistry();
    bool saveRegistry();

    IMontageImportTarget* montage() const { return m_montage; }
    const QString& dataFolder() const { return m_dataFolder; }
    const QString& registryFile() const { return m_registryFile; }
    // Empty when the folder given was refused.
    const QString& targetFolder() const { return m_targetFolder; }
    void setTargetFolder(const QString& folder);
    bool hasPath() const { return m_hasPath; }
    // Source path to the path to use (the copy or the source itself).
    const QHash<QString, QString>& sourceMap() const { return m_sourceMap; }
    void mapSource(const QString& source, const QString& used) { m_sourceMap.insert(source, used); }
    // The copy a registered entry names, or empty when it is not to be trusted.
    QString trustedCopyPath(const QString& relativePath) const;
    TMontageImportRegistry* registry() const { return m_registry; }
    // Sources converted into the montage instead of copied; kept sorted
    // without regard to case.
    void addToConversionSet(const QString& source);
    bool isInConversionSet(const QString& source) const;
    const QStringList& conversionSet() const { return m_conversionSet; }

private:
    IMontageImportTarget* m_montage = nullptr;
    QHash<QString, QString> m_sourceMap;
    QString m_dataFolder;
    QString m_registryFile;
    QStringList m_conversionSet;
    TMontageImportRegistry* m_registry = nullptr;
    QString m_targetFolder;
    bool m_hasPath = false;
};

// The paths to insert: the copies or the files themselves; empty when the
// user declined or the copy failed.
QStringList ImportFilesForMontage(QWidget* parent, TMontageFileImport& context, const QStringList& files, bool force);
QStringList CopyFilesIntoMontage(QWidget* parent, TMontageFileImport& context, const QStringList& files);
QList<TRetainPtr<TDocument>> ImportAndOpenFilesForMontage(QWidget* parent, TMetaDocument* type,
                                                          const QStringList& files, TMontageFileImport& context,
                                                          bool force);
// The existing companions: the marker file ("mrk") and the audio type's
// settings variant; with more, also path + "." + each further suffix.
QStringList ListCompanionFiles(const QString& path, const QStringList* more);

// Whether two files hold the same bytes: sizes first, then block by block
// up to the first difference.
bool SameFileContents(const QString& a, const QString& b);
// Whether a relative path stays below its base by its text alone: not
// absolute, no drive or server root, no ".." part.
bool IsContainedRelativePath(const QString& relative);

// Tests replace the copy of one file; null restores the plain copy.
using TImportFileCopier = std::function<bool(const QString& source, const QString& target)>;
void SetImportFileCopier(TImportFileCopier copier);
