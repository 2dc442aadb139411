#pragma once

// The one splitter of dock layouts: a QSplitter that is at the same time
// the engine's ASplitter node, and the factory through which the engine
// makes splitters while it docks or restores. A dock splitter never lets
// the user drag a child down to nothing. Main thread only.

#include "lib.qtx/source/docking/dock_model.h"

#include <QtCore/QObject>
#include <QtWidgets/QSplitter>

// A cast of a dock splitter by the name "ASplitter" gives this interface.
Q_DECLARE_INTERFACE(ASplitter, "ASplitter")

class ASplitterFactory
{
public:
    virtual ~ASplitterFactory();
    // The new splitter belongs to its Qt parent.
    virtual ASplitter* createSplitter(Qt::Orientation orientation, QWidget* parent, const QByteArray& key) = 0;
};

class TDockSplitter : public QSplitter, public ASplitter
{
    Q_OBJECT
    Q_INTERFACES(ASplitter)

public:
    TDockSplitter(Qt::Orientation orientation, QWidget* parent, const QByteArray& key);
    ~TDockSplitter() override;

    ADockArea* areaAt(int i) const override;
    ADockable* dockableAt(int i) const override;
    int count() const override;
    int indexOfArea(ADockArea* area, bool physical) const override;
    void insertArea(int i, ADockArea* area) override;
    int orientation() const override;
    QList<int> sizes() const override;
    void setSizes(const QList<int>& sizes) override;
    int handleWidth() const override;

    // The splitter's own minimum, grown by a simulated insertion.
    QSize minimumSizeHint() const override;
};

class TDockSplitterFactory : public ASplitterFactory
{
public:
    ASplitter* createSplitter(Qt::Orientation orientation, QWidget* parent, const QByteArray& key) override;
};

// The dock area or dockable that a widget of a layout is; null for any
// other widget.
ADockArea* DockAreaOfWidget(QWidget* widget);
ADockable* DockableOfWidget(QWidget* widget);
