#pragma once

// A grid of tiles (icons, colour swatches or text) with optional caption
// rows: hover, press, click, a current tile and vertical scrolling. The
// tiles belong to a group that several galleries may show at once.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

class QAction;
class TRibbonGallery;
class TRibbonGalleryGroup;

class TRibbonGalleryItem
{
public:
    // Role of the name of the action the tile stands for, UTF-8 bytes.
    static constexpr int kActionNameRole = Qt::UserRole;

    TRibbonGalleryItem();
    virtual ~TRibbonGalleryItem();

    virtual QSize sizeHint() const;
    virtual QVariant data(int role) const;
    virtual void setData(int role, const QVariant& value);
    virtual void paint(QPainter* painter, QWidget* gallery, QRect rect, bool enabled, bool hovered, bool pressed,
                       bool checked, QWidget* styleWidget);

    QString text() const { return data(Qt::DisplayRole).toString(); }
    void setText(const QString& text) { setData(Qt::DisplayRole, text); }
    QIcon icon() const { return data(Qt::DecorationRole).value<QIcon>(); }
    void setIcon(const QIcon& icon) { setData(Qt::DecorationRole, icon); }
    QString toolTip() const { return data(Qt::ToolTipRole).toString(); }
    void setToolTip(const QString& text) { setData(Qt::ToolTipRole, text); }
    QString whatsThis() const { return data(Qt::WhatsThisRole).toString(); }
    void setWhatsThis(const QString& text) { setData(Qt::WhatsThisRole, text); }
    QSize sizeHintData() const { return data(Qt::SizeHintRole).toSize(); }
    void setSizeHint(QSize size) { setData(Qt::SizeHintRole, size); }
    QByteArray actionName() const { return data(kActionNameRole).toByteArray(); }

    int itemIndex() const { return index; }
    TRibbonGalleryGroup* itemGroup() const { return group; }
    bool isCaption() const { return caption; }
    void setCaption(bool on) { caption = on; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on);
    bool isVisible() const { return visible; }
    void setVisible(bool on) { visible = on; }

private:
    friend class TRibbonGalleryGroup;

    int index = -1;
    TRibbonGalleryGroup* group = nullptr;
    bool caption = false;
    bool enabled = true;
    bool visible = true;
    QList<QPair<int, QVariant>> values;
};

// A colour swatch tile.
class TGalleryItemColor : public TRibbonGalleryItem
{
public:
    explicit TGalleryItemColor(const QColor& color);

    void paint(QPainter* painter, QWidget* gallery, QRect rect, bool enabled, bool hovered, bool pressed,
               bool checked, QWidget* styleWidget) override;

    QColor swatchColor() const { return color; }
    void setEdges(bool top, bool bottom)
    {
        topEdge = top;
        bottomEdge = bottom;
    }

private:
    bool topEdge = true;
    bool bottomEdge = true;
    QColor color;
};

class TRibbonGalleryGroup : public QObject
{
    Q_OBJECT

public:
    explicit TRibbonGalleryGroup(QObject* parent = nullptr);
    ~TRibbonGalleryGroup() override;

    TRibbonGalleryItem* addItem(const QString& text, const QPixmap& pixmap);
    TRibbonGalleryItem* addAction(QAction* action);
    void appendItem(TRibbonGalleryItem* item);
    TRibbonGalleryItem* item(int index) const;
    int itemCount() const { return int(items.size()); }
    void setActionIcon(QObject* action, const QIcon& icon);
    void clear();

    void setSize(QSize size)
    {
        itemWidth = size.width();
        itemHeight = size.height();
    }
    QSize size() const { return {itemWidth, itemHeight}; }
    bool isPartialRepaint() const { return partialRepaint; }
    void setPartialRepaint(bool on) { partialRepaint = on; }
    const QList<TRibbonGallery*>& shownBy() const { return galleries; }

private:
    friend class TRibbonGallery;
    friend class TRibbonGalleryItem;

    void resetGalleries();

    bool partialRepaint = true;
    int itemWidth = 0;
    int itemHeight = 0;
    QList<TRibbonGalleryItem*> items;
    QList<TRibbonGallery*> galleries;
};

class TRibbonGallery : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool IsResizable READ isResizable)

public:
    struct TEntry
    {
        TRibbonGalleryItem* item = nullptr;
        QRect rect;
        bool startsRow = false;
    };

    explicit TRibbonGallery(QWidget* parent = nullptr);
    ~TRibbonGallery() override;

    // When true, layout, hit testing and the mouse handlers are skipped.
    virtual bool isLayoutSuspended() const { return false; }
    // Margins of the items area: (1, 1, 1, 1) framed, (0, 0, -1, -1)
    // otherwise, plus the contents margins.
    virtual QMargins itemMargins() const;
    // Called after the hovered tile changed.
    virtual void hoverChanged() {}

    void setFramed();
    bool isFramed() const { return framed; }
    void setFixedGrid();
    void setShowCaptions(bool on);
    bool showsCaptions() const { return showCaptions; }

    void setGroup(TRibbonGalleryGroup* group);
    TRibbonGalleryGroup* galleryGroup() const { return group; }
    // An object whose galleries a ribbon panel wires like this one; null.
    QObject* companion() const { return companionObject; }
    void setCompanion(QObject* object) { companionObject = object; }

    int itemCount() const;
    TRibbonGalleryItem* item(int index) const;
    void setItemEnabled(int index, bool enabled);
    void setItemChecked(int index, bool checked);
    int currentIndex() const;
    TRibbonGalleryItem* current() const { return currentItem; }
    QRect itemRect(int index) const;
    int itemAt(QPoint position) const;
    void ensureItemVisible(int index);
    bool isResizable() const;

    QRect itemsArea() const;
    const QList<TEntry>& layoutEntries() const { return entries; }
    int contentHeightValue() const { return contentHeight; }
    int scrollPosition() const { return scrollPos; }
    int hoveredItem() const { return hoverCleared ? -1 : hoveredIndex; }
    bool isPressed() const { return pressed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void _SetScrollPos(int nScrollPos);
    void _ScrollAction(int action);
    void _ScrollUpPressed();
    void _ScrollDownPressed();

signals:
    void signalItemPressed(TRibbonGalleryItem* item);
    void signalItemClicked(TRibbonGalleryItem* item);
    void signalCurrentItemChanged(TRibbonGalleryItem* current, TRibbonGalleryItem* previous);
    void signalSelectedItem();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TRibbonGalleryGroup;

    void layoutItems();
    void reset();
    void clearHover();
    void forgetItems();
    void closeEnclosingMenus();

    bool framed = false;
    bool showCaptions = true;
    bool hoverCleared = false;
    bool pressed = false;
    int rows = 0;
    int columns = 0;
    QList<TEntry> entries;
    int contentHeight = 0;
    int scrollPos = 0;
    int hoveredIndex = -1;
    TRibbonGalleryItem* currentItem = nullptr;
    TRibbonGalleryGroup* group = nullptr;
    QObject* companionObject = nullptr;
};

// For the rich tool tips: the hovered tile's tool tip and What's This text
// when the object is a gallery with a hovered tile.
bool GalleryHoverTexts(QObject* object, QString& toolTip, QString& whatsThis);
