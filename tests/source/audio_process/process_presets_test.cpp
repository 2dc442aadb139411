#include "source/audio_process/process_presets.h"

#include "source/wave/wave.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace ProcessTestDocuments;

namespace {

// A process configuration with one value.
class TProcessPresetsTestConfig final : public APreset
{
public:
    explicit TProcessPresetsTestConfig(int32_t origin = 0)
        : APreset("ProcessPresetsTest", "Presets/Process Presets Test")
        , origin(origin)
    {
        setSaveInTestRuns(true);
    }
    int ap_compare(const APreset& other, int) const override
    {
        const auto* preset = dynamic_cast<const TProcessPresetsTestConfig*>(&other);
        return preset && preset->gain == gain ? 0 : 1;
    }
    std::unique_ptr<APreset> ap_clone() const override { return std::make_unique<TProcessPresetsTestConfig>(*this); }
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override
    {
        if (kind)
            *kind = 0;
        return std::make_unique<TProcessPresetsTestConfig>();
    }
    bool ap_setDefaultValues(EDefaultValues, int) override
    {
        gain = 1.0f;
        return true;
    }
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override
    {
        const TArchiveWriteSection section(writer, key);
        writeCommon(writer, TArchiveKey("bas", key.extra));
        writer.writeFloat(gain, TArchiveKey("gai"));
    }
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override
    {
        const TArchiveReadSection section(reader, key);
        if (!section.exists())
            return false;
        readCommon(reader, TArchiveKey("bas", key.extra));
        gain = reader.readFloat(gain, TArchiveKey("gai"));
        return true;
    }

    float gain = 1.0f;
    int32_t origin = 0; // which factory made it
};

// Registration groups stay in the global settings list: they must live as long as the program.
TProcessPresetRegistration& ProcessPresetsTestRegistration(int32_t which)
{
    static TProcessPresetRegistration first("ActProcessPresetsTestA", "ActExplicitProcessPresetsTest",
                                            "TProcessPresetsTestConfig",
                                            [] { return static_cast<APreset*>(new TProcessPresetsTestConfig(1)); });
    static TProcessPresetRegistration second("ActProcessPresetsTestB", "ActExplicitProcessPresetsTest",
                                             "TProcessPresetsTestConfig",
                                             [] { return static_cast<APreset*>(new TProcessPresetsTestConfig(2)); });
    return which == 1 ? first : second;
}

int32_t ProcessPresetsTestOrigin(const QByteArray& explicitKey)
{
    const std::unique_ptr<APreset> preset(CreatePresetForCommand(explicitKey));
    const auto* config = dynamic_cast<const TProcessPresetsTestConfig*>(preset.get());
    return config ? config->origin : 0;
}

class TProcessPresetsTestWindow final : public QWidget
{
public:
    explicit TProcessPresetsTestWindow(QWidget* parent)
        : QWidget(parent)
    {
        ++made;
    }
    static inline int32_t made = 0;
};

} // namespace

TEST(ProcessPresets, RegistrationGroupsAndTheLaterOwnerOfASharedPresetCommand)
{
    TProcessPresetRegistration& first = ProcessPresetsTestRegistration(1);
    TProcessPresetRegistration& second = ProcessPresetsTestRegistration(2);
    EXPECT_EQ(first.name, QByteArray("AutoRegisterPresetActProcessPresetsTestATProcessPresetsTestConfig"));
    EXPECT_EQ(first.kind, 4);
    EXPECT_EQ(first.sortKey, 200);
    EXPECT_EQ(TProcessPresetRegistration::groupName("ActGain", "TGainConfig"),
              QByteArray("AutoRegisterPresetActGainTGainConfig"));

    first.load(nullptr);
    second.load(nullptr);
    EXPECT_EQ(GetExplicitPresetCommand("ActProcessPresetsTestA"), QByteArray("ActExplicitProcessPresetsTest"));
    EXPECT_EQ(GetExplicitPresetCommand("ActProcessPresetsTestB"), QByteArray("ActExplicitProcessPresetsTest"));
    EXPECT_EQ(ProcessPresetsTestOrigin("ActExplicitProcessPresetsTest"), 2) << "the later registration";
}

TEST(ProcessPresets, ExplicitPresetLoadsAndRuns)
{
    QTemporaryDir folder;
    const QString stored = folder.filePath(QStringLiteral("Half.dat"));
    TProcessPresetsTestConfig saved;
    saved.gain = 0.5f;
    ASSERT_TRUE(saved.ap_save(nullptr, stored, FPresetLoadContexts(kLoadByUser), false, nullptr));
    ASSERT_TRUE(QFile::exists(stored));

    const TRetainPtr<TWave> wave = MakeWave(2, 100, RampSample);
    const struct
    {
        const char* name;
        TWave* document;
        QString path;
        int32_t stereoMode;
        bool runs;
        int32_t runStereoMode;
    } cases[] = {
        {"full path", wave.get(), stored, 1, true, 1},
        {"without the suffix", wave.get(), folder.filePath(QStringLiteral("Half")), 0, true, 0},
        {"other stereo modes count as 0", wave.get(), stored, 5, true, 0},
        {"missing preset", wave.get(), folder.filePath(QStringLiteral("None")), 0, false, 0},
        {"no active file", nullptr, stored, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProcessPresetsTestConfig configuration;
        int32_t runs = 0;
        int32_t stereoMode = -1;
        const bool ran = RunExplicitPreset(c.document, c.stereoMode, c.path, configuration,
                                           [&](TWave& document, int32_t mode) {
                                               EXPECT_EQ(&document, wave.get());
                                               ++runs;
                                               stereoMode = mode;
                                           });
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(runs, c.runs ? 1 : 0);
        if (c.runs) {
            EXPECT_EQ(stereoMode, c.runStereoMode);
            EXPECT_EQ(configuration.gain, 0.5f);
        }
    }
}

TEST(ProcessPresets, RunRangeRefusesABusyDocument)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, RampSample);
    wave->setSelectedRange({100, 199}, 0b01, BUserAction(false));
    const std::optional<TAudioRange> range = ProcessRunRange(*wave);
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, TAudioRange({100, 199}, 0b01));

    const TDocumentLocker locker(wave.get());
    EXPECT_FALSE(ProcessRunRange(*wave));
}

TEST(ProcessPresets, WindowCommandShowsOneWindow)
{
    QWidget workspace;
    TProcessPresetsTestWindow::made = 0;
    TProcessPresetsTestWindow* first = ShowProcessWindow<TProcessPresetsTestWindow>(QStringLiteral("Gain"), &workspace);
    TProcessPresetsTestWindow* second = ShowProcessWindow<TProcessPresetsTestWindow>(QStringLiteral("Gain"), &workspace);
    EXPECT_EQ(first, second);
    EXPECT_EQ(TProcessPresetsTestWindow::made, 1);
    EXPECT_EQ(first->parent(), &workspace);
    EXPECT_TRUE(first->isVisible());
}
