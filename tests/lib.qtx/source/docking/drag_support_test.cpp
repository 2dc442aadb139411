#include "lib.qtx/source/docking/drag_support.h"

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QStringListModel>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(DragPicture, SizeFitsIntoGrowingBoxes)
{
    struct TCase
    {
        QSize base;
        int scaleMode;
        int windowWidth;
        QSize size;
    } const cases[] = {
        {{1000, 100}, TDragImage::kSmallLimits, 0, {290, 29}},
        {{100, 1000}, TDragImage::kSmallLimits, 0, {29, 290}},
        {{150, 80}, TDragImage::kSmallLimits, 0, {150, 80}}, // small enough already
        {{400, 400}, TDragImage::kSmallLimits, 0, {200, 200}},
        {{3000, 10}, TDragImage::kSmallLimits, 0, {290, 10}}, // a thin strip keeps 10 pixels
        {{5, 3}, TDragImage::kSmallLimits, 0, {10, 10}},
        {{0, 40}, TDragImage::kSmallLimits, 0, {10, 10}},
        {{1000, 100}, TDragImage::kKeepSize, 0, {1000, 100}},
        // From the source's window: a quarter of its width, at most 300, up to 500.
        {{1000, 100}, TDragImage::kWindowLimits, 800, {490, 49}},
        {{1000, 100}, TDragImage::kWindowLimits, 2000, {490, 49}},
        {{250, 250}, TDragImage::kWindowLimits, 800, {200, 200}},
        // A narrow window: limits of 100 and 500.
        {{150, 80}, TDragImage::kWindowLimits, 400, {190, 101}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TDrag::pictureSize(c.base, c.scaleMode, c.windowWidth), c.size)
            << c.base.width() << "x" << c.base.height() << " mode " << c.scaleMode;
    }
    EXPECT_EQ(TDrag::pictureHotSpot(QSize(290, 29)), QPoint(-24, -18));
}

class DragSupport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = std::make_unique<QWidget>();
        source->resize(1000, 100);
        source->show();
    }

    std::unique_ptr<QWidget> source;
};

TEST_F(DragSupport, DragPictureSourceAndMemory)
{
    // An accepted move leaves an action behind; a new drag forgets it.
    QMimeData moved;
    QDragMoveEvent move(QPoint(1, 1), Qt::MoveAction, &moved, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);
    move.accept();
    RecordDropAction(&move);
    ASSERT_EQ(LastDropAction(), Qt::MoveAction);

    auto* payload = new QMimeData;
    auto drag = std::make_unique<TDrag>(TDragImage(source.get(), QRect(0, 0, 1000, 100), 1, 0.5), payload);
    EXPECT_EQ(DragSource(), source.get());
    EXPECT_EQ(LastDropAction(), Qt::IgnoreAction);
    EXPECT_EQ(drag->mimeData(), payload);
    EXPECT_EQ(drag->pixmap().deviceIndependentSize().toSize(), QSize(290, 29));
    EXPECT_EQ(drag->hotSpot(), QPoint(-24, -18));
    EXPECT_EQ(DragGrabCount(), 0);
    // Half transparent.
    const QImage picture = drag->pixmap().toImage();
    EXPECT_TRUE(picture.hasAlphaChannel());
    EXPECT_NEAR(qAlpha(picture.pixel(10, 10)), 128, 2);
    drag.reset();
    EXPECT_EQ(DragSource(), nullptr);

    // A drag dies with its source, and the source is no longer reported.
    auto* second = new TDrag(TDragImage(source.get()), nullptr);
    EXPECT_TRUE(second->pixmap().isNull());
    EXPECT_EQ(DragSource(), source.get());
    source.reset();
    EXPECT_EQ(DragSource(), nullptr);
}

TEST_F(DragSupport, GivenPixmapIsScaledOnlyWhenLarge)
{
    QPixmap small(150, 80);
    small.fill(Qt::red);
    TDrag drag(TDragImage(source.get(), small, 1.0), nullptr);
    EXPECT_EQ(drag.pixmap().size(), QSize(150, 80));
    EXPECT_EQ(qAlpha(drag.pixmap().toImage().pixel(5, 5)), 255);
}

