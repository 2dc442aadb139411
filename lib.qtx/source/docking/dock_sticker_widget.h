#pragma once

// TDockStickerWidget: one group of drop targets of a docking interaction, a
// small frameless translucent window that paints one sticker per dock
// location it offers. Compound widgets show a cross around a base image
// over one area; single widgets show one sticker at an edge of a
// rectangle. The widget hit-tests its stickers, highlights the one under
// the mouse and reports a chosen one; the docking controller creates,
// places, fades and deletes it. Main thread only.

#include "lib.qtx/source/docking/dock_location.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class TDocker;
class TDockSpace;

struct TDockStickerEntry
{
    TDockLocation location;
    QPoint position; // top-left of the image inside the widget
    QPixmap normalImage;
    QPixmap highlightedImage;

    // Entries are the same target when their locations are.
    bool operator==(const TDockStickerEntry& other) const { return location == other.location; }
};

class TDockStickerWidget : public QWidget
{
    Q_OBJECT

public:
    // The docker is not owned; it may be null (nothing then picks by click).
    explicit TDockStickerWidget(TDocker* docker);
    ~TDockStickerWidget() override;

    void AddEntry(const TDockLocation& location);
    // Lays the stickers out for the target rectangle (global) and moves and
    // resizes the widget.
    void Place(const QRect& target);
    // point in widget coordinates.
    void UpdateHover(const QPoint& point);
    void SetFlash(bool flash);
    bool HasCenterEntry() const;
    // The dock space of the first entry's target; null without entries.
    TDockSpace* DockSpace() const;

    int entryCount() const { return int(m_entries.size()); }
    const TDockStickerEntry& entry(int index) const { return m_entries.at(index); }
    int hovered() const { return m_hovered; }
    bool flash() const { return m_flash; }
    QPoint basePosition() const { return m_basePosition; }
    TDocker* docker() const { return m_docker; }
    // A cross around the base image: several entries, or one center entry.
    bool isCompound() const;

    // The same entries in the same order.
    bool operator==(const TDockStickerWidget& other) const { return m_entries == other.m_entries; }
    bool operator!=(const TDockStickerWidget& other) const { return !(*this == other); }

    // The style image of a location's sticker, e.g.
    // "window/dock/normal/highlight/left".
    static QString ImageName(const TDockLocation& location, bool highlighted);

signals:
    void signalEnterDockSticker(TDockStickerWidget* widget, int iSticker);
    void signalLeaveDockSticker();
    void signalClickedSticker(const TDockLocation& location);

public slots:
    void _SimulateDrop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<TDockStickerEntry> m_entries;
    QPoint m_basePosition;
    QPixmap m_baseImage;
    TDocker* m_docker = nullptr;
    int m_hovered = -1;
    bool m_flash = false;
};
