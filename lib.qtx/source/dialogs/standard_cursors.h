#pragma once

// The mouse cursors and small icons that views, mouse tools and dialogs all
// over the program share. They are loaded once, when the GUI application is
// set up, into one record that the application owns and hands out; icons and
// cursors come from the named look-ups of the style layer. Main thread only.

#include <QtCore/QObject>
#include <QtGui/QCursor>
#include <QtGui/QIcon>

class TStandardCursors : public QObject
{
    Q_OBJECT

public:
    // Every field empty, then loaded from the named look-ups.
    TStandardCursors();
    ~TStandardCursors() override;

    // Loads every field again (after the colour scheme changed).
    void load();

    QIcon play;
    QIcon stop;
    QIcon folder;
    QIcon favourite;
    QIcon empty;
    QIcon help;
    QIcon composedEmpty;
    QIcon miniArrowLeft;
    QIcon miniArrowRight;

    QCursor lock;
    QCursor blank;
    QCursor bigArrowDown;
    QCursor bigArrowUp;
    QCursor bigArrowLeft;
    QCursor bigArrowRight;
    QCursor whatsThis;
    QCursor whatsThisHot;
    QCursor dragCross;
    QCursor dragHorizontal;
    QCursor dragHorizontalNormal;
    QCursor dragVertical;
    QCursor handDragHorizontal;
    QCursor handFinger;
    QCursor rename;
    QCursor pen;
    QCursor magicWand;
    QCursor magicWandAdd;
    QCursor arrow;
    QCursor envelopeDragCross;
    QCursor envelopeDragHorizontal;
    QCursor envelopeDragVertical;
    QCursor envelopeDragVerticalFocus;
    QCursor dockPointer;
    QCursor lasso;
    QCursor lassoAdd;
    QCursor lassoSubtract;
    QCursor rectangle;
    QCursor rectangleAdd;
    QCursor rectangleSubtract;
};

// The application's record; null without a GUI application (or before the
// dialog layer's hooks were installed).
TStandardCursors* StandardCursors();
