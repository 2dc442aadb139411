#include "lib.qtx/source/widgets/color_map_editor.h"
#include "lib.qtx/source/widgets/color_triangle.h"
#include "lib.qtx/source/widgets/color_triangle_dialog.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/modal_script.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

constexpr double kColorMapNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kColorMapInfinity = std::numeric_limits<double>::infinity();

QList<double> ColorMapPositions(const TColorMap& map)
{
    QList<double> positions;
    for (const TGradientStop& stop : map)
        positions.append(stop.position);
    return positions;
}

// The map as the owners store it: a count and one "pos"/"col" section per stop.
QByteArray WriteColorMap(const TColorMap& map)
{
    TArchiveSerializer writer(0, "Test");
    writer.writeInt(qint32(map.size()), "count");
    for (qsizetype i = 0; i < map.size(); ++i)
        map[i].write(writer, TArchiveKey("stop", qint32(i + 1)));
    writer.finish();
    return writer.data();
}

TColorMap ReadColorMap(const QByteArray& data)
{
    TArchiveDeserializer reader(0, data, true, false);
    TColorMap map;
    const qint32 count = reader.readInt(0, "count");
    for (qint32 i = 0; i < count; ++i) {
        TGradientStop stop;
        if (!stop.read(reader, TArchiveKey("stop", i + 1)))
            break;
        map.append(stop);
    }
    return map;
}

// An editor 212 pixels wide: the span S is 200 pixels, from pixel 6 to 206.
class ColorMapEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks->execMenu = [this](QMenu* menu, const QPoint&) -> QAction* {
            shownTexts.clear();
            enabled.clear();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                shownTexts.append(action->text());
                enabled.append(action->isEnabled());
                if (action->text() == choose && action->isEnabled())
                    chosen = action;
            }
            if (chosen)
                chosen->trigger();
            return chosen;
        };
        editor.resize(212, 44);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        ASSERT_EQ(editor.span(), 200);
    }

    void press(const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseButtonPress, point, editor.handleArea()->mapToGlobal(point), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(editor.handleArea(), &event);
    }
    void moveTo(const QPoint& point)
    {
        QMouseEvent event(QEvent::MouseMove, point, editor.handleArea()->mapToGlobal(point), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.handleArea(), &event);
    }
    void release(const QPoint& point)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, point, editor.handleArea()->mapToGlobal(point), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor.handleArea(), &event);
    }
    void doubleClickGroove(const QPoint& point)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, point, editor.groove()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.groove(), &event);
    }
    // The middle of the handle at that list index.
    QPoint handleCentre(int index) const { return editor.handles()[index]->geometry().center(); }

    TScopedWidgetHooks hooks;
    QString choose;
    QStringList shownTexts;
    QList<bool> enabled;
    TColorMapEditor editor;
};

TEST_F(ColorMapEditing, StartsWithTheSevenStopDefaultMap)
{
    const TColorMap map = editor.colorMap();
    EXPECT_EQ(ColorMapPositions(map), (QList<double>{0.0, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0}));
    EXPECT_EQ(map.first().color, QColor(0, 0, 0));
    EXPECT_EQ(map[1].color, QColor(128, 0, 128));
    EXPECT_EQ(map.last().color, QColor(255, 0, 0));
    EXPECT_EQ(TColorMapEditor::labelDecimals(map), 2);
    // Handles are centred on their stops: x = f * S + 6 - 4.
    EXPECT_EQ(editor.handles()[0]->x(), 2);
    EXPECT_EQ(editor.handles()[2]->x(), 102);
    EXPECT_EQ(editor.handles()[6]->x(), 202);
    EXPECT_EQ(editor.handles()[2]->toolTip(), QStringLiteral("0.5"));
    EXPECT_EQ(editor.minimumSize(), QSize(60, 40));
}

