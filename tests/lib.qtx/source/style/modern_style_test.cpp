#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeView>

#include <functional>
#include <memory>

namespace {

// Widgets the style knows by class name only.
class TTabBar : public QTabBar
{
    Q_OBJECT
};

class TToolWindow : public QWidget
{
    Q_OBJECT
};

class TFileItemTabbedArea : public QWidget
{
    Q_OBJECT
};

class TRibbonPanel : public QWidget
{
    Q_OBJECT
};

class ModernStyleTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        ApplySchemeColors(*CurrentStyleColors());
        style = std::make_unique<TModernStyle>();
        colors = CurrentStyleColors();
    }

    void TearDown() override
    {
        style.reset();
        StyleFixture::TearDown();
    }

    std::unique_ptr<TModernStyle> style;
    TStyleColors* colors = nullptr;
};

TEST_F(ModernStyleTest, FixedStyleHints)
{
    struct TCase
    {
        QStyle::StyleHint hint;
        int answer;
    };
    const TCase cases[] = {
        {QStyle::SH_EtchDisabledText, 0},
        {QStyle::SH_ComboBox_Popup, 0},
        {QStyle::SH_Menu_Scrollable, 0},
        {QStyle::SH_Menu_SloppySubMenus, 0},
        {QStyle::SH_Menu_KeyboardSearch, 0},
        {QStyle::SH_ToolTip_Mask, 0},
        {QStyle::SH_Menu_Mask, 0},
        {QStyle::SH_Menu_FadeOutOnHide, 0},
        {QStyle::SH_ItemView_PaintAlternatingRowColorsForEmptyArea, 0},
        {QStyle::SH_ComboBox_ListMouseTracking, 1},
        {QStyle::SH_Menu_MouseTracking, 1},
        {QStyle::SH_UnderlineShortcut, 1},
        {QStyle::SH_Menu_SubMenuPopupDelay, 100},
        {QStyle::SH_ToolTip_FallAsleepDelay, 2000},
        {QStyle::SH_Slider_AbsoluteSetButtons, int(Qt::LeftButton)},
        {QStyle::SH_Slider_PageSetButtons, int(Qt::RightButton)},
        {QStyle::SH_MessageBox_TextInteractionFlags, 7},
        {QStyle::SH_TabBar_SelectMouseType, int(QEvent::MouseButtonPress)},
        {QStyle::SH_MenuBar_AltKeyNavigation, 0},
        {kCustomFlagHint, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(style->styleHint(c.hint), c.answer) << int(c.hint);
    EXPECT_EQ(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor)),
              colors->color(EStyleColor::ItemView_GridLine).rgb());
}

TEST_F(ModernStyleTest, WidgetDependentHints)
{
    TTabBar tabBar;
    QTabBar plainTabBar;
    QWidget plain;
    tabBar.setProperty("_cm_SingleTabIsWide", true);
    tabBar.addTab(QStringLiteral("one"));
    plainTabBar.addTab(QStringLiteral("one"));
    EXPECT_EQ(style->styleHint(QStyle::SH_TabBar_Alignment, nullptr, &tabBar), int(Qt::AlignJustify));
    EXPECT_EQ(style->styleHint(QStyle::SH_TabBar_Alignment, nullptr, &plainTabBar), int(Qt::AlignLeft));
    tabBar.addTab(QStringLiteral("two"));
    EXPECT_EQ(style->styleHint(QStyle::SH_TabBar_Alignment, nullptr, &tabBar), int(Qt::AlignLeft));

    EXPECT_EQ(style->styleHint(QStyle::SH_Widget_Animate, nullptr, &plainTabBar), 1);
    EXPECT_EQ(style->styleHint(QStyle::SH_Widget_Animate, nullptr, &plain), 0);
    plain.setProperty("_cm_CanAnimation", false); // present counts, whatever the value
    EXPECT_EQ(style->styleHint(QStyle::SH_Widget_Animate, nullptr, &plain), 1);
    plain.setProperty("_cm_InstantToolTip", true);
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &plain), 10);

    const int normalLayout = style->styleHint(QStyle::SH_DialogButtonLayout);
    {
        const TScopedStateTag<kForceWindowsButtonLayout> windows;
        EXPECT_EQ(style->styleHint(QStyle::SH_DialogButtonLayout), int(QDialogButtonBox::WinLayout));
    }
    EXPECT_EQ(style->styleHint(QStyle::SH_DialogButtonLayout), normalLayout);
}

