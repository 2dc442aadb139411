#include "lib.qtx/source/dialogs/standard_cursors.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"

namespace {

QIcon MiniArrow(const char* name)
{
    QIcon icon;
    const QString base = QString::fromLatin1(name);
    for (const QString& pixmapName : {base, base + QStringLiteral("@2x")}) {
        const QPixmap pixmap = NamedPixmap(pixmapName);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    }
    return icon;
}

struct TCursorEntry
{
    QCursor TStandardCursors::*field;
    const char* name;
    int hotX;
    int hotY;
};

constexpr TCursorEntry kCursors[] = {
    {&TStandardCursors::lock, "lock 32", 11, 15},
    {&TStandardCursors::bigArrowDown, "arrow_big_down 32", 15, 23},
    {&TStandardCursors::bigArrowUp, "arrow_big_up 32", 15, 8},
    {&TStandardCursors::bigArrowLeft, "arrow_big_left 32", 5, 15},
    {&TStandardCursors::bigArrowRight, "arrow_big_right 32", 25, 15},
    {&TStandardCursors::whatsThis, "whats_this 32", 0, 4},
    {&TStandardCursors::whatsThisHot, "whats_this_hot 32", 0, 4},
    {&TStandardCursors::dragCross, "arrow_drag_cross 32", 0, 0},
    {&TStandardCursors::dragHorizontal, "arrow_drag_horizontal 32", 0, 0},
    {&TStandardCursors::dragHorizontalNormal, "arrow_drag_horizontal_normal 32", 0, 0},
    {&TStandardCursors::dragVertical, "arrow_drag_vertical 32", 0, 0},
    {&TStandardCursors::handDragHorizontal, "hand_drag_horizontal 32", 15, 2},
    {&TStandardCursors::handFinger, "hand_finger 32", 12, 2},
    {&TStandardCursors::rename, "rename 32", 0, 1},
    {&TStandardCursors::pen, "pen 32", 3, 22},
    {&TStandardCursors::magicWand, "magic_wand 32", 8, 9},
    {&TStandardCursors::magicWandAdd, "magic_wand_add 32", 8, 9},
    {&TStandardCursors::arrow, "arrow 32", 0, 0},
    {&TStandardCursors::envelopeDragCross, "arrow_envelope_drag_cross 32", 0, 0},
    {&TStandardCursors::envelopeDragHorizontal, "arrow_envelope_drag_horizontal 32", 0, 0},
    {&TStandardCursors::envelopeDragVertical, "arrow_envelope_drag_vertical 32", 0, 0},
    {&TStandardCursors::envelopeDragVerticalFocus, "arrow_envelope_drag_vertical_focus 32", 0, 0},
    {&TStandardCursors::dockPointer, "dock_pointer 32", 0, 0},
    {&TStandardCursors::lasso, "arrow_lasso 32", 0, 0},
    {&TStandardCursors::lassoAdd, "arrow_lasso_add 32", 0, 0},
    {&TStandardCursors::lassoSubtract, "arrow_lasso_sub 32", 0, 0},
    {&TStandardCursors::rectangle, "arrow_rect 32", 0, 0},
    {&TStandardCursors::rectangleAdd, "arrow_rect_add 32", 0, 0},
    {&TStandardCursors::rectangleSubtract, "arrow_rect_sub 32", 0, 0},
};

} // namespace

TStandardCursors::TStandardCursors()
{
    load();
}

TStandardCursors::~TStandardCursors() = default;

void TStandardCursors::load()
{
    play = NamedIcon(QStringLiteral("play 16"));
    stop = NamedIcon(QStringLiteral("stop 16"));
    folder = NamedIcon(QStringLiteral("folder 16"));
    favourite = NamedIcon(QStringLiteral("favorite 16"));
    empty = NamedIcon(QStringLiteral("nil 16"));
    help = NamedIcon(QStringLiteral("help 16"));
    const auto& compose = DialogUiHooks().composedIcon;
    composedEmpty = compose ? compose(QStringLiteral("nil")) : QIcon();
    miniArrowLeft = MiniArrow("arrow_mini_horz_left 7");
    miniArrowRight = MiniArrow("arrow_mini_horz_right 7");

    const QPixmap blankPixmap = NamedPixmap(QStringLiteral("nil 32"));
    blank = blankPixmap.isNull() ? QCursor(Qt::BlankCursor) : QCursor(blankPixmap, 0, 0);
    for (const TCursorEntry& entry : kCursors)
        this->*entry.field = NamedCursor(QString::fromLatin1(entry.name), entry.hotX, entry.hotY);
}

TStandardCursors* StandardCursors()
{
    const TGuiApplication* application = TheGuiApplication();
    return application ? qobject_cast<TStandardCursors*>(application->standardCursors()) : nullptr;
}
