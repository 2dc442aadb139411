#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/color_editor_dialog.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/widgets/color_picker.h"
#include "lib.qtx/source/widgets/color_triangle.h"
#include "tests/support/modal_script.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

#include <memory>

namespace {

class ColorEditorTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        SetPaletteSettingsFolder(m_settings.path());
        QApplication::setStyle(new TModernStyle);
        ApplySchemeColors(*CurrentStyleColors());
        QApplication::setPalette(CurrentStyleColors()->basePalette);
        dialog = std::make_unique<TColorEditorDialog>(nullptr, *CurrentStyleColors(), false);
    }

    void TearDown() override
    {
        dialog.reset();
        QApplication::setStyle(QStringLiteral("fusion"));
        StyleFixture::TearDown();
    }

    void showCategory(const char* category)
    {
        dialog->m_category->setCurrentIndex(dialog->m_category->findData(QByteArray(category)));
    }

    int rowOf(const char* name) const
    {
        for (int row = 0; row < dialog->m_colorTable->rowCount(); ++row) {
            if (dialog->m_colorTable->item(row, 0)->text() == QLatin1String(name))
                return row;
        }
        return -1;
    }

    void click(int row, int column) { dialog->_EditColor(dialog->m_colorTable->item(row, column)); }

    QTemporaryDir m_settings;
    std::unique_ptr<TColorEditorDialog> dialog;
};

TEST(ColorEditorHelpers, GroupsAndKindTexts)
{
    struct TGroup
    {
        int column;
        int group;
    };
    for (const TGroup& c : {TGroup{0, 5}, TGroup{1, 0}, TGroup{2, 2}, TGroup{3, 1}, TGroup{4, 5}})
        EXPECT_EQ(GroupFromColumn(c.column), c.group) << c.column;
    EXPECT_EQ(ColorRoleKindText(0, 5, 17, {}, {}), QStringLiteral("Custom"));
    EXPECT_EQ(ColorRoleKindText(1, 1, QPalette::Window, {}, {}), QStringLiteral("Palette: Disable:Window Background"));
    EXPECT_EQ(ColorRoleKindText(1, 0, QPalette::Dark, {}, {}), QStringLiteral("Palette: Active:Dark"));
    EXPECT_EQ(ColorRoleKindText(2, 5, 17, "Menu", "Text"), QStringLiteral("Relative: Menu:Text"));
    QTableWidget empty(1, 1);
    EXPECT_EQ(RoleFromRow(&empty, 0), 17);
}

TEST_F(ColorEditorTest, CategoriesAndTheBasePaletteView)
{
    EXPECT_GE(dialog->m_category->count(), 26);
    showCategory(kBasePaletteCategory);
    EXPECT_EQ(dialog->m_colorTable->rowCount(), 22);
    EXPECT_EQ(dialog->m_colorTable->horizontalHeaderItem(3)->text(), QStringLiteral("Disabled"));
    showCategory("Markers");
    EXPECT_EQ(dialog->m_colorTable->horizontalHeaderItem(2)->text(), QStringLiteral("Type"));
    EXPECT_EQ(dialog->m_helpCategory->text(), QStringLiteral("Colors for the Markers"));
    EXPECT_EQ(dialog->m_colorTable->rowCount(), 8);
}

TEST_F(ColorEditorTest, NuanceOfACustomRoleAndTypeToggle)
{
    showCategory("Markers");
    const int row = rowOf("Error Marker");
    ASSERT_GE(row, 0);
    click(row, 3);
    EXPECT_EQ(dialog->currentRow(), -1);

    // Custom becomes a palette reference to the nearest palette colour,
    // then custom again.
    click(row, 2);
    const int index = FindColorRoleIndex("Markers", "Error Marker", kNoPaletteGroup);
    EXPECT_EQ(ColorRoles()[index].kind, TColorRole::Palette);
    EXPECT_NE(ColorRoles()[index].paletteRole, kNoPaletteRole);
    EXPECT_TRUE(dialog->m_colorTable->item(row, 2)->text().startsWith(QLatin1String("Palette: ")));
    EXPECT_FALSE(dialog->m_colorEditor->isEnabled());
    click(row, 2);
    EXPECT_EQ(ColorRoles()[index].kind, TColorRole::Custom);
    EXPECT_TRUE(dialog->m_colorEditor->isEnabled());
}

TEST_F(ColorEditorTest, ValueBoxesEditTheColour)
{
    showCategory("Markers");
    click(rowOf("Generic Marker"), 1);
    ASSERT_TRUE(dialog->m_colorEditor->isEnabled());
    EXPECT_FALSE(dialog->m_undo->isEnabled());
    dialog->m_opacity->setValue(128);
    EXPECT_EQ(dialog->currentColor().alpha(), 128);
    dialog->m_red->setValue(10);
    EXPECT_EQ(dialog->currentColor().alpha(), 128);
    EXPECT_EQ(dialog->currentColor().red(), 10);
    dialog->m_hue->setValue(200);
    EXPECT_EQ(dialog->currentColor().alpha(), 255);
    EXPECT_EQ(dialog->m_colorTriangle->color(), dialog->currentColor());
    EXPECT_TRUE(dialog->m_undo->isEnabled());

    EXPECT_FALSE(dialog->m_paste->isEnabled());
    dialog->_Copy();
    EXPECT_TRUE(dialog->m_paste->isEnabled());
    const QColor copied = dialog->currentColor();
    // The paste button's swatch shows the copied colour under its own text.
    EXPECT_EQ(dialog->m_paste->currentColor(), copied);
    EXPECT_EQ(dialog->m_paste->text(), QStringLiteral("Paste"));
    dialog->_Undo();
    EXPECT_EQ(dialog->currentColor(), QColor(255, 255, 105));
    dialog->_Paste();
    EXPECT_EQ(dialog->currentColor(), copied);
    dialog->_SaveEditedColor();
    EXPECT_EQ(FindNamedColor("Markers", "Generic Marker", QColor()), copied);
    EXPECT_FALSE(dialog->m_saveChange->isEnabled());
}