TEST_F(ModernStyleTest, NamedColourQuery)
{
    EXPECT_EQ(style->styleHint(kNamedColorHint), 0);
    TNamedColorHintReturn empty(QByteArray(), QByteArrayLiteral("Text"), QColor(1, 2, 3));
    EXPECT_EQ(style->styleHint(kNamedColorHint, nullptr, nullptr, &empty), 0);

    TNamedColorHintReturn known(QByteArrayLiteral("Menu"), QByteArrayLiteral("Text"), QColor());
    EXPECT_EQ(QRgb(style->styleHint(kNamedColorHint, nullptr, nullptr, &known)),
              colors->color(EStyleColor::Menu_Text).rgb());
    EXPECT_TRUE(known.found);

    TNamedColorHintReturn added(QByteArrayLiteral("Own"), QByteArrayLiteral("Colour"), QColor(9, 8, 7));
    EXPECT_EQ(QRgb(style->styleHint(kNamedColorHint, nullptr, nullptr, &added)), qRgb(9, 8, 7));
    EXPECT_GE(FindColorRoleIndex("Own", "Colour", kNoPaletteGroup), 0);
}

TEST(DisabledIconGreying, PixelsMapIntoTheDisabledRange)
{
    struct TCase
    {
        QRgb pixel;
        int dark;
        int light;
        QRgb expected;
    };
    const TCase cases[] = {
        {qRgba(255, 255, 255, 255), 150, 180, qRgba(180, 180, 180, 255)},
        {qRgba(0, 0, 0, 255), 150, 180, qRgba(150, 150, 150, 255)},
        {qRgba(0, 0, 0, 40), 150, 180, qRgba(150, 150, 150, 40)},
        // lum = (11*255 + 16*0 + 5*0) >> 5 = 87; 100 + 100*87/255 = 134
        {qRgba(255, 0, 0, 255), 100, 200, qRgba(134, 134, 134, 255)},
        // A range beyond 255 keeps the low 8 bits.
        {qRgba(255, 255, 255, 255), 200, 300, qRgba(44, 44, 44, 255)},
    };
    for (const TCase& c : cases) {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c.pixel);
        EXPECT_EQ(DisabledIconImage(image, c.dark, c.light).pixel(0, 0), c.expected) << std::hex << c.pixel;
    }
}

TEST_F(ModernStyleTest, DisabledIconsUseTheSchemeRange)
{
    colors->disabledIconDark = 150;
    colors->disabledIconLight = 180;
    QPixmap white(4, 4);
    white.fill(Qt::white);
    const QImage grey = style->generatedIconPixmap(QIcon::Disabled, white, nullptr).toImage();
    EXPECT_EQ(QColor(grey.pixel(1, 1)), QColor(180, 180, 180));
    const QImage active = style->generatedIconPixmap(QIcon::Active, white, nullptr).toImage();
    EXPECT_NE(QColor(active.pixel(1, 1)), QColor(180, 180, 180));
}