TEST(DropAction, ModifiersChooseCopyOrMove)
{
    struct TCase
    {
        Qt::DropActions possible;
        Qt::KeyboardModifiers modifiers;
        bool accepted;
        Qt::DropAction recorded;
    } const cases[] = {
        {Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true, Qt::MoveAction},
        {Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier, true, Qt::CopyAction},
        {Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, Qt::MoveAction},
        // Shift wins, also with Ctrl.
        {Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier | Qt::ShiftModifier, true, Qt::MoveAction},
        // Ctrl counts only alone.
        {Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier | Qt::AltModifier, true, Qt::MoveAction},
        {Qt::MoveAction, Qt::ControlModifier, true, Qt::MoveAction},
        {Qt::CopyAction, Qt::ShiftModifier, true, Qt::CopyAction}, // no move allowed
        // Keypad is not a chord key.
        {Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier | Qt::KeypadModifier, true, Qt::CopyAction},
    };
    for (const TCase& c : cases) {
        QMimeData data;
        QDragMoveEvent event(QPoint(5, 5), c.possible, &data, Qt::LeftButton, c.modifiers);
        event.setDropAction(Qt::MoveAction);
        event.setAccepted(c.accepted);
        RecordDropAction(&event);
        EXPECT_EQ(LastDropAction(), c.recorded) << int(c.possible) << " " << int(c.modifiers);
    }
    // A refused event leaves the record alone.
    QMimeData data;
    QDragMoveEvent refused(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    refused.setDropAction(Qt::MoveAction);
    refused.ignore();
    const Qt::DropAction before = LastDropAction();
    RecordDropAction(&refused);
    EXPECT_EQ(LastDropAction(), before);
    EXPECT_EQ(before, Qt::CopyAction);
    RecordDropAction(nullptr);
}

TEST(DropAction, RefusedDropIsAcceptedWithoutAction)
{
    QMimeData data;
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    event.setDropAction(Qt::CopyAction);
    event.ignore();
    RefuseDrop(&event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(event.dropAction(), Qt::IgnoreAction);
    RefuseDrop(nullptr);

    EXPECT_TRUE(IsCtrlAltHeld(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_TRUE(IsCtrlAltHeld(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_FALSE(IsCtrlAltHeld(Qt::ControlModifier));
    EXPECT_FALSE(IsCtrlAltHeld(Qt::AltModifier));
}

// Finishes its drops later, as drop targets that open dialogs do.
class TDeferredDropTarget : public QObject
{
    Q_OBJECT

public:
    std::vector<TMimeDataPtr> received;

private slots:
    void _postedDropEvent(TMimeDataPtr data) { received.push_back(data); }
};

class DeferredDrop : public ::testing::Test
{
protected:
    // A move event records the action that the later drop carries.
    void record(Qt::DropAction action)
    {
        QMimeData data;
        QDragMoveEvent move(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(action);
        move.accept();
        RecordDropAction(&move);
    }

    TDeferredDropTarget target;
};

TEST_F(DeferredDrop, WithoutARecordedActionNothingHappens)
{
    // A new drag resets the record.
    QWidget source;
    TDrag drag(TDragImage(&source), nullptr);
    QMimeData data;
    QDropEvent event(QPointF(5, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    TDeferredDrop drop(&target, &event);
    EXPECT_FALSE(drop.post());
    EXPECT_FALSE(event.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_TRUE(target.received.empty());
}

TEST_F(DeferredDrop, PostedCopyArrivesOnTheNextTurnWithItsOwnEvent)
{
    record(Qt::CopyAction);
    QMimeData data;
    data.setText("payload");
    QDropEvent event(QPointF(5, 6), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    event.ignore();
    {
        TDeferredDrop drop(&target, &event);
        EXPECT_TRUE(MayPostDrop(drop));
        EXPECT_TRUE(drop.post());
    }
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(target.received.empty());
    ASSERT_TRUE(PumpUntil([&] { return !target.received.empty(); }, 2s));
    const auto* copy = dynamic_cast<const TMimeData*>(target.received.front().get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isLive());
    EXPECT_EQ(copy->text(), QString("payload"));
    ASSERT_NE(copy->dropEvent(), nullptr);
    EXPECT_EQ(copy->dropEvent()->type(), QEvent::Drop);
    EXPECT_EQ(copy->dropEvent()->dropAction(), Qt::CopyAction);
    EXPECT_EQ(copy->dropEvent()->position(), QPointF(5, 6));
    EXPECT_EQ(copy->dropEvent()->possibleActions(), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(copy->dropEvent()->modifiers(), Qt::ShiftModifier);

    // A deferred copy dropped again is not posted a second time.
    QDropEvent again(QPointF(1, 1), Qt::CopyAction, copy, Qt::LeftButton, Qt::NoModifier);
    again.ignore();
    TDeferredDrop second(&target, &again);
    EXPECT_FALSE(MayPostDrop(second));
    EXPECT_FALSE(second.post());
    EXPECT_TRUE(again.isAccepted());
    PumpFor(50ms);
    EXPECT_EQ(target.received.size(), 1u);

    second.decline();
    EXPECT_FALSE(again.isAccepted());
}

TEST_F(DeferredDrop, ProgramPayloadIsCopiedWithItsClass)
{
    record(Qt::MoveAction);
    TMimeData data;
    data.setExtraFormat("application/x-kz-test");
    QDropEvent event(QPointF(2, 2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    TDeferredDrop drop(&target, &event);
    EXPECT_TRUE(drop.post());
    ASSERT_TRUE(PumpUntil([&] { return !target.received.empty(); }, 2s));
    EXPECT_TRUE(target.received.front()->hasFormat("application/x-kz-test"));
    EXPECT_TRUE(data.isLive()); // the original stays as it was
}

// Asks for its header's tool tip through the helper, which asks the model
// again for the What's This text.
class THeaderTipModel : public QStringListModel
{
public:
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::ToolTipRole)
            return ShowHeaderHelpTip(const_cast<THeaderTipModel*>(this), section, orientation, "Tip");
        if (role == Qt::WhatsThisRole) {
            ++whatsThisAsked;
            // Nested: the helper answers without showing anything.
            EXPECT_FALSE(ShowHeaderHelpTip(const_cast<THeaderTipModel*>(this), section, orientation, "x").isValid());
            return QString("Help text");
        }
        return QStringListModel::headerData(section, orientation, role);
    }

    mutable int whatsThisAsked = 0;
};

TEST(ItemViewHelpers, HeaderTipAndCurrentIndex)
{
    THeaderTipModel model;
    model.setStringList({"a", "b"});
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.whatsThisAsked, 1);
    EXPECT_FALSE(ShowHeaderHelpTip(nullptr, 0, Qt::Horizontal, "Tip").isValid());
    HideRichToolTip();

    QListView view;
    view.setModel(&model);
    view.setCurrentIndex(model.index(1));
    ASSERT_TRUE(view.currentIndex().isValid());
    ClearCurrentIndex(&view);
    EXPECT_FALSE(view.currentIndex().isValid());
    ClearCurrentIndex(nullptr);
}

} // namespace

#include "drag_support_test.moc"
