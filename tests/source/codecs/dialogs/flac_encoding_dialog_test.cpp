// The FLAC encoding dialog: its controls, the level it shows and what OK
// and Cancel leave in the caller's settings record.

#include "source/codecs/dialogs/flac_encoding_dialog.h"

#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

namespace {

template <typename T>
T* FlacChild(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Window configurations go to a folder of the test's own.
class FlacEncodingDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cache.isValid());
        SetCacheFolder(TPath(m_cache.path()));
    }
    void TearDown() override { SetCacheFolder(TPath()); }

    static TModalScript::TAnswer setLevelAnd(int level, bool accept)
    {
        return [level, accept](QWidget* window) {
            auto* dialog = qobject_cast<TFlacEncodingDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            FlacChild<QSlider>(dialog, "m_encodingLevel")->setValue(level);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        };
    }

    QTemporaryDir m_cache;
};

TEST_F(FlacEncodingDialogTest, ControlsCarryTheirNamesTextsAndLimits)
{
    TFlacEncoderSettings settings;
    TFlacEncodingDialog dialog(nullptr, settings);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("FlacEncodingDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("FLAC Encoding"));
    EXPECT_EQ(dialog.size(), QSize(255, 298));
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    const struct
    {
        const char* name;
        const char* text;
    } labels[] = {
        {"label_2", "Most Compression (Slowest)"},
        {"label", "Least Compression (Fastest)"},
        {"label_3", "<b>Compression Level</b>"},
    };
    for (const auto& label : labels) {
        const QLabel* widget = FlacChild<QLabel>(&dialog, label.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->text(), QString::fromLatin1(label.text)) << label.name;
    }

    const QSlider* slider = FlacChild<QSlider>(&dialog, "m_encodingLevel");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 8);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);

    const QDialogButtonBox* box = FlacChild<QDialogButtonBox>(&dialog, "m_buttonBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->orientation(), Qt::Vertical);
    EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST_F(FlacEncodingDialogTest, OpeningShowsTheLevel)
{
    // A level outside the range (a damaged record) shows as the nearest end.
    const struct
    {
        int32_t level;
        int shown;
    } cases[] = {{0, 0}, {5, 5}, {8, 8}, {12, 8}, {-3, 0}};
    for (const auto& test : cases) {
        TFlacEncoderSettings settings;
        settings.level = test.level;
        TFlacEncodingDialog dialog(nullptr, settings);
        EXPECT_EQ(FlacChild<QSlider>(&dialog, "m_encodingLevel")->value(), test.shown) << test.level;
    }
}

TEST_F(FlacEncodingDialogTest, OkCopiesTheWholeRecord)
{
    TFlacEncoderSettings settings;
    settings.level = 5;
    settings.spare[3] = '\x7f'; // travels with the record
    const QByteArray spare = settings.spare;
    TModalScript script({setLevelAnd(2, true)});
    EXPECT_TRUE(RunFlacEncodingDialog(nullptr, settings));
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(settings.level, 2);
    EXPECT_EQ(settings.spare, spare);
}

TEST_F(FlacEncodingDialogTest, CancelLeavesTheRecordAlone)
{
    TFlacEncoderSettings settings;
    settings.level = 7;
    TModalScript script({setLevelAnd(1, false)});
    EXPECT_FALSE(RunFlacEncodingDialog(nullptr, settings));
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(settings.level, 7);
}

// Closing the window by its close button is no OK.
TEST_F(FlacEncodingDialogTest, ClosingTheWindowCancels)
{
    TFlacEncoderSettings settings;
    settings.level = 4;
    TModalScript script({[](QWidget* window) {
        FlacChild<QSlider>(window, "m_encodingLevel")->setValue(0);
        window->close();
    }});
    EXPECT_FALSE(RunFlacEncodingDialog(nullptr, settings));
    EXPECT_EQ(settings.level, 4);
}

} // namespace
