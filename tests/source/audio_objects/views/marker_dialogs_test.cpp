#include "source/audio_objects/views/default_marker_names.h"
#include "source/audio_objects/views/marker_creation_dialog.h"
#include "source/audio_objects/views/marker_naming_dialog.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "source/audio_objects/audio_object_hooks.h"
#include "tests/source/audio_objects/views/marker_ui_test_object.h"
#include "tests/support/modal_script.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The active audio object is the fixture's; the names table and the
// "MarkersUi" values come back as they were.
class MarkerDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousActive = AudioObjectHooks().activeAudioObject;
        m_previousSettings = MarkersUiSettings();
        m_previousNames = DefaultMarkerNames();
        AudioObjectHooks().activeAudioObject = [this](EDocumentType type) -> TAudioObject* {
            return type == EDocumentType::Wave && active ? &object : nullptr;
        };
        TDefaultMarkerNamesPtr names(new TDefaultMarkerNames());
        for (int32_t type = 0; type < kMarkerTypeCount; ++type)
            names->setName(type, QStringLiteral("Name %1").arg(type));
        SetDefaultMarkerNames(names);
        MarkersUiSettings() = TMarkersUiSettings();
    }
    void TearDown() override
    {
        delete dialog.data();
        AudioObjectHooks().activeAudioObject = m_previousActive;
        MarkersUiSettings() = m_previousSettings;
        SetDefaultMarkerNames(m_previousNames);
    }

    TMarkerCreationDialog& open()
    {
        dialog = new TMarkerCreationDialog(&owner);
        return *dialog;
    }
    static void selectType(TMarkerCreationDialog& creation, int32_t type)
    {
        creation.m_markerType->setCurrentIndex(creation.m_markerType->findData(int(type)));
    }
    std::vector<std::pair<int32_t, int64_t>> created() const
    {
        std::vector<std::pair<int32_t, int64_t>> result;
        for (const TRetainPtr<TMarker>& marker : object.rawMarkers()->markers())
            result.emplace_back(marker->type(), marker->position());
        return result;
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TMarkerUiTestObject object;
    bool active = true;
    QWidget owner;
    QPointer<TMarkerCreationDialog> dialog;

private:
    std::function<TAudioObject*(EDocumentType)> m_previousActive;
    TMarkersUiSettings m_previousSettings;
    TDefaultMarkerNamesPtr m_previousNames;
};

using MarkerDefaultNames = MarkerDialogs;

} // namespace

TEST_F(MarkerDialogs, CreationFormHasItsNamedControlsAndHidesTheComment)
{
    MarkersUiSettings().lastMarkerType = kMarkerRegionEnd;
    TMarkerCreationDialog& creation = open();
    EXPECT_EQ(creation.objectName(), QStringLiteral("MarkerCreationDialog"));
    EXPECT_EQ(creation.windowTitle(), QStringLiteral("Create Marker"));
    for (const char* name : {"label", "m_name", "m_autoNaming", "m_labRegionType", "m_markerType",
                             "m_toggleStartEnd", "m_labComment", "m_comment", "m_create", "pushButton",
                             "m_buttonBox", "m_nameLayout", "verticalLayout_2", "horizontalLayout"})
        EXPECT_NE(creation.findChild<QObject*>(QLatin1String(name)), nullptr) << name;
    EXPECT_TRUE(creation.m_comment->isHidden());
    EXPECT_TRUE(creation.m_labComment->isHidden());
    EXPECT_TRUE(creation.m_buttonBox->button(QDialogButtonBox::Close)->isHidden());
    EXPECT_EQ(creation.m_labRegionType->buddy(), creation.m_markerType);
    EXPECT_EQ(creation.m_markerType->count(), 5);
    EXPECT_EQ(creation.selectedType(), kMarkerRegionEnd);
    EXPECT_TRUE(creation.m_toggleStartEnd->isChecked());
    EXPECT_FALSE(creation.m_autoNaming->isChecked());
    EXPECT_EQ(creation.pendingPosition(), -1);
}

TEST_F(MarkerDialogs, CreationPreselectsGenericWhenTheLastTypeIsNotListed)
{
    MarkersUiSettings().lastMarkerType = kMarkerTitleIndex;
    EXPECT_EQ(open().selectedType(), kMarkerGeneric);
}

TEST_F(MarkerDialogs, ToggleMovesTheChoiceToThePartnerAndBack)
{
    TMarkerCreationDialog& creation = open();
    selectType(creation, kMarkerRegionStart);
    object.setCursorPosition(100);
    creation._Create();
    EXPECT_EQ(creation.selectedType(), kMarkerRegionEnd);
    object.setCursorPosition(200);
    creation._Create();
    EXPECT_EQ(creation.selectedType(), kMarkerRegionStart);
    selectType(creation, kMarkerGeneric);
    object.setCursorPosition(300);
    creation._Create();
    EXPECT_EQ(creation.selectedType(), kMarkerGeneric);

    creation.m_toggleStartEnd->setChecked(false);
    selectType(creation, kMarkerLoopStart);
    object.setCursorPosition(400);
    creation._Create();
    EXPECT_EQ(creation.selectedType(), kMarkerLoopStart);
    EXPECT_EQ(created(), (std::vector<std::pair<int32_t, int64_t>>{
                             {kMarkerRegionStart, 100}, {kMarkerRegionEnd, 200}, {kMarkerGeneric, 300},
                             {kMarkerLoopStart, 400}}));
}

