#include "lib.qtx/source/widgets/audio_controls/sample_rate_menu.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/modal_script.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>

namespace {

const QList<int> kFreshSampleRateMenu = {22050, 44100, 48000, 88200, 96000};

QByteArray RateBytes(const QList<qint64>& rates)
{
    QByteArray bytes;
    for (const qint64 rate : rates) {
        char word[4];
        qToLittleEndian<qint32>(qint32(rate), word);
        bytes.append(word, 4);
    }
    return bytes;
}

// The menu as the settings hold it after storing, and reading it back.
QByteArray StoredSampleRateBytes()
{
    TArchiveSerializer writer(0, "GlobalObjects");
    StoreSampleRateMenu(writer);
    writer.finish();
    TArchiveDeserializer reader(0, writer.data(), false, false);
    return reader.readBytes(QByteArray(), "SampleRateMenuEditor");
}

void RestoreSampleRateBytes(const QByteArray& bytes)
{
    TArchiveSerializer writer(0, "GlobalObjects");
    if (!bytes.isNull())
        writer.writeBytes(bytes, "SampleRateMenuEditor");
    writer.finish();
    TArchiveDeserializer reader(0, writer.data(), false, false);
    RestoreSampleRateMenu(reader);
}

QList<int> ComboRates(const QComboBox& combo)
{
    QList<int> rates;
    for (int row = 0; row < combo.count(); ++row) {
        const int rate = combo.itemData(row).toInt();
        if (rate > 0)
            rates.append(rate);
    }
    return rates;
}

class SampleRateMenu : public ::testing::Test
{
protected:
    // Every test starts from a fresh installation.
    void SetUp() override { RestoreSampleRateBytes(QByteArray()); }
    void TearDown() override { RestoreSampleRateBytes(QByteArray()); }
};

TEST_F(SampleRateMenu, FreshInstallationListsTheDefaultsSeparatorAndCustomize)
{
    QComboBox combo;
    FillSampleRateCombo(&combo, 44100, nullptr);
    ASSERT_EQ(combo.count(), 7);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(combo.itemData(row).toInt(), kFreshSampleRateMenu.at(row));
    EXPECT_EQ(combo.itemText(6), QStringLiteral("Customize Sample Rates..."));
    EXPECT_EQ(combo.itemData(6).toInt(), kCustomizeSampleRateData);
    EXPECT_EQ(combo.maxVisibleItems(), 35);
    EXPECT_EQ(combo.property("_cm_MandatorySampleRate").toInt(), 44100);
}

TEST_F(SampleRateMenu, DamagedStoredRatesAreDroppedAndNothingBadIsStored)
{
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        QList<int> menu;
    };
    const TCase cases[] = {
        {"round trip", RateBytes({8000, 44100}), {8000, 44100}},
        {"unsorted with duplicates", RateBytes({48000, 8000, 48000}), {8000, 48000}},
        {"zero, negative and the customise entry", RateBytes({0, -44100, 2147483647, 32000}), {32000}},
        {"absurdly high", RateBytes({1'000'000'000, 192000}), {192000}},
        {"ragged tail", RateBytes({96000}) + QByteArray("\x01\x02", 2), {96000}},
        {"nothing valid gives the defaults", RateBytes({0, -1}), kFreshSampleRateMenu},
        {"shorter than one rate", QByteArray("\x44", 1), kFreshSampleRateMenu},
    };
    for (const TCase& c : cases) {
        RestoreSampleRateBytes(c.bytes);
        EXPECT_EQ(::SampleRateMenu(), c.menu) << c.name;
        EXPECT_EQ(StoredSampleRateBytes(), RateBytes(QList<qint64>(c.menu.begin(), c.menu.end()))) << c.name;
    }
}

TEST_F(SampleRateMenu, HandedRatesAreListedForTheRunButNotStored)
{
    QComboBox combo;
    FillSampleRateCombo(&combo, 37800, nullptr);
    EXPECT_TRUE(ComboRates(combo).contains(37800));
    QComboBox other;
    FillSampleRateCombo(&other, 44100, nullptr);
    EXPECT_TRUE(ComboRates(other).contains(37800)) << "every combo box lists the same menu";
    EXPECT_EQ(StoredSampleRateBytes(), RateBytes({22050, 44100, 48000, 88200, 96000}));

    for (const int bad : {0, -5, kCustomizeSampleRateData, kMaxMenuSampleRate + 1})
        AddRateToSampleRateMenu(bad);
    EXPECT_EQ(::SampleRateMenu(), (QList<int>{22050, 37800, 44100, 48000, 88200, 96000}));
}

TEST_F(SampleRateMenu, EditorMovesRatesAndKeeps44100)
{
    TSampleRateMenuEditor editor(nullptr, 44100);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Customize Sample Rate Menu"));
    EXPECT_EQ(editor.commonList(), (QList<int>{6000, 6053, 8000, 8117, 11025, 12000, 24000, 16000, 32000, 64000}));
    EXPECT_FALSE(editor.m_remove->isEnabled()) << "44100 is selected and cannot go";

    editor.m_userList->setCurrentRow(int(editor.workingMenu().indexOf(48000)));
    ASSERT_TRUE(editor.m_remove->isEnabled());
    editor.m_remove->click();
    EXPECT_FALSE(editor.workingMenu().contains(48000));
    EXPECT_TRUE(editor.commonList().contains(48000));
    EXPECT_TRUE(std::is_sorted(editor.commonList().begin(), editor.commonList().end()));

    editor.addCustomRate(37800);
    EXPECT_EQ(editor.chosenRate(), 37800);
    editor.m_remove->click();
    EXPECT_FALSE(editor.workingMenu().contains(37800));
    EXPECT_FALSE(editor.commonList().contains(37800)) << "a custom rate is simply removed";

    editor.m_unusedList->setCurrentRow(int(editor.commonList().indexOf(8000)));
    ASSERT_TRUE(editor.m_add->isEnabled());
    editor.m_add->click();
    EXPECT_TRUE(editor.workingMenu().contains(8000));
    EXPECT_EQ(editor.chosenRate(), 8000);

    editor.accept();
    EXPECT_EQ(::SampleRateMenu(), (QList<int>{8000, 22050, 44100, 88200, 96000}));
    EXPECT_EQ(StoredSampleRateBytes(), RateBytes({8000, 22050, 44100, 88200, 96000})) << "the user chose these";
}

TEST_F(SampleRateMenu, CancelledEditorLeavesTheMenu)
{
    {
        TSampleRateMenuEditor editor(nullptr, 44100);
        editor.addCustomRate(50000);
        editor.reject();
    }
    EXPECT_EQ(::SampleRateMenu(), kFreshSampleRateMenu);
}

TEST_F(SampleRateMenu, CancelledCustomizeKeepsTheRateAndCallsNoCallback)
{
    QComboBox combo;
    QList<int> reported;
    FillSampleRateCombo(&combo, 44100, [&reported](int rate) { reported.append(rate); });
    FillSampleRateCombo(&combo, 44100, [&reported](int rate) { reported.append(rate); });
    SelectSampleRateInCombo(&combo, 48000, true);
    EXPECT_EQ(LastSelectedSampleRate(&combo), 48000);

    combo.setCurrentIndex(combo.findData(96000));
    EXPECT_EQ(reported, QList<int>{96000}) << "connected once although filled twice";

    TModalScript script({TModalScript::reject()});
    combo.setCurrentIndex(combo.findData(kCustomizeSampleRateData));
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(combo.currentData().toInt(), 96000);
    EXPECT_EQ(reported, QList<int>{96000});
}

TEST(SampleRateMenuCombo, LastSelectedRateDefaultsTo44100)
{
    QComboBox combo;
    EXPECT_EQ(LastSelectedSampleRate(&combo), 44100);
    EXPECT_EQ(combo.property("_cm_LastSelectedSampleRate").toInt(), 44100);
}

} // namespace
