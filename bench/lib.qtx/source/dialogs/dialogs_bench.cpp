// Loading a preset folder of 1,000 presets (listing it, building its menu,
// reading every file) and filling a table view with 10,000 rows, each
// beside a plain baseline: a directory iteration and raw reads of the same
// files, and a plain QTableView on the same model.

#include "tests/support/offscreen_application.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/preset_listing_cache.h"
#include "lib.qtx/source/dialogs/item_views/item_models.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

#include <memory>

namespace {

void EnsureApplication()
{
    EnsureOffscreenApplication("bench_qtx_dialogs");
}

class TBenchPreset : public APreset
{
public:
    explicit TBenchPreset(const QString& root)
        : APreset("BenchPreset", "Presets/Bench", {}, root)
    {
    }
    int ap_compare(const APreset& other, int) const override
    {
        const auto* preset = dynamic_cast<const TBenchPreset*>(&other);
        return preset && preset->gain == gain && preset->name == name ? 0 : 1;
    }
    std::unique_ptr<APreset> ap_clone() const override { return std::make_unique<TBenchPreset>(*this); }
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override
    {
        if (kind)
            *kind = 0;
        return std::make_unique<TBenchPreset>(customRoot());
    }
    bool ap_setDefaultValues(EDefaultValues, int) override
    {
        gain = 0;
        return true;
    }
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override
    {
        const TArchiveWriteSection section(writer, key);
        writeCommon(writer, TArchiveKey("bas", key.extra));
        writer.writeInt(gain, TArchiveKey("gai"));
        writer.writeString(name, TArchiveKey("nam"));
    }
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override
    {
        const TArchiveReadSection section(reader, key);
        if (!section.exists())
            return false;
        readCommon(reader, TArchiveKey("bas", key.extra));
        gain = reader.readInt(gain, TArchiveKey("gai"));
        name = reader.readString(name, TArchiveKey("nam"));
        return true;
    }

    int gain = 0;
    QString name;
};

// 1,000 presets in 10 sub-folders of 100, made once.
struct TPresetFolder
{
    TPresetFolder()
    {
        EnsureApplication();
        TBenchPreset preset(folder.path());
        for (int i = 0; i < 1000; ++i) {
            preset.gain = i;
            preset.name = QStringLiteral("Preset %1").arg(i);
            const QString path = QStringLiteral("%1/Presets/Bench/Group %2/Preset %3.dat")
                                     .arg(folder.path())
                                     .arg(i / 100)
                                     .arg(i, 4, 10, QLatin1Char('0'));
            preset.ap_save(nullptr, path, kLoadByUser, false, nullptr);
        }
        root = folder.path() + QStringLiteral("/Presets/Bench");
    }
    QTemporaryDir folder;
    QString root;
};

TPresetFolder& Folder()
{
    static TPresetFolder folder;
    return folder;
}

void BM_PresetFolderListing(benchmark::State& state)
{
    TBenchPreset preset(Folder().folder.path());
    for (auto _ : state) {
        ClearPresetListings();
        benchmark::DoNotOptimize(preset.listPresets(0));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PresetFolderListing)->Unit(benchmark::kMillisecond);

void BM_PresetFolderListingBaseline(benchmark::State& state)
{
    const QString root = Folder().root;
    for (auto _ : state) {
        QStringList paths;
        QDirIterator it(root, {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        benchmark::DoNotOptimize(paths);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PresetFolderListingBaseline)->Unit(benchmark::kMillisecond);

void BM_PresetMenu(benchmark::State& state)
{
    TBenchPreset preset(Folder().folder.path());
    for (auto _ : state) {
        ClearPresetListings();
        std::unique_ptr<QMenu> menu(preset.buildPresetMenu(nullptr, 0));
        benchmark::DoNotOptimize(menu.get());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PresetMenu)->Unit(benchmark::kMillisecond);

void BM_LoadEveryPreset(benchmark::State& state)
{
    TBenchPreset preset(Folder().folder.path());
    const QStringList paths = preset.listPresets(0).second;
    for (auto _ : state) {
        int loaded = 0;
        for (const QString& path : paths)
            loaded += preset.ap_load(path, true, kLoadByUser, false) ? 1 : 0;
        benchmark::DoNotOptimize(loaded);
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_LoadEveryPreset)->Unit(benchmark::kMillisecond);

void BM_LoadEveryPresetBaseline(benchmark::State& state)
{
    TBenchPreset preset(Folder().folder.path());
    QStringList paths;
    for (const QString& path : preset.listPresets(0).second)
        paths.append(TPath(path).toSystemPath());
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_LoadEveryPresetBaseline)->Unit(benchmark::kMillisecond);

class TRowsModel : public TTableModel
{
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == 0 ? QVariant(index.row()) : QVariant(QStringLiteral("cell %1").arg(index.row()));
    }
    void fill(int count)
    {
        beginReset();
        rows = count;
        endReset();
    }
    int rows = 0;
};

template <typename View>
void FillTable(benchmark::State& state)
{
    EnsureApplication();
    TRowsModel model;
    View view;
    view.setModel(&model);
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        model.fill(0);
        model.fill(10000);
        view.doItemsLayout();
        // One paint of the visible part, as the user sees it.
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_FillTableView(benchmark::State& state)
{
    FillTable<TTableView>(state);
}
BENCHMARK(BM_FillTableView)->Unit(benchmark::kMillisecond);

void BM_FillTableViewBaseline(benchmark::State& state)
{
    FillTable<QTableView>(state);
}
BENCHMARK(BM_FillTableViewBaseline)->Unit(benchmark::kMillisecond);

} // namespace
