#pragma once

// Destination folders given relative to a logical base: the folder of the
// active project, of the active (or a given) audio montage or of the active
// audio file, so that one render setting follows whatever document is
// current. The documents are above this layer: the application installs
// TLogicalLocationHooks to say which ones are active. Main thread only.

#include "foundation/paths/path.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QObject;

const QByteArray& ProjectLocationKey(); // "Project"
const QByteArray& MontageLocationKey(); // "Montage"
const QByteArray& WaveLocationKey();    // "Wave"

struct TLogicalLocation
{
    // A location key, or empty for a plain folder.
    QByteArray key;
    // Relative to the logical base; not read for a plain folder.
    QString subFolder;
    // The folder itself for a plain folder, else the resolved one (empty while
    // unresolved).
    QString folder;
    // Carried along by resolving.
    QString extraText;
};

// What the documents tell about the logical bases.
struct TLogicalLocationHooks
{
    // The active project's folder; nullopt without an active project.
    std::function<std::optional<QString>()> activeProjectFolder;
    // The montage (document, or the active one when null): nullopt without
    // one, else its first file path (empty while unsaved).
    std::function<std::optional<QString>(QObject* document)> montageFilePath;
    // The active audio file: nullopt without one, else its file path.
    std::function<std::optional<QString>()> activeWaveFilePath;
};
TLogicalLocationHooks& LogicalLocationHooks();

// "renderings" for "Project" and "Montage", "modifications" for "Wave",
// translated; empty for any other key.
TPath DefaultLocationSubFolder(const QByteArray& key);
// The location with its folder resolved for the current documents.
TLogicalLocation GetResolvedLogicalLocation(const TLogicalLocation& location, QObject* document = nullptr);
// Why the destination cannot be used; empty when it can.
QString CheckLogicalLocation(const TLogicalLocation& location);

struct TLogicalLocationEntry
{
    QByteArray key;
    QString title;
    int number = 0;
    QIcon icon;
    QString folderText;
    std::optional<QString> optionalText;
};

// The logical bases a folder box offers, sorted by key in byte order.
class TLogicalLocationTable
{
public:
    bool contains(const QByteArray& key) const { return find(key) >= 0; }
    // The entry of the key, inserted as a default one when missing.
    TLogicalLocationEntry& entry(const QByteArray& key);
    TLogicalLocationEntry& insertOrAssign(const QByteArray& key, const TLogicalLocationEntry& entry);
    int size() const { return int(m_pairs.size()); }
    const std::pair<QByteArray, TLogicalLocationEntry>& at(int index) const { return m_pairs[size_t(index)]; }

private:
    // Index of the key, -1 when missing.
    int find(const QByteArray& key) const;
    // The first pair whose key is not below key.
    size_t lowerBound(const QByteArray& key) const;

    std::vector<std::pair<QByteArray, TLogicalLocationEntry>> m_pairs;
};

// The folder texts of the "Montage" and "Wave" entries follow the active
// documents; "Project" is left alone. Nothing without a table (a box
// without a location button has none).
void RefreshLogicalLocationFolders(TLogicalLocationTable* table);