TEST_F(MarkerDialogs, OpenedDuringPlaybackTheFirstMarkerLandsWhereItOpened)
{
    object.playing = true;
    object.setCursorPosition(48000);
    TMarkerCreationDialog& creation = open();
    EXPECT_EQ(creation.pendingPosition(), 48000);
    object.setCursorPosition(5 * 48000); // playback went on
    creation._Create();
    EXPECT_EQ(creation.pendingPosition(), -1);
    creation._Create();
    EXPECT_EQ(created(), (std::vector<std::pair<int32_t, int64_t>>{{kMarkerGeneric, 48000},
                                                                    {kMarkerGeneric, 5 * 48000}}));
}

TEST_F(MarkerDialogs, AutoNamingSuggestsTheDefaultNameOfTheType)
{
    TMarkerCreationDialog& creation = open();
    creation.m_name->setText(QStringLiteral("typed"));
    selectType(creation, kMarkerLoopStart);
    EXPECT_EQ(creation.m_name->text(), QStringLiteral("typed"));

    creation.m_autoNaming->click();
    EXPECT_EQ(creation.m_name->text(), QStringLiteral("Name 6"));
    selectType(creation, kMarkerRegionEnd);
    EXPECT_EQ(creation.m_name->text(), QStringLiteral("Name 12"));
    creation._Create();
    ASSERT_EQ(object.rawMarkers()->count(), 1);
    EXPECT_EQ(object.rawMarkers()->at(0).name(), QStringLiteral("Name 12"));
}

TEST_F(MarkerDialogs, CreateAndCloseMakesOneMarkerAndStoresTheChoices)
{
    TMarkerCreationDialog& creation = open();
    creation.show();
    selectType(creation, kMarkerLoopEnd);
    creation.m_autoNaming->setChecked(true);
    creation.m_toggleStartEnd->setChecked(false);
    creation.pushButton->click();
    flushDeletes();
    EXPECT_TRUE(dialog.isNull()); // deletes itself on close
    EXPECT_EQ(created(), (std::vector<std::pair<int32_t, int64_t>>{{kMarkerLoopEnd, 0}}));
    EXPECT_EQ(MarkersUiSettings().lastMarkerType, kMarkerLoopEnd);
    EXPECT_TRUE(MarkersUiSettings().autoMarkerName);
    EXPECT_FALSE(MarkersUiSettings().toggleStartEnd);
}

TEST_F(MarkerDialogs, ClosingCreatesNothingButStoresTheChoices)
{
    TMarkerCreationDialog& creation = open();
    creation.show();
    selectType(creation, kMarkerRegionStart);
    creation.m_toggleStartEnd->setChecked(false);
    creation.close();
    flushDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(object.rawMarkers()->isEmpty());
    EXPECT_EQ(MarkersUiSettings().lastMarkerType, kMarkerRegionStart);
    EXPECT_FALSE(MarkersUiSettings().toggleStartEnd);
}

TEST_F(MarkerDialogs, CreateWithoutActiveObjectDoesNothing)
{
    TMarkerCreationDialog& creation = open();
    active = false;
    creation._Create();
    active = true;
    EXPECT_TRUE(object.rawMarkers()->isEmpty());
}

TEST_F(MarkerDialogs, CommandOpensTheDialogOnceThenCreatesThroughIt)
{
    EXPECT_FALSE(createMarkerWithOpenDialog(&owner));
    dialog = showMarkerCreationDialog(&owner);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(showMarkerCreationDialog(&owner), dialog.data());
    EXPECT_EQ(owner.findChildren<TMarkerCreationDialog*>().size(), 1);

    object.setCursorPosition(700);
    EXPECT_TRUE(createMarkerWithOpenDialog(&owner));
    EXPECT_EQ(created(), (std::vector<std::pair<int32_t, int64_t>>{{kMarkerGeneric, 700}}));

    dialog->hide();
    EXPECT_FALSE(createMarkerWithOpenDialog(&owner));
    EXPECT_EQ(object.rawMarkers()->count(), 1);
}

