#pragma once

// The command strip at the top of the main window: a title row, the tab
// row and the area of the current section. It folds to the title and tab
// rows, and then opens a section as a pop-up under its tab. Subclasses
// create the sections and panels per document type.

#include "lib.qtx/source/actions/ribbon/ribbon_config.h"
#include "lib.qtx/source/actions/ribbon/ribbon_state.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenuBar>

class ARibbonSection;
class QLabel;
class QToolButton;
class TContextHeader;
class TRibbonMainButton;
class TRibbonTabBar;

class TRibbon : public QMenuBar, public IRibbonState
{
    Q_OBJECT

public:
    explicit TRibbon(QWidget* parent);
    ~TRibbon() override;

    // Configures the ribbon for the documents of an edit area; nothing here.
    virtual void rb_configureForDocument(QWidget* editArea);
    virtual void rb_configureSectionGroup(void* context, QObject* object);
    virtual QList<QByteArray> rb_sectionKeys(QObject* object) const = 0;
    virtual int foldedHeight() const;
    virtual void fillLayoutOptionsMenu(QMenu* menu);

    ARibbonSection* addSection(const QByteArray& key, const QIcon& icon, const QString& title,
                               const QByteArray& actionKey, int tabKind);
    // A section made by the caller; it must be an ARibbonSection.
    void insertSection(ARibbonSection* section, const QIcon& icon, const QByteArray& actionKey);
    ARibbonSection* sectionAt(int index) const;
    int indexOfSection(ARibbonSection* section) const;
    int sectionCount() const { return int(sections.size()); }
    bool isCurrentSection(QWidget* widget) const;
    void setCurrentSection(int index, bool force);
    int currentSectionIndex() const { return currentSection; }
    bool activateSection(const QString& name, bool evenWhenFolded, bool force);
    void ensureValidCurrentSection();

    void registerConfigWriter(const QByteArray& key, TRibbonConfigWriters::TWriter writer);
    void saveRibbonConfig(int sectionIndex);
    void setConfigPath(const QString& path) { configPath = path; }

    QAction* ensureMainButton(const QIcon& icon, const QString& text);
    TRibbonMainButton* mainButtonWidget() const { return mainButton; }
    TRibbonTabBar* tabBarWidget() const { return tabBar; }
    void setInfoText(const QString& text);
    QString infoText() const;
    void setLogo(const QPixmap& pixmap);

    QWidget* quickAccessBarWidget() const { return quickAccessBar; }
    void showQuickAccessBar();
    bool isQuickAccessBarShown() const;
    int quickAccessBarPosition() const;
    bool isQuickAccessBarOnTop() const;
    void setQuickAccessBarPosition(int position);
    bool hideUnusedTabs() const;
    void setHideUnusedTabs(bool hide);

    void setFolded(bool fold);
    bool isFolded() const override { return folded; }
    void updateFoldIcon();
    void applyFoldState(ARibbonSection* section);
    void setLayoutBlocked(bool blocked);
    // Tool tip and icon of the maximise button after the state of the area.
    void updateMaximizeButton(QWidget* area);
    QToolButton* maximizeButtonWidget() const { return maximizeButton; }
    QToolButton* layoutOptionsButtonWidget() const { return layoutOptionsButton; }
    bool isLayoutPending() const { return layoutPending; }
    void raisePopupBlock(int step) { popupBlockDepth += step; currentCheckBlockDepth += step; }

    // IRibbonState
    bool isBackstageShown() const override;
    void hideBackstage() override;
    bool hasSectionAt(int index) const override { return sectionAt(index) != nullptr; }

    int sectionsContentHeight() const;
    int titleHeight() const;
    void layout();
    const QList<TContextHeader*>& headers() const { return contextHeaders; }
    QRect sectionAreaRect() const { return sectionArea; }
    QRect tabRowRect() const { return tabBarRect; }
    QRect titleRowRect() const { return titleRect; }
    bool isWideEnough() const { return wideEnough; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

public slots:
    void _SetQuickAccessBarPos(EQuickAccessBarPosition pos);
    void _ToggledQuickAccessBarPos();
    void _ToggledFolding();

signals:
    void signalMinimizeChanged(bool minimized);
    void signalCurrentSectionChanged(int index);
    void signalVisibleKeyTips(bool showed);
    void signalAboutToSwitchOffSection(int iSection);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void _CurrentSectionChanged(int index);

private:
    void bindSection(ARibbonSection* section, int tabIndex, const QByteArray& actionKey);
    void switchSection(int index);
    void ensureCornerWidget(QWidget* parent);
    void positionCornerWidget();
    void fillTitleBarOption(class TRibbonTitleBarStyleOption* option) const;
    void rebuildContextHeaders();
    void deleteContextHeaders();

    int popupBlockDepth = 0;
    int currentCheckBlockDepth = 0;
    int currentSection = -1;
    TRibbonTabBar* tabBar = nullptr;
    QWidget* quickAccessBar = nullptr;
    QLabel* infoLabel = nullptr;
    TRibbonMainButton* mainButton = nullptr;
    QAction* foldAction = nullptr;
    QToolButton* maximizeButton = nullptr;
    QToolButton* layoutOptionsButton = nullptr;
    QWidget* cornerWidget = nullptr;
    QRect sectionArea;
    QRect tabBarRect;
    QRect titleRect;
    QRect headerRange;
    QRect quickAccessRect;
    QList<TContextHeader*> contextHeaders;
    QPixmap logo;
    int logoMargin = 0;
    QRect logoRect;
    QPixmap background;
    QList<ARibbonSection*> sections;
    QList<int> preparedSections;
    TRibbonConfigWriters configWriters;
    QString configPath;
    bool wideEnough = true;
    bool folded = false;
    bool layoutBlocked = true;
    // Set when a layout waited for the ribbon to show; never cleared, so
    // every later show lays out.
    bool layoutPending = false;
    QList<QPointer<QWidget>> watchedCorners;
};

// Builds the context headers of a run of tabs in ribbon coordinates, made
// disjoint inside the header range; an empty list when they cannot all fit.
// A tab qualifies when it is visible, has a context and a context title and
// belongs to a section (qualifies).
QList<TContextHeader*> BuildContextHeaders(const QList<class TRibbonTab*>& tabs,
                                           const std::function<bool(TRibbonTab*)>& qualifies,
                                           const std::function<QRect(TRibbonTab*)>& tabRect, QRect titleRect,
                                           QRect headerRange);
