#pragma once

// TRibbonSection: the page of the ribbon that belongs to one ribbon tab, a
// row of ribbon panels that it fits into its width by giving panels their
// narrower forms and, when nothing else helps, folding them into buttons.
// When the ribbon is folded the section drops down under its tab as a
// pop-up and closes again after the user made a choice. It relays the
// events of the publishers it is subscribed to as signalGenericEvent.
// Main thread only.

#include "lib.qtx/source/actions/ribbon/ribbon_section_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"

#include "foundation/events/event_publisher.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class TDocument;
class TRibbon;
class TRibbonPanel;

// One relayed event: the publisher as document (null for other publishers)
// and the arguments of the notification.
struct TGenericEvent
{
    TDocument* document = nullptr;
    int32_t eventNumber = 0;
    int64_t value = 0;
    double number = 0.0;
    int64_t value2 = 0;
    QVariant variant;
    TEventPublisher* publisher = nullptr;
    int32_t extra = 0;
};

// What a section asks of the layers above it: the ribbon's section-shown
// hook and the active document. Without entries nothing is called and
// there is no active document.
struct TRibbonSectionHooks
{
    std::function<void(class TRibbonSection* section, TDocument* activeDocument)> sectionShown;
    std::function<TDocument*()> activeDocument;
};
TRibbonSectionHooks& RibbonSectionHooks();

class TRibbonSection : public ARibbonSection, public TEventObserver
{
    Q_OBJECT

public:
    TRibbonSection(QWidget* ribbon, const QByteArray& key, const QString& title);
    ~TRibbonSection() override;

    void addPanel(TRibbonPanel* panel);
    TRibbonPanel* createPanel(const QString& title, int layoutKind);
    int panelCount() const override { return int(panels.size()); }
    ARibbonPanel* panelAt(int index) const override;
    TRibbonPanel* ribbonPanelAt(int index) const;

    // The tab's title when there is a tab.
    QString title() const;
    QString contextTitle() const { return sectionContextTitle; }
    int contextIndex() const { return sectionContextIndex; }
    void setContextIndex(int index) { sectionContextIndex = index; }
    const QList<QAction*>& panelActions() const { return actions; }

    // --- ARibbonSection ---
    void setTab(TRibbonTab* tab) override;
    // Folded ribbon: shows as pop-up; otherwise as the ribbon switches.
    void showOrHide(bool show) override;

    bool isShown() const;
    void setVisibleFromTab(bool show);
    void showAsPopup();
    bool isShownAsPopup() const { return shownAsPopup; }
    // While locked, setVisible changes nothing.
    void addVisibilityLock(int step) { lockCount += step; }
    void setNotifyRibbonOnShow(bool on) { notifyRibbonOnShow = on; }
    // Deleted whenever the section hides.
    void setOwnedObject(std::unique_ptr<QObject> object) { ownedObject = std::move(object); }

    void layoutPanels(bool reset);
    int minimumTotalWidth() const { return minimumTotal; }
    int placedWidth() const { return placedTotalWidth; }
    int placedHeight() const { return placedTotalHeight; }

    // Derived sections refresh their controls here.
    virtual void updateControls() {}
    // Whether a resize lays out from the widest forms again.
    virtual bool fullLayoutOnResize() const { return false; }

    // --- TEventObserver ---
    void onObservedEvent(int32_t eventNumber, int64_t value, double number, int64_t value2,
                         const QVariant& variant, TEventPublisher* publisher, int32_t extra) override;

signals:
    void signalChangedTitle(QString title);
    void signalGenericEvent(TGenericEvent* event);

public slots:
    void setVisible(bool visible) override;
    void SetTitle(QString title);
    void SetContextTitle(QString title);
    void _ResetLayoutFully() { layoutPanels(true); }
    void _AutoHide();
    void _ActionTriggered(QAction* action);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TRibbon* ribbonWidget() const;
    // The ribbon's corner that sections leave free; TRibbon keeps none today.
    QRect reservedCornerRect() const { return {}; }
    void resetPanels();
    void prepareCandidateWidths();
    void computeMinimumTotalWidth();
    bool panelsFit(int available);
    void markFolded(TRibbonPanel* panel);
    void placePanels();
    bool handlePopupPress(QMouseEvent* event);
    void requestRibbonLayout();

    bool notifyRibbonOnShow = false;
    QWidget* ribbon = nullptr;
    int minimumTotal = -1;
    int layoutWidth = -1;
    int layoutTop = 0;
    QList<TRibbonPanel*> panels;
    QList<QAction*> actions;
    QBasicTimer doubleClickTimer;
    QString sectionContextTitle;
    int sectionContextIndex = 0;
    int placedTotalWidth = -1;
    int placedTotalHeight = -1;
    int lockCount = 0;
    std::unique_ptr<QObject> ownedObject;
    bool updatingFromTab = false;
    bool doubleClickWindow = false;
    bool shownAsPopup = false;
};

// Makes the ribbon create its sections as TRibbonSections.
void InstallRibbonSectionHooks();
