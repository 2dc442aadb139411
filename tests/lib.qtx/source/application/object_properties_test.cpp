#include "lib.qtx/source/application/object_properties.h"

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>

namespace {

class TSlotCounter : public QObject
{
    Q_OBJECT

public:
    int calls = 0;

public slots:
    void _Step() { ++calls; }
};

TEST(ObjectProperties, SetTestAndClear)
{
    QObject object;
    SetFlagProperty(&object, "_cm_A");
    SetIntProperty(&object, "_cm_B", 0);
    SetBoolProperty(&object, "_cm_C", false);
    EXPECT_TRUE(HasProperty(&object, "_cm_A"));
    EXPECT_TRUE(PropertyAsBool(&object, "_cm_A"));
    EXPECT_TRUE(HasProperty(object, "_cm_B"));
    EXPECT_FALSE(PropertyAsBool(&object, "_cm_B"));
    EXPECT_FALSE(PropertyAsBool(&object, "_cm_C"));
    ClearProperty(&object, "_cm_A");
    EXPECT_FALSE(HasProperty(&object, "_cm_A"));
    EXPECT_FALSE(object.dynamicPropertyNames().contains("_cm_A")) << "the dynamic property is gone";
    EXPECT_FALSE(HasProperty(nullptr, "_cm_A"));
    EXPECT_FALSE(PropertyAsBool(nullptr, "_cm_A"));
    SetFlagProperty(nullptr, "_cm_A");
    EXPECT_FALSE(VariantToBool(QVariant()));
    EXPECT_TRUE(VariantToBool(QVariant(1)));

    SetShortcutThru(&object);
    SetAlwaysVisibleToShortcuts(&object);
    SetSkipAutoTabChange(&object);
    for (const char* key : {"k_prop_shortcutThru", "k_prop_alwaysVisibleToShortcuts", "k_prop_skipAutoTabChange"})
        EXPECT_TRUE(PropertyAsBool(&object, key)) << key;
}

TEST(ObjectProperties, SignalBlockerRestoresThePreviousState)
{
    QObject object;
    {
        const TScopedSignalBlocker blocker(&object, true);
        EXPECT_TRUE(object.signalsBlocked());
    }
    EXPECT_FALSE(object.signalsBlocked());
    object.blockSignals(true);
    {
        TScopedSignalBlocker blocker(&object, true);
        blocker.restore();
        EXPECT_TRUE(object.signalsBlocked()) << "it was blocked before";
    }
    object.blockSignals(false);
    {
        const TScopedSignalBlocker disabled(&object, false);
        EXPECT_FALSE(object.signalsBlocked());
    }
    auto* doomed = new QObject;
    {
        const TScopedSignalBlocker blocker(doomed, true);
        delete doomed; // the blocker's end touches nothing
    }
}

TEST(ObjectProperties, FlagPropertyLastsForTheScope)
{
    QStringListModel model;
    {
        const TScopedFlagProperty flag(&model, "_cm_Resetting");
        EXPECT_TRUE(PropertyAsBool(&model, "_cm_Resetting"));
    }
    EXPECT_FALSE(HasProperty(&model, "_cm_Resetting"));
    const TScopedFlagProperty none(nullptr, "_cm_Resetting");
}

TEST(ObjectProperties, RapidRepetitionAcceleratesTheSlot)
{
    TSlotCounter counter;
    // Calls every 50 ms: 1, then 2 each, 3 past four repetitions, 4 past
    // eight, 5 past twelve; a pause of 100 ms starts over.
    int64_t now = 1'000'000;
    QList<int> perCall;
    for (int i = 0; i < 16; ++i) {
        const int before = counter.calls;
        InvokeSlotAccelerated(&counter, "_Step", now);
        perCall.append(counter.calls - before);
        now += 50;
    }
    EXPECT_EQ(perCall, (QList<int>{1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5}));
    now += 100;
    const int before = counter.calls;
    InvokeSlotAccelerated(&counter, "_Step", now);
    EXPECT_EQ(counter.calls - before, 1);
    InvokeSlotNow(nullptr, "_Step");
}

TEST(ObjectProperties, Ancestry)
{
    QObject root;
    QObject child(&root);
    QObject grandChild(&child);
    EXPECT_TRUE(IsAncestorOf(&grandChild, &root));
    EXPECT_TRUE(IsAncestorOf(&grandChild, &child));
    EXPECT_FALSE(IsAncestorOf(&root, &grandChild));
    EXPECT_FALSE(IsAncestorOf(&root, &root)) << "not itself";
    EXPECT_FALSE(IsAncestorOf(nullptr, &root));
}

} // namespace

#include "object_properties_test.moc"
