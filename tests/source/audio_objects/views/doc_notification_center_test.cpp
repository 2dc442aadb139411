#include "source/audio_objects/views/doc_notification_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A view that knows its document; the document's objectNameChanged stands
// in for a document signal the centre relays.
struct TDncTestView : QObject
{
    explicit TDncTestView(QObject* document)
        : document(document)
    {
    }
    QObject* document;
};

// Relays the active view's document signal into a counter, as the editors'
// centres relay theirs into their own signals.
class TDncTestCentre final : public QObject, public TDocNotificationCenter<QObject, TDncTestView>
{
public:
    TDncTestCentre()
        : TDocNotificationCenter(this)
    {
    }

    bool setActiveView(TDncTestView* view) override
    {
        if (!TDocNotificationCenter::setActiveView(view))
            return false;
        if (view) {
            addDocumentConnection(
                connect(view->document, &QObject::objectNameChanged, this, [this] { ++relayed; }));
        }
        return true;
    }

    int relayed = 0;
};

struct TDncTestFixture : ::testing::Test
{
    QObject documentA;
    QObject documentB;
    std::unique_ptr<TDncTestView> viewA = std::make_unique<TDncTestView>(&documentA);
    std::unique_ptr<TDncTestView> viewB = std::make_unique<TDncTestView>(&documentB);
    TDncTestCentre centre;
};

} // namespace

TEST_F(TDncTestFixture, ActivationReportsOnlyRealChanges)
{
    // null stands for "no view"; each step: the view activated, whether it changed.
    struct TStep
    {
        TDncTestView* view;
        bool changed;
    };
    const struct
    {
        const char* name;
        std::vector<TStep> steps;
    } cases[] = {
        {"same view twice", {{viewA.get(), true}, {viewA.get(), false}}},
        {"view then none, then none again", {{viewA.get(), true}, {nullptr, true}, {nullptr, false}}},
        {"none at start", {{nullptr, false}}},
        {"switch between views", {{viewA.get(), true}, {viewB.get(), true}, {viewA.get(), true}}},
    };
    for (const auto& testCase : cases) {
        TDncTestCentre fresh;
        for (size_t i = 0; i < testCase.steps.size(); ++i) {
            const TStep& step = testCase.steps[i];
            EXPECT_EQ(fresh.setActiveView(step.view), step.changed) << testCase.name << ", step " << i;
            EXPECT_EQ(fresh.activeView(), step.view) << testCase.name << ", step " << i;
        }
    }
}

TEST_F(TDncTestFixture, ChangeRecordsTrackedAndPreviousView)
{
    ASSERT_TRUE(centre.setActiveView(viewA.get()));
    EXPECT_EQ(centre.trackedView(), viewA.get());
    EXPECT_EQ(centre.previousView(), nullptr);

    EXPECT_TRUE(centre.setTrackedView(viewB.get()));
    EXPECT_FALSE(centre.setTrackedView(viewB.get()));
    EXPECT_EQ(centre.activeView(), viewA.get()) << "tracking leaves the active view alone";

    ASSERT_TRUE(centre.setActiveView(viewB.get()));
    EXPECT_EQ(centre.previousView(), viewA.get());
    EXPECT_EQ(centre.trackedView(), viewB.get());
}

TEST_F(TDncTestFixture, OnlyTheActiveDocumentIsRelayed)
{
    ASSERT_TRUE(centre.setActiveView(viewA.get()));
    documentA.setObjectName(QStringLiteral("a1"));
    EXPECT_EQ(centre.relayed, 1);

    ASSERT_TRUE(centre.setActiveView(viewB.get()));
    documentA.setObjectName(QStringLiteral("a2"));
    EXPECT_EQ(centre.relayed, 1) << "the previous document still reaches the centre";
    documentB.setObjectName(QStringLiteral("b1"));
    EXPECT_EQ(centre.relayed, 2);

    ASSERT_TRUE(centre.setActiveView(nullptr));
    documentB.setObjectName(QStringLiteral("b2"));
    EXPECT_EQ(centre.relayed, 2);
    EXPECT_EQ(centre.connectionCount(), 0);
}

TEST_F(TDncTestFixture, DeletedActiveViewReadsAsNoneAndStopsItsDocument)
{
    ASSERT_TRUE(centre.setActiveView(viewA.get()));
    viewA.reset();
    EXPECT_EQ(centre.activeView(), nullptr);
    EXPECT_EQ(centre.trackedView(), nullptr);

    // The document lives on without its window: nothing of it is relayed.
    documentA.setObjectName(QStringLiteral("orphan"));
    EXPECT_EQ(centre.relayed, 0);

    // Clients heard nothing of the deletion, so activating none still counts.
    EXPECT_TRUE(centre.setActiveView(nullptr));
    EXPECT_FALSE(centre.setActiveView(nullptr));
}
