#include "lib.qtx/source/dialogs/preset_file_access.h"

#include "foundation/files/whole_file.h"
#include "foundation/paths/path.h"

#include <QtCore/QCollator>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

bool PresetFileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(TPath(path).toSystemPath()).isFile();
}

bool PresetFolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(TPath(path).toSystemPath()).isDir();
}

bool ReadPresetFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    QFile file(TPath(path).toSystemPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool WritePresetFile(const QString& path, const QByteArray& bytes)
{
    WriteWholeFile(TPath(path), bytes.constData(), bytes.size(), false, true);
    return true;
}

QStringList ListPresetFiles(const QString& folder, const QByteArray& extension)
{
    if (!PresetFolderExists(folder))
        return {};
    const QString suffix = QString::fromUtf8(extension);
    QStringList paths;
    QDirIterator it(TPath(folder).toSystemPath(), {QStringLiteral("*.") + suffix}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(TPath(it.next()).text());
    // Menus list the presets in the order users expect of names: numbers
    // by value, letter case aside.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        keys.emplace_back(collator.sortKey(paths[i]), i);
    std::sort(keys.begin(), keys.end(), [&paths](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : paths[a.second] < paths[b.second];
    });
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const auto& key : keys)
        sorted.append(paths[key.second]);
    paths = std::move(sorted);
    return paths;
}
