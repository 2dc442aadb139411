// Finding the stored preset that matches the current values among 500 (the
// title a preset box shows after a change), beside reading the bytes of the
// same 500 files.

#include "tests/support/offscreen_application.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/preset_listing_cache.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace preset_match_bench {

class TMatchPreset : public APreset
{
public:
    explicit TMatchPreset(const QString& root)
        : APreset("MatchPreset", "Presets/Match", {}, root)
    {
    }
    int ap_compare(const APreset& other, int) const override
    {
        const auto* preset = dynamic_cast<const TMatchPreset*>(&other);
        return preset && preset->gain == gain ? 0 : 1;
    }
    std::unique_ptr<APreset> ap_clone() const override { return std::make_unique<TMatchPreset>(*this); }
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override
    {
        if (kind)
            *kind = 0;
        return std::make_unique<TMatchPreset>(customRoot());
    }
    bool ap_setDefaultValues(EDefaultValues, int) override
    {
        gain = -1;
        return true;
    }
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override
    {
        const TArchiveWriteSection section(writer, key);
        writeCommon(writer, TArchiveKey("bas", key.extra));
        writer.writeInt(gain, TArchiveKey("gai"));
    }
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override
    {
        const TArchiveReadSection section(reader, key);
        if (!section.exists())
            return false;
        readCommon(reader, TArchiveKey("bas", key.extra));
        gain = reader.readInt(gain, TArchiveKey("gai"));
        return true;
    }

    int gain = -1;
};

constexpr int kPresetCount = 500;

struct TMatchFolder
{
    TMatchFolder()
    {
        EnsureOffscreenApplication("bench_qtx_dialogs");
        TMatchPreset preset(folder.path());
        preset.setSaveInTestRuns(true);
        for (int i = 0; i < kPresetCount; ++i) {
            preset.gain = i;
            preset.ap_save(nullptr, QStringLiteral("%1/Presets/Match/Preset %2.dat").arg(folder.path()).arg(i, 3, 10,
                                                                                                       QLatin1Char('0')),
                           kLoadByUser, false, nullptr);
        }
    }
    QTemporaryDir folder;
};

TMatchFolder& Folder()
{
    static TMatchFolder folder;
    return folder;
}

// The values of the last file: every stored preset is read before the match.
void BM_FindMatchingPreset(benchmark::State& state)
{
    TMatchPreset preset(Folder().folder.path());
    preset.gain = kPresetCount - 1;
    for (auto _ : state) {
        ClearPresetListings();
        QString path;
        benchmark::DoNotOptimize(preset.findMatchingPreset(&path));
    }
    state.SetItemsProcessed(state.iterations() * kPresetCount);
}
BENCHMARK(BM_FindMatchingPreset)->Unit(benchmark::kMillisecond);

void BM_FindMatchingPresetBaseline(benchmark::State& state)
{
    const QString root = Folder().folder.path() + QStringLiteral("/Presets/Match");
    for (auto _ : state) {
        QDirIterator files(root, {QStringLiteral("*.dat")}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(file.readAll());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPresetCount);
}
BENCHMARK(BM_FindMatchingPresetBaseline)->Unit(benchmark::kMillisecond);

} // namespace preset_match_bench