TEST_F(ColorEditorTest, PendingEditsAreConfirmedBeforeMovingOn)
{
    showCategory("Markers");
    click(rowOf("Generic Marker"), 1);
    dialog->m_red->setValue(1);
    const QColor edited = dialog->currentColor();
    {
        TModalScript script({TModalScript::button(QMessageBox::No)});
        click(rowOf("Title Marker"), 1);
        EXPECT_EQ(script.shown(), 1);
    }
    EXPECT_NE(FindNamedColor("Markers", "Generic Marker", QColor()), edited);
    click(rowOf("Generic Marker"), 1);
    dialog->m_red->setValue(1);
    {
        TModalScript script({TModalScript::button(QMessageBox::Yes)});
        showCategory("Inspector");
        EXPECT_EQ(script.shown(), 1);
    }
    EXPECT_EQ(FindNamedColor("Markers", "Generic Marker", QColor()), edited);
}

TEST_F(ColorEditorTest, PresetsSaveLoadAndAskBeforeOverwriting)
{
    const QString slot1 = PaletteFilePath(0, false);
    EXPECT_FALSE(QFile::exists(slot1));
    dialog->savePreset(0);
    ASSERT_TRUE(QFile::exists(slot1));
    EXPECT_EQ(dialog->presetSlot(), 0);

    SetColorRoleColor("Markers", "Title Marker", kNoPaletteGroup, QColor(1, 2, 3));
    {
        TModalScript script({TModalScript::button(QMessageBox::Cancel)});
        dialog->savePreset(0);
        ASSERT_EQ(script.shown(), 1);
        EXPECT_EQ(script.texts.first(), QStringLiteral("The preset is going to be overwritten. Please confirm."));
    }
    dialog->loadPreset(0);
    EXPECT_EQ(FindNamedColor("Markers", "Title Marker", QColor()), QColor(220, 60, 60));

    SetColorRoleColor("Markers", "Title Marker", kNoPaletteGroup, QColor(1, 2, 3));
    {
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        dialog->savePreset(0);
        EXPECT_EQ(script.shown(), 1);
    }
    SetColorRoleColor("Markers", "Title Marker", kNoPaletteGroup, QColor(9, 9, 9));
    dialog->loadPreset(0);
    EXPECT_EQ(FindNamedColor("Markers", "Title Marker", QColor()), QColor(1, 2, 3));

    {
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        dialog->loadPreset(1);
        ASSERT_EQ(script.shown(), 1);
        EXPECT_EQ(script.texts.first(), QStringLiteral("No preset file is found (none was saved before)."));
    }
    EXPECT_EQ(dialog->presetSlot(), 0);
    EXPECT_FALSE(dialog->refreshForSchemeChange());

    // Default without a user file: the built-in preset of the scheme.
    dialog->loadPreset(-1);
    EXPECT_EQ(dialog->presetSlot(), -1);
    EXPECT_EQ(FindNamedColor("Text Color", "Blue", QColor()), QColor(4, 76, 210));
}

TEST_F(ColorEditorTest, ApplyRepaintsOpenWindows)
{
    QDialog other;
    other.show();
    const QColor before = other.palette().color(QPalette::Window);
    const int index = FindColorRoleIndex("Window Elements", "Dialog Background", kNoPaletteGroup);
    ASSERT_GE(index, 0);
    ColorRoleAt(index).kind = TColorRole::Custom;
    ColorRoleAt(index).color = QColor(12, 34, 56);
    dialog->_Apply();
    EXPECT_NE(other.palette().color(QPalette::Window), before);
    EXPECT_EQ(other.palette().color(QPalette::Window), QColor(12, 34, 56));
}

TEST_F(ColorEditorTest, TheColourCommandRaisesTheOpenEditor)
{
    TColorEditorDialog* first = EditApplicationColors(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenColorEditor(), first);
    EXPECT_EQ(EditApplicationColors(nullptr), first);
    delete first;
    EXPECT_EQ(OpenColorEditor(), nullptr);
}

TEST_F(ColorEditorTest, SelectionModeAnswersTheClickedReference)
{
    TColorEditorDialog picker(dialog.get(), *CurrentStyleColors(), true);
    EXPECT_TRUE(picker.m_colorEditor->isHidden());
    picker.m_category->setCurrentIndex(picker.m_category->findData(QByteArray(kBasePaletteCategory)));
    picker._SelectColor(picker.m_colorTable->item(0, 0));
    EXPECT_EQ(picker.selectedCategory(), QByteArray(kBasePaletteCategory));
    EXPECT_EQ(GroupFromColumn(picker.currentColumn()), 5);
}

} // namespace