TEST_F(MarkerDefaultNames, SettingsRoundTripWithEveryValueAndName)
{
    TMarkersUiSettings changed;
    changed.regionStart = 6;
    changed.lastMarkerType = 12;
    changed.setEndMarkerName = true;
    changed.toggleStartEnd = false;
    changed.autoMarkerName = true;
    changed.exportMarkerName = false;
    changed.exportMarkerPosition = false;
    changed.exportRegionLength = false;
    changed.exportMarkerType = false;
    changed.exportMarkerComment = false;
    MarkersUiSettings() = changed;
    TArchiveSerializer writer(0, "Settings");
    WriteMarkersUiSettings(writer);
    const QByteArray bytes = writer.data();

    MarkersUiSettings() = TMarkersUiSettings();
    SetDefaultMarkerNames({});
    TArchiveDeserializer reader(0, bytes, false, false);
    ReadMarkersUiSettings(reader);
    const TMarkersUiSettings& read = MarkersUiSettings();
    EXPECT_EQ(read.regionStart, 6);
    EXPECT_EQ(read.lastMarkerType, 12);
    EXPECT_TRUE(read.setEndMarkerName);
    EXPECT_FALSE(read.toggleStartEnd);
    EXPECT_TRUE(read.autoMarkerName);
    EXPECT_FALSE(read.exportMarkerName);
    EXPECT_FALSE(read.exportMarkerPosition);
    EXPECT_FALSE(read.exportRegionLength);
    EXPECT_FALSE(read.exportMarkerType);
    EXPECT_FALSE(read.exportMarkerComment);
    for (int32_t type = 0; type < kMarkerTypeCount; ++type)
        EXPECT_EQ(defaultMarkerName(type), QStringLiteral("Name %1").arg(type)) << type;
}

TEST_F(MarkerDefaultNames, MissingKeysGiveTheDefaultsAndEveryTypeTheNameMarker)
{
    MarkersUiSettings().toggleStartEnd = false;
    const TDefaultMarkerNamesPtr before = DefaultMarkerNames();
    TArchiveSerializer empty(0, "Settings");
    const QByteArray bytes = empty.data();
    TArchiveDeserializer reader(0, bytes, false, false);
    ReadMarkersUiSettings(reader);
    EXPECT_TRUE(MarkersUiSettings().toggleStartEnd);
    EXPECT_EQ(MarkersUiSettings().regionStart, 11);
    for (int32_t type = 0; type < kMarkerTypeCount; ++type)
        EXPECT_EQ(defaultMarkerName(type), QStringLiteral("Marker")) << type;
    // Another holder kept the old table: reading wrote into a copy.
    EXPECT_EQ(before->name(3), QStringLiteral("Name 3"));
    EXPECT_EQ(defaultMarkerName(-1), QString());
}

TEST_F(MarkerDefaultNames, NamingDialogEditsACopyUntilAccepted)
{
    TMarkerNamingDialog naming(nullptr, false, nullptr);
    EXPECT_EQ(naming.windowTitle(), QStringLiteral("Default Marker Names"));
    EXPECT_EQ(naming.m_markerType->count(), 5);
    EXPECT_FALSE(naming.m_markerType->isHidden());
    EXPECT_EQ(naming.names().get(), DefaultMarkerNames().get()); // shared until an edit
    EXPECT_EQ(naming.m_name->text(), QStringLiteral("Name 0"));

    naming.m_markerType->setCurrentIndex(naming.m_markerType->findData(int(kMarkerLoopEnd)));
    EXPECT_EQ(naming.m_name->text(), QStringLiteral("Name 7"));
    EXPECT_EQ(naming.names().get(), DefaultMarkerNames().get());
    naming._TextChanged(QStringLiteral("Outro"));
    EXPECT_NE(naming.names().get(), DefaultMarkerNames().get());
    EXPECT_EQ(naming.names()->name(kMarkerLoopEnd), QStringLiteral("Outro"));
    EXPECT_EQ(defaultMarkerName(kMarkerLoopEnd), QStringLiteral("Name 7"));
}

TEST_F(MarkerDefaultNames, CancelledEditsLeaveTheTableAndAcceptedOnesReplaceIt)
{
    const auto editLoopEnd = [](const QString& name, bool accept) {
        return [name, accept](QWidget* window) {
            auto* naming = qobject_cast<TMarkerNamingDialog*>(window);
            ASSERT_NE(naming, nullptr);
            naming->m_markerType->setCurrentIndex(naming->m_markerType->findData(int(kMarkerLoopEnd)));
            naming->_TextChanged(name);
            if (accept)
                naming->m_buttonBox->button(QDialogButtonBox::Ok)->click();
            else
                naming->reject();
        };
    };
    TModalScript script({editLoopEnd(QStringLiteral("Ignored"), false), editLoopEnd(QStringLiteral("Outro"), true)});
    EXPECT_FALSE(editDefaultMarkerNames(nullptr, &object));
    EXPECT_EQ(defaultMarkerName(kMarkerLoopEnd), QStringLiteral("Name 7"));
    EXPECT_TRUE(editDefaultMarkerNames(nullptr, &object));
    EXPECT_EQ(defaultMarkerName(kMarkerLoopEnd), QStringLiteral("Outro"));
    EXPECT_EQ(defaultMarkerName(kMarkerLoopStart), QStringLiteral("Name 6"));
    EXPECT_EQ(script.unexpected, 0);
}
