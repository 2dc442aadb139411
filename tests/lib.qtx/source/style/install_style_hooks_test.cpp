#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"
#include "lib.qtx/source/style/install_style_hooks.h"

namespace {

// Puts the hooks back as they were, so that other tests see none.
class InstallStyleHooksTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        m_saved = GuiHooks();
        m_savedLookUp = StyleImageLookUp();
        m_savedActions = ActionUiHooks();
    }
    void TearDown() override
    {
        GuiHooks() = m_saved;
        StyleImageLookUp() = m_savedLookUp;
        ActionUiHooks() = m_savedActions;
        StyleFixture::TearDown();
    }

private:
    TGuiHooks m_saved;
    TStyleImageLookUp m_savedLookUp;
    TActionUiHooks m_savedActions;
};

TEST_F(InstallStyleHooksTest, LowerLayersReachTheStyle)
{
    InstallStyleHooks();
    const TGuiHooks& hooks = GuiHooks();
    ASSERT_TRUE(hooks.namedIconPixmap);
    EXPECT_FALSE(hooks.namedIconPixmap(QStringLiteral("check 16")).isNull());
    EXPECT_FALSE(hooks.namedIconPixmap(QStringLiteral("splash-zt")).isNull());
    EXPECT_TRUE(hooks.namedIconPixmap(QStringLiteral("nothing at all")).isNull());
    EXPECT_EQ(hooks.namedIconSource(QStringLiteral("check 16")), QStringLiteral(":/icons/check 16.png"));
    EXPECT_FALSE(StyleImage(QStringLiteral("controls/frame/inner_shadow")).isNull());
    ASSERT_TRUE(hooks.selectColorScheme);
    hooks.selectColorScheme(kDarkColorScheme);
    EXPECT_TRUE(IsDarkColorScheme());
    // No editor open: the application refreshes the colours itself.
    ASSERT_TRUE(hooks.reapplySchemeInColorEditor);
    EXPECT_FALSE(hooks.reapplySchemeInColorEditor());
    // Command icons come from the icon files.
    const TActionUiHooks& actions = ActionUiHooks();
    ASSERT_TRUE(actions.parseIconNames && actions.composedIcon);
    const QStringList files = actions.parseIconNames(QStringLiteral("check 16"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(actions.composedIcon(QStringLiteral("check 16"), files).isNull());
    EXPECT_TRUE(actions.parseIconNames(QStringLiteral("nothing at all")).isEmpty());
}

} // namespace
