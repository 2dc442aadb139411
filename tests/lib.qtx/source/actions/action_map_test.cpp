#include "lib.qtx/source/actions/action_map.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"

#include "test_commands.h"

#include <gtest/gtest.h>

namespace {

// An object with the navigation signal the documents announce changes with.
class TNavigationSource : public QObject
{
    Q_OBJECT

signals:
    void signalNavigationEvent();
};

class ActionMaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestCommands();
        ClearKeyShortcuts();
        plain = window.registry()->createAction("ActTPlain");
        window.registry()->connectActions();
        window.answers["ActTPlain"].enabled = false;
    }

    TTestWindow window;
    TAction* plain = nullptr;
};

TEST_F(ActionMaps, NavigationTriggersLinkOnceAndFollowTheSignal)
{
    TNavigationSource document;
    TActionRegistry* registry = window.registry();
    registry->addNavigationTriggers(&document, "ActTPlain", "ActTCheck");
    registry->addNavigationTriggers(&document, "ActTPlain", "ActTCheck");
    ASSERT_EQ(registry->actionMaps().size(), 1);
    EXPECT_EQ(registry->actionMaps().first()->keys(), (QList<QByteArray>{"ActTPlain", "ActTCheck"}));

    emit document.signalNavigationEvent();
    EXPECT_FALSE(plain->isEnabled());
}

TEST_F(ActionMaps, AKeptConnectionOfAReusedMapDoesNotUpdateForTheOldSource)
{
    TNavigationSource old;
    TNavigationSource next;
    TActionRegistry* registry = window.registry();
    TActionMap* map = registry->actionMap(&old, "2signalNavigationEvent()", false);
    registry->unlinkActionMaps(&old, nullptr, true);
    ASSERT_FALSE(map->isActive());
    emit old.signalNavigationEvent(); // connected, but inactive

    ASSERT_EQ(registry->actionMap(&next, "2signalNavigationEvent()", false), map);
    map->addKey("ActTPlain");
    emit old.signalNavigationEvent();
    EXPECT_TRUE(plain->isEnabled()) << "the old document's signal";
    emit next.signalNavigationEvent();
    EXPECT_FALSE(plain->isEnabled());
}

TEST_F(ActionMaps, UnlinkingCutsTheConnectionUnlessKept)
{
    TNavigationSource document;
    TActionRegistry* registry = window.registry();
    TActionMap* map = registry->actionMap(&document, "2signalNavigationEvent()", false);
    registry->unlinkActionMaps(nullptr, "2signalNavigationEvent()", false);
    EXPECT_FALSE(map->isActive());
    EXPECT_FALSE(QObject::disconnect(&document, SIGNAL(signalNavigationEvent()), map, SLOT(_UpdateActions())))
        << "already cut";
}

TEST_F(ActionMaps, AMapOutsideARegistryIgnoresItsSignal)
{
    TNavigationSource document;
    TActionMap* map = window.registry()->actionMap(&document, "2signalNavigationEvent()", false);
    map->addKey("ActTPlain");
    QObject other;
    map->setParent(&other);
    emit document.signalNavigationEvent();
    EXPECT_TRUE(plain->isEnabled());
    map->setParent(window.registry());
    emit document.signalNavigationEvent();
    EXPECT_FALSE(plain->isEnabled());
}

TEST_F(ActionMaps, ADestroyedSourceFreesItsMapForReuse)
{
    TActionRegistry* registry = window.registry();
    TActionMap* map = nullptr;
    {
        TNavigationSource document;
        map = registry->actionMap(&document, "2signalNavigationEvent()", true);
        map->addKey("ActTPlain");
    }
    EXPECT_FALSE(map->isActive());
    EXPECT_TRUE(map->keys().isEmpty());
    TNavigationSource next;
    EXPECT_EQ(registry->actionMap(&next, "2signalNavigationEvent()", false), map);
}

} // namespace

#include "action_map_test.moc"