TEST_F(ColorMapEditing, LabelDecimalsFollowTheRange)
{
    struct TCase
    {
        double highest;
        int decimals;
    };
    for (const TCase c : {TCase{1.0, 2}, TCase{5.0, 1}, TCase{10.0, 1}, TCase{20000.0, 0}}) {
        const TColorMap map{{0.0, Qt::black}, {c.highest, Qt::white}};
        EXPECT_EQ(TColorMapEditor::labelDecimals(map), c.decimals) << c.highest;
    }
    editor.setLabelFormatter([](double position) { return QStringLiteral("%1 Hz").arg(position); });
    EXPECT_EQ(editor.labelFor(440, 2), QStringLiteral("440 Hz"));
}

TEST_F(ColorMapEditing, LabelsNearTheRightEdgeEndAtTheirHandle)
{
    editor.setColorMap({{0.0, Qt::black}, {1.0, Qt::white}}, false);
    editor.setLabelFormatter([](double) { return QStringLiteral("WWWW"); });
    const QImage labels = editor.labelArea()->grab().toImage();
    const QRgb background = labels.pixel(labels.width() - 1, 0);
    bool inked = false;
    for (int y = 0; y < labels.height(); ++y) {
        for (int x = 209; x < labels.width(); ++x)
            EXPECT_EQ(labels.pixel(x, y), background) << x << "," << y;
        for (int x = 195; x <= 208; ++x)
            inked = inked || labels.pixel(x, y) != background;
    }
    EXPECT_TRUE(inked);
}