TEST_F(ModernStyleTest, PolishGivesPalettesByKindAndHint)
{
    struct TCase
    {
        const char* label;
        std::function<QWidget*()> make;
        std::function<QColor(const TStyleColors&)> expected;
        QPalette::ColorRole role;
    };
    const TCase cases[] = {
        {"dialog", [] { return new QDialog; },
         [](const TStyleColors& c) { return c.dialogPalette.color(QPalette::Window); }, QPalette::Window},
        {"startup dialog",
         [] {
             auto* d = new QDialog;
             d->setObjectName(QStringLiteral("StartupDialog"));
             return d;
         },
         [](const TStyleColors& c) { return c.startupDialogPalette.color(QPalette::Window); }, QPalette::Window},
        {"dialog with standard background wins for the dialog palette",
         [] {
             auto* d = new QDialog;
             d->setProperty("_cm_BackgroundStyle", 1);
             return d;
         },
         [](const TStyleColors& c) { return c.dialogPalette.color(QPalette::Window); }, QPalette::Window},
        {"main window", [] { return new QMainWindow; },
         [](const TStyleColors& c) { return c.mainWindowPalette.color(QPalette::Window); }, QPalette::Window},
        {"status bar", [] { return new QStatusBar; },
         [](const TStyleColors& c) { return c.statusBarPalette.color(QPalette::WindowText); }, QPalette::WindowText},
        {"item view", [] { return new QTreeView; },
         [](const TStyleColors& c) { return c.itemViewPalette.color(QPalette::Base); }, QPalette::Base},
        {"theme-aware text edit",
         [] {
             auto* e = new QPlainTextEdit;
             e->setProperty("_cm_ColorThemeAware", true);
             return e;
         },
         [](const TStyleColors& c) { return c.itemViewPalette.color(QPalette::Base); }, QPalette::Base},
        {"tool window", [] { return new TToolWindow; },
         [](const TStyleColors& c) { return c.toolWindowPalette.color(QPalette::Window); }, QPalette::Window},
        {"tool window without colour changes",
         [] {
             auto* w = new TToolWindow;
             w->setProperty("_cm_NoColorChanges", true);
             return w;
         },
         [](const TStyleColors& c) { return c.dialogPalette.color(QPalette::Window); }, QPalette::Window},
        {"file tab area", [] { return new TFileItemTabbedArea; },
         [](const TStyleColors& c) { return c.color(EStyleColor::Tabs_DocumentBackground); }, QPalette::Window},
        {"ribbon panel", [] { return new TRibbonPanel; },
         [](const TStyleColors& c) { return c.ribbonPanelPalette.color(QPalette::WindowText); }, QPalette::WindowText},
        {"menu", [] { return new QMenu; },
         [](const TStyleColors& c) { return c.color(EStyleColor::Menu_SelectedItemBackground); }, QPalette::Highlight},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<QWidget> widget(c.make());
        style->polish(widget.get());
        EXPECT_EQ(widget->palette().color(QPalette::Active, c.role), c.expected(*colors));
    }
}

TEST_F(ModernStyleTest, PolishKeepsOwnPalettesAndSetsHoverAndFocus)
{
    colors->standardBackgroundPalette = colors->basePalette;
    colors->standardBackgroundPalette.setColor(QPalette::Window, QColor(1, 2, 3));
    QMainWindow kept;
    QPalette own = kept.palette();
    own.setColor(QPalette::Window, QColor(7, 7, 7));
    kept.setPalette(own);
    kept.setProperty("_cm_BackgroundStyle", 3);
    style->polish(&kept);
    EXPECT_EQ(kept.palette().color(QPalette::Window), QColor(7, 7, 7));

    QWidget standard;
    UseStandardBackground(&standard);
    style->polish(&standard);
    EXPECT_EQ(standard.palette().color(QPalette::Window), QColor(1, 2, 3));

    QListView iconRow;
    iconRow.setFlow(QListView::LeftToRight);
    style->polish(&iconRow);
    EXPECT_FALSE(iconRow.alternatingRowColors());
    EXPECT_TRUE(iconRow.viewport()->testAttribute(Qt::WA_Hover));
    QTreeView tree;
    tree.setFocusPolicy(Qt::WheelFocus);
    style->polish(&tree);
    EXPECT_TRUE(tree.alternatingRowColors());
    EXPECT_EQ(tree.focusPolicy(), Qt::StrongFocus);

    QComboBox combo;
    style->polish(&combo);
    EXPECT_TRUE(combo.testAttribute(Qt::WA_Hover));
    QGroupBox group;
    style->polish(&group);
    EXPECT_EQ(group.palette().color(QPalette::Light), group.palette().color(QPalette::Window).lighter(110));
}

