#include "lib.qtx/source/widgets/logical_location.h"

#include "foundation/logging/warn_once.h"
#include "foundation/paths/path_validity.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// Bytes compared as unsigned up to the terminating zero.
bool KeyBelow(const QByteArray& a, const QByteArray& b)
{
    return std::strcmp(a.constData(), b.constData()) < 0;
}

// The parent folder of a saved document's path, empty while unsaved.
QString FolderOf(const std::optional<QString>& filePath)
{
    return filePath && !filePath->isEmpty() ? TPath::parentPath(*filePath).text() : QString();
}

std::optional<QString> MontagePath(QObject* document)
{
    const auto& hook = LogicalLocationHooks().montageFilePath;
    return hook ? hook(document) : std::nullopt;
}

std::optional<QString> WavePath()
{
    const auto& hook = LogicalLocationHooks().activeWaveFilePath;
    return hook ? hook() : std::nullopt;
}

std::optional<QString> ProjectFolder()
{
    const auto& hook = LogicalLocationHooks().activeProjectFolder;
    return hook ? hook() : std::nullopt;
}

QString Joined(const QString& base, const QString& subFolder)
{
    return TPath(base, subFolder).text();
}

} // namespace

const QByteArray& ProjectLocationKey()
{
    static const QByteArray key("Project");
    return key;
}

const QByteArray& MontageLocationKey()
{
    static const QByteArray key("Montage");
    return key;
}

const QByteArray& WaveLocationKey()
{
    static const QByteArray key("Wave");
    return key;
}

TLogicalLocationHooks& LogicalLocationHooks()
{
    static TLogicalLocationHooks hooks;
    return hooks;
}

TPath DefaultLocationSubFolder(const QByteArray& key)
{
    if (key == ProjectLocationKey() || key == MontageLocationKey())
        return TPath(QCoreApplication::translate("Audio", "renderings"));
    if (key == WaveLocationKey())
        return TPath(QCoreApplication::translate("Audio", "modifications"));
    return TPath();
}

TLogicalLocation GetResolvedLogicalLocation(const TLogicalLocation& location, QObject* document)
{
    if (location.key.isEmpty())
        return location;
    TLogicalLocation result;
    result.key = location.key;
    result.subFolder = location.subFolder;
    result.extraText = location.extraText;
    if (location.key == ProjectLocationKey()) {
        if (const std::optional<QString> folder = ProjectFolder())
            result.folder = Joined(*folder, location.subFolder);
    } else if (location.key == MontageLocationKey()) {
        if (const QString folder = FolderOf(MontagePath(document)); !folder.isEmpty())
            result.folder = Joined(folder, location.subFolder);
    } else if (location.key == WaveLocationKey()) {
        if (const QString folder = FolderOf(WavePath()); !folder.isEmpty())
            result.folder = Joined(folder, location.subFolder);
    } else {
        static std::atomic<bool> warned{false};
        WarnOnce(warned, "GetResolvedLogicalLocation", 326);
    }
    return result;
}

QString CheckLogicalLocation(const TLogicalLocation& location)
{
    auto text = [](const char* message) { return QCoreApplication::translate("QFile", message); };
    if (location.key.isEmpty() && location.folder.isEmpty())
        return text("The destination folder is empty.");
    if (location.key == ProjectLocationKey() && !ProjectFolder())
        return text("The destination refers to the project's folder, but no project is currently active.");
    if (location.key == MontageLocationKey()) {
        const std::optional<QString> path = MontagePath(nullptr);
        if (!path)
            return text("The destination refers to the Audio Montage's folder, but no Audio Montage is currently "
                        "active.");
        if (path->isEmpty())
            return text("The destination refers to the Audio Montage's folder, but the Audio Montage is unsaved and "
                        "lacks a defined location.");
    }
    if (location.key == WaveLocationKey()) {
        const std::optional<QString> path = WavePath();
        if (!path)
            return text("The destination refers to the Audio File's folder, but no Audio File is currently active.");
        if (path->isEmpty())
            return text("The destination refers to the Audio File's folder, but the Audio File is unsaved and lacks "
                        "a defined location.");
    }
    if (!IsValidPath(location.folder, true, false))
        return text("The destination folder has an improper format or contains invalid characters.");
    return QString();
}

size_t TLogicalLocationTable::lowerBound(const QByteArray& key) const
{
    const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), key,
                                     [](const auto& pair, const QByteArray& wanted) { return KeyBelow(pair.first, wanted); });
    return size_t(it - m_pairs.begin());
}

int TLogicalLocationTable::find(const QByteArray& key) const
{
    // Short tables are cheaper to walk than to halve.
    if (m_pairs.size() <= 8) {
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            if (std::strcmp(m_pairs[i].first.constData(), key.constData()) == 0)
                return int(i);
        }
        return -1;
    }
    const size_t index = lowerBound(key);
    return index < m_pairs.size() && std::strcmp(m_pairs[index].first.constData(), key.constData()) == 0 ? int(index)
                                                                                                       : -1;
}

TLogicalLocationEntry& TLogicalLocationTable::entry(const QByteArray& key)
{
    if (const int index = find(key); index >= 0)
        return m_pairs[size_t(index)].second;
    return insertOrAssign(key, TLogicalLocationEntry());
}

TLogicalLocationEntry& TLogicalLocationTable::insertOrAssign(const QByteArray& key, const TLogicalLocationEntry& entry)
{
    const size_t index = lowerBound(key);
    if (index < m_pairs.size() && std::strcmp(m_pairs[index].first.constData(), key.constData()) == 0) {
        m_pairs[index].second = entry;
        return m_pairs[index].second;
    }
    return m_pairs.insert(m_pairs.begin() + std::ptrdiff_t(index), {key, entry})->second;
}

void RefreshLogicalLocationFolders(TLogicalLocationTable* table)
{
    if (!table)
        return;
    if (table->contains(MontageLocationKey()))
        table->entry(MontageLocationKey()).folderText = FolderOf(MontagePath(nullptr));
    if (table->contains(WaveLocationKey()))
        table->entry(WaveLocationKey()).folderText = FolderOf(WavePath());
}