TEST_F(ColorMapEditing, MapsRoundTripThroughTheEditorAndTheArchive)
{
    const TColorMap map{{20000.0, QColor(1, 2, 3)}, {20.0, QColor(4, 5, 6, 7)}, {1000.0, QColor(8, 9, 10)}};
    QSignalSpy updated(&editor, &TColorMapEditor::signalUpdatedColorGroove);
    editor.setColorMap(map, false);
    EXPECT_EQ(updated.count(), 1);
    const TColorMap shown = editor.colorMap();
    EXPECT_EQ(ColorMapPositions(shown), (QList<double>{20.0, 1000.0, 20000.0}));
    EXPECT_EQ(shown[0].color, QColor(4, 5, 6, 7));

    const TColorMap read = ReadColorMap(WriteColorMap(shown));
    EXPECT_TRUE(SameColorMap(read, shown));
    editor.setColorMap(read, false);
    EXPECT_EQ(updated.count(), 1); // the map already shown
    editor.setColorMap(map, true);
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(ColorMapEditing, DamagedMapsChangeNothing)
{
    const TColorMap before = editor.colorMap();
    QByteArray truncated = WriteColorMap(TColorMap{{0.0, Qt::black}, {0.5, Qt::gray}, {1.0, Qt::white}});
    truncated.truncate(truncated.size() / 3);
    struct TCase
    {
        const char* name;
        TColorMap map;
    };
    const TCase cases[] = {
        {"empty", {}},
        {"one stop", {{0.5, Qt::red}}},
        {"not a number", {{0.0, Qt::black}, {kColorMapNaN, Qt::red}, {1.0, Qt::white}}},
        {"infinite", {{0.0, Qt::black}, {kColorMapInfinity, Qt::white}}},
        {"truncated archive", ReadColorMap(truncated)},
        {"garbage archive", ReadColorMap(QByteArray("\x01\x02garbage", 9))},
    };
    QSignalSpy updated(&editor, &TColorMapEditor::signalUpdatedColorGroove);
    for (const TCase& c : cases) {
        editor.setColorMap(c.map, false);
        EXPECT_TRUE(SameColorMap(editor.colorMap(), before)) << c.name;
        EXPECT_EQ(editor.handles().size(), before.size()) << c.name;
    }
    EXPECT_EQ(updated.count(), 0);

    // Stops that share one position have no extent: all sit at the start.
    editor.setColorMap({{3.0, Qt::red}, {3.0, Qt::blue}}, false);
    EXPECT_EQ(editor.handles()[1]->x(), 2);
    EXPECT_EQ(editor.colorMap().size(), 2);
}

TEST_F(ColorMapEditing, DraggingAnInnerHandleFollowsTheMouseExactly)
{
    QSignalSpy updated(&editor, &TColorMapEditor::signalUpdatedColorGroove);
    const QPoint start = handleCentre(2) + QPoint(1, 0); // off-centre grab
    press(start);
    release(start);
    EXPECT_EQ(editor.positionAt(2), 0.5);
    EXPECT_EQ(editor.handles()[2]->x(), 102);
    EXPECT_EQ(updated.count(), 0);

    press(start);
    moveTo(start + QPoint(1, 0));
    EXPECT_EQ(editor.handles()[2]->x(), 103); // no jump at the first move
    moveTo(start + QPoint(10, 3));
    EXPECT_EQ(editor.handles()[2]->x(), 112);
    EXPECT_DOUBLE_EQ(*editor.positionAt(2), 0.55);
    release(start + QPoint(10, 3));
    EXPECT_EQ(updated.count(), 2);
    moveTo(start + QPoint(40, 0)); // released: nothing moves
    EXPECT_EQ(editor.handles()[2]->x(), 112);

    // Past the last handle it stops at the highest position, and the list
    // stays sorted.
    press(handleCentre(2));
    moveTo(QPoint(400, 5));
    release(QPoint(400, 5));
    EXPECT_EQ(ColorMapPositions(editor.colorMap()), (QList<double>{0.0, 0.4, 0.6, 0.7, 0.8, 1.0, 1.0}));
    EXPECT_EQ(editor.handles()[5]->x(), 202);
}

TEST_F(ColorMapEditing, EndHandlesNeitherMoveNorGetDeleted)
{
    for (const int end : {0, 6}) {
        const QPoint at = handleCentre(end);
        press(at);
        moveTo(at + QPoint(end == 0 ? 30 : -30, 0));
        release(at);
        EXPECT_EQ(editor.handles()[end]->geometry().center(), at) << end;

        choose = QStringLiteral("Delete");
        QMouseEvent right(QEvent::MouseButtonPress, at, editor.handleArea()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(editor.handleArea(), &right);
        EXPECT_EQ(shownTexts, (QStringList{"Delete", "Edit Color..."})) << end;
        EXPECT_FALSE(enabled.value(0)) << end;
        EXPECT_EQ(editor.handles().size(), 7) << end;
    }
    // An inner one can go, and the extender sees which handle it serves.
    QList<QPair<int, bool>> extended;
    editor.setMenuExtender([&extended](QMenu& menu, int index, bool isLast) {
        extended.append({index, isLast});
        menu.addAction(QStringLiteral("Frequency..."));
    });
    QSignalSpy updated(&editor, &TColorMapEditor::signalUpdatedColorGroove);
    editor.handleArea()->openColorHandleMenu(3);
    EXPECT_EQ(shownTexts, (QStringList{"Delete", "Edit Color...", "Frequency..."}));
    EXPECT_EQ(ColorMapPositions(editor.colorMap()), (QList<double>{0.0, 0.4, 0.5, 0.7, 0.8, 1.0}));
    EXPECT_EQ(updated.count(), 1);
    choose.clear();
    editor.handleArea()->openColorHandleMenu(5);
    EXPECT_EQ(extended, (QList<QPair<int, bool>>{{3, false}, {5, true}}));
    // No handle under the point: no menu.
    shownTexts.clear();
    editor.handleArea()->openColorHandleMenu(-1);
    EXPECT_TRUE(shownTexts.isEmpty());
}

TEST_F(ColorMapEditing, DoubleClickingTheGrooveAddsTheColourShownThere)
{
    const QPoint at(56, 10);
    const QColor shown = QColor(editor.groove()->image().pixel(at.x() - 6, 2));
    QSignalSpy updated(&editor, &TColorMapEditor::signalUpdatedColorGroove);
    doubleClickGroove(at);
    EXPECT_EQ(updated.count(), 1);
    const TColorMap map = editor.colorMap();
    ASSERT_EQ(map.size(), 8);
    EXPECT_DOUBLE_EQ(map[1].position, 0.25);
    EXPECT_EQ(map[1].color, shown);
    EXPECT_EQ(editor.handles()[1]->geometry().center().x() + 1, at.x()); // 8 pixels wide: centre at x + 4

    // On a map that does not start at 0, the new stop lies inside its range.
    editor.setColorMap({{100.0, Qt::black}, {1100.0, Qt::white}}, false);
    doubleClickGroove(QPoint(106, 10));
    EXPECT_EQ(ColorMapPositions(editor.colorMap()), (QList<double>{100.0, 600.0, 1100.0}));
}

TEST_F(ColorMapEditing, MapsCopyAndPasteBetweenEditors)
{
    const QPoint at(50, 10);
    const std::unique_ptr<QMenu> menu(editor.groove()->buildMenu(at));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Create Color Handle Here"));
    EXPECT_TRUE(actions[1]->isSeparator());
    // Only this editor's tests copy maps: nothing before this one.
    if (TColorMapEditor::clipboard().isEmpty()) {
        EXPECT_FALSE(actions[3]->isEnabled());
    }

    const TColorMap copied{{-1.0, Qt::blue}, {1.0, Qt::yellow}};
    editor.setColorMap(copied, false);
    choose = QStringLiteral("Copy");
    editor.groove()->openMenu(at);

    TColorMapEditor other;
    QSignalSpy updated(&other, &TColorMapEditor::signalUpdatedColorGroove);
    choose = QStringLiteral("Paste");
    other.groove()->openMenu(at);
    EXPECT_TRUE(SameColorMap(other.colorMap(), copied));
    EXPECT_EQ(updated.count(), 1);
    other.groove()->openMenu(at); // the map it already shows
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(ColorMapEditing, EditingAHandleColourFollowsTheTriangleAndCancelRestores)
{
    QSignalSpy updated(&editor, &TColorMapEditor::signalUpdatedColorGroove);
    QColor during;
    TModalScript script({[&](QWidget* window) {
        auto* dialog = qobject_cast<TColorTriangleDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->m_colorTriangle->setColor(QColor(1, 200, 3));
        during = editor.handles()[3]->color();
        dialog->reject();
    }});
    choose = QStringLiteral("Edit Color...");
    editor.handleArea()->openColorHandleMenu(3);
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(during, QColor(1, 200, 3));
    EXPECT_EQ(editor.handles()[3]->color(), QColor(0, 255, 255));
    EXPECT_GE(updated.count(), 2);

    script.add([](QWidget* window) {
        auto* dialog = qobject_cast<TColorTriangleDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->m_colorTriangle->setColor(QColor(9, 8, 7));
        dialog->accept();
    });
    QMouseEvent twice(QEvent::MouseButtonDblClick, handleCentre(0), editor.handleArea()->mapToGlobal(handleCentre(0)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.handleArea(), &twice);
    EXPECT_EQ(editor.colorMap().first().color, QColor(9, 8, 7));
    EXPECT_EQ(script.unexpected, 0);
}

TEST_F(ColorMapEditing, SettingAHandlePositionLeavesTheListUnsorted)
{
    QSignalSpy updated(&editor, &TColorMapEditor::signalUpdatedColorGroove);
    editor.setHandlePosition(1, 0.9);
    editor.setHandlePosition(99, 0.1);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(editor.positionAt(1), 0.9);
    EXPECT_EQ(editor.handles()[1]->x(), 182);
    EXPECT_EQ(editor.handles()[1]->toolTip(), QStringLiteral("0.9"));
    EXPECT_EQ(editor.positionAt(7), std::nullopt);
    // colorMap is by position all the same.
    EXPECT_EQ(ColorMapPositions(editor.colorMap()), (QList<double>{0.0, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}));
}

} // namespace