TEST_F(ModernStyleTest, StandardIconsComeFromTheNamedSet)
{
    EXPECT_TRUE(IsSameIcon(style->standardIcon(QStyle::SP_LineEditClearButton), GetNamedIcon("clear 16")));
    EXPECT_TRUE(IsSameIcon(style->standardIcon(QStyle::SP_MessageBoxWarning), GetComposedIcon("exclamation")));
    EXPECT_TRUE(IsSameIcon(style->standardIcon(QStyle::SP_MessageBoxCritical), GetComposedIcon("exclamation")));
    EXPECT_FALSE(style->standardIcon(QStyle::SP_DirIcon).isNull());
    EXPECT_EQ(style->standardPixmap(QStyle::SP_TitleBarCloseButton).size(), QSize(10, 10));
}

TEST_F(ModernStyleTest, WidgetUtilities)
{
    QWidget window;
    auto* combo = new QComboBox(&window);
    auto* inner = new QWidget(combo);
    EXPECT_EQ(ParentComboBox(inner), combo);
    EXPECT_EQ(ParentComboBox(&window), nullptr);
    EXPECT_EQ(ParentComboBox(nullptr), nullptr);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    MarkButtonsFixedIconColor(&window);
    for (QAbstractButton* button : box->buttons())
        EXPECT_TRUE(button->property("_cm_FixedIconColor").toBool());
    UsePluginWindowBackground(&window);
    EXPECT_EQ(window.property("_cm_BackgroundStyle").toInt(), 2);
    UseStandardBackground(nullptr);
    EXPECT_TRUE(StyleAnimationsEnabled());
}

TEST_F(ModernStyleTest, RefreshEmptiesTheCachesAndRebuildsForTheNewScheme)
{
    QTemporaryDir settings;
    SetPaletteSettingsFolder(settings.path());
    QApplication::setStyle(new TModernStyle);
    QWidget window;
    auto* dialog = new QDialog(&window);
    window.show();
    (void)GetNamedIcon("check 16");
    const int64_t reads = ImageFileReadCount();
    (void)GetNamedIcon("check 16");
    EXPECT_EQ(ImageFileReadCount(), reads);
    const QColor lightWindow = colors->basePalette.color(QPalette::Window);

    SetColorScheme(kDarkColorScheme);
    RefreshColorScheme();
    (void)GetNamedIcon("check 16");
    EXPECT_GT(ImageFileReadCount(), reads);
    EXPECT_NE(colors->basePalette.color(QPalette::Window), lightWindow);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), colors->basePalette.color(QPalette::Window));
    EXPECT_EQ(dialog->palette().color(QPalette::Window), colors->dialogPalette.color(QPalette::Window));
    QApplication::setStyle(QStringLiteral("fusion"));
}

const TCommandDescriptor kStyleCommands[] = {
    {"ActStyleIcon", nullptr, 0x200, 1, -1, nullptr, nullptr, "Icon", nullptr, nullptr, nullptr, nullptr, "check 16",
     {}, 0, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

TEST_F(ModernStyleTest, StyleChangeRebuildsActionIconsForTheNewScheme)
{
    RegisterActionDescriptors(kStyleCommands);
    const TActionUiHooks saved = ActionUiHooks();
    ActionUiHooks().parseIconNames = [](const QString& field) { return ListIconFiles(field); };
    ActionUiHooks().composedIcon = [](const QString& field, const QStringList& files) {
        return BuildMultiSizeIcon(field, files);
    };
    QWidget window;
    auto* action = new TAction(&window, GetActionDescriptor("ActStyleIcon"));
    window.addAction(action);
    auto* second = new QWidget(&window);
    second->addAction(action);
    auto* plain = new QAction(QStringLiteral("Plain"), &window);
    window.addAction(plain);
    action->setIcon(QIcon());

    SetColorScheme(kDarkColorScheme);
    RefreshColorScheme();
    ASSERT_FALSE(action->icon().isNull());
    // The germ found the dark scheme's file again.
    const TAction::TGerm* germ = GetActionGerm("ActStyleIcon");
    ASSERT_NE(germ, nullptr);
    EXPECT_EQ(germ->iconNames, ListIconFiles(QStringLiteral("check 16")));
    EXPECT_TRUE(plain->icon().isNull());
    ActionUiHooks() = saved;
    DeleteActionGerms();
}

} // namespace

#include "modern_style_test.moc"
