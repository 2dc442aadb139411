#pragma once

// TRibbonPanel: one titled group of controls inside a ribbon section, laid
// out by one of the ribbon's panel layouts above a title strip that the
// application style draws. When its section is too narrow it folds into a
// TFoldedRibbonPanelButton whose click opens the whole panel as a pop-up.
// It may carry an option button at the bottom-right of its title strip and
// a corner button at the bottom-left. The controls bound to commands are
// added by the functions of ribbon_panel_controls.h. Main thread only.

#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QIcon>

class ARibbonPanelLayout;
class QAbstractButton;
class QStyleOptionGroupBox;
class TRibbon;

class TRibbonPanel : public ARibbonPanel
{
    Q_OBJECT

public:
    // layoutKind: ARibbonPanel::EKind (0 column flow, 1 column flow spread,
    // 2 groups in rows, 3 grid).
    TRibbonPanel(QWidget* parent, const QString& title, int layoutKind);
    ~TRibbonPanel() override;

    // --- ARibbonPanel ---
    int panelKind() const override { return layoutKind; }
    bool isFolded() const override { return collapsed; }
    QString title() const override { return panelTitle; }
    int titleWidth() const override { return titleSize().width(); }
    // The widths derived panels prefer; the column flow reads them.
    QList<int> requiredWidths() const override { return {}; }
    void recordVisibleActions() override { rebuildVisibleActions(); }

    // The text is stored upper-cased.
    void setTitle(const QString& text, int alignment);
    int titleAlignment() const { return panelTitleAlignment; }
    // Given to the folded button.
    void setIcon(const QIcon& icon) { panelIcon = icon; }
    QIcon icon() const { return panelIcon; }

    // The panel owns the action; it must not be null.
    void setOptionAction(QAction* action);
    QAction* optionAction() const { return panelOptionAction; }
    TRibbonPanelOptionButton* optionButton() const { return panelOptionButton; }
    // Deletes the current corner button; null leaves none.
    void setCornerButton(QAbstractButton* button);
    QAbstractButton* cornerButton() const { return panelCornerButton; }
    bool optionButtonVisible() const;
    int optionButtonWidth() const;

    // False also unfolds the panel; then the visibility follows the value.
    void setAllowedVisible(bool allowed);
    bool isAllowedVisible() const { return allowedVisible; }
    // The panel or its folded button is not hidden.
    bool isShown() const;
    bool isNotGroupsInRow() const { return layoutKind != GroupsInRows; }

    void titleOption(QStyleOptionGroupBox* option) const;
    int titleStripHeight() const;
    int minimumPanelWidth() const;
    QSize titleSize() const;

    // --- fitting, driven by the section ---
    // The widths the layout offers for the height, widest first, and the
    // folded button's width as the narrowest when it is narrower.
    void computeCandidateWidths(int height);
    const QList<int>& candidateWidths() const { return widths; }
    void invalidateWidths();
    int widthIndex() const { return chosenIndex; }
    void setWidthIndex(int index) { chosenIndex = index; }
    // The chosen candidate; the size-hint width while there are none.
    int chosenWidth() const;
    int foldedButtonWidth() const { return foldedWidth; }
    void setCollapsed(bool on) { collapsed = on; }
    bool isCollapsed() const { return collapsed; }
    // Collapsed: the folded button takes the rectangle (made on first use,
    // the panel turning into its pop-up); otherwise the panel does.
    void placeAt(const QRect& rect);
    void unfold();
    TFoldedRibbonPanelButton* foldedButton() const { return folded.data(); }

    // The installed ribbon panel layout, or null.
    ARibbonPanelLayout* panelLayout() const;
    void rebuildVisibleActions();
    const QSet<QAction*>& visibleActionSet() const { return visibleActions; }
    void setThemedIcons(bool on) { themedIcons = on; }
    // The theme's dual-colour variant when themed icons are on.
    QIcon themedIcon(const QIcon& icon) const;

    QSize sizeHint() const override;
    void setVisible(bool visible) override;

signals:
    void signalChangedTitle(QString title);

public slots:
    void _ChildComboCurrentIndexChange(int index) override;
    void _PresetMenuAboutToShow();
    void _HidePopupPanel(QAction* action);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isPopupWindow() const;
    // Title text width with four blanks, and the buttons beside it.
    int titleRowWidth(const QString& text) const;
    void measureFoldedButton();
    void recolourIcons();

    TRibbonPanelOptionButton* panelOptionButton = nullptr;
    QPointer<TFoldedRibbonPanelButton> folded;
    QPointer<QAbstractButton> panelCornerButton;
    QList<int> widths;
    int chosenIndex = 0;
    int foldedWidth = 0;
    bool themedIcons = true;
    QAction* panelOptionAction = nullptr;
    QString panelTitle;
    QIcon panelIcon;
    int panelTitleAlignment = Qt::AlignHCenter;
    QSet<QAction*> visibleActions;
    int layoutKind = ColumnFlow;
    mutable QSize cachedTitleSize{-1, -1};
    mutable QString cachedTitleText;
    bool collapsed = false;
    bool allowedVisible = true;
    bool placing = false;
    QMetaObject::Connection popupConnection;
};

// With a grid layout, the next control goes to the row cell.x() and the
// column cell.y() with span.width() rows and span.height() columns;
// nothing for other layouts.
void setGridCell(TRibbonPanel* panel, QPoint cell, QSize span);

// The nearest TRibbon above the widget, or null.
TRibbon* RibbonOf(const QWidget* widget);
