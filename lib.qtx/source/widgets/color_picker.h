#pragma once

// QtColorPicker: the colour button of the forms. A checkable push button
// whose icon shows the colour and which, when checked, drops down a grid of
// colour cells (the standard colours, Transparent, colours the program set
// and colours chosen before) with a More button that opens the triangle
// colour dialog. A form that only wants the swatch suppresses the popup or
// installs a press handler. Main thread only.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>

#include <functional>

class QGridLayout;
class TColorPickerButton;
class TColorPickerItem;
class TColorPickerPopup;

class QtColorPicker : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(bool colorDialog READ colorDialog WRITE setColorDialog DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit QtColorPicker(QWidget* parent = nullptr);
    ~QtColorPicker() override;

    QColor color() const { return m_color; }
    QColor currentColor() const { return m_color; }

    // Adds a cell (index -1: at the end); the first call also makes it the
    // picker's colour and text, without a signal.
    void addColor(const QColor& color, const QString& text, int index);
    // Once per picker: the standard colours and, when wanted, Transparent.
    void addStandardColors();
    void setWithTransparent(bool with) { m_withTransparent = with; }
    // The colour and icon only: no cell, no signal.
    void setColorQuietly(const QColor& color);

    // Read when the popup is built (in the constructor): a later change adds
    // or removes no More button.
    void setColorDialog(bool enabled) { m_colorDialog = enabled; }
    bool colorDialog() const { return m_colorDialog; }
    void setColorDialogEnabled(bool enabled) { setColorDialog(enabled); }
    bool colorDialogEnabled() const { return m_colorDialog; }

    // When non-empty, the button's text after every setCurrentColor.
    void setFixedText(const QString& text) { m_fixedText = text; }
    QString fixedText() const { return m_fixedText; }
    // A checked button then opens nothing.
    void setPopupSuppressed(bool suppressed) { m_popupSuppressed = suppressed; }
    bool popupSuppressed() const { return m_popupSuppressed; }

    // Replaces the popup for good: pressing the button calls the handler.
    void setPressHandler(std::function<void()> handler);
    TColorPickerPopup* popup() const { return m_popup; }

signals:
    void colorChanged(const QColor& color);

public slots:
    // Ignores an invalid colour and the picker's own; a colour without a
    // cell gets one in front of all the others.
    void setCurrentColor(const QColor& col);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void buttonPressed(bool toggled);
    void popupClosed();

private:
    std::function<void()> m_pressHandler;
    QString m_fixedText;
    TColorPickerPopup* m_popup = nullptr;
    QColor m_color;
    bool m_colorDialog = true;
    bool m_iconStale = true;
    bool m_firstColorAdded = false;
    bool m_standardColorsAdded = false;
    bool m_popupSuppressed = false;
    bool m_withTransparent = true;
};

// The popup grid of a picker, 16 cells to a row.
class TColorPickerPopup : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kColumns = 16;

    // The width is ignored: the grid always has 16 columns.
    TColorPickerPopup(int width, bool withMoreButton, QtColorPicker* parent);
    ~TColorPickerPopup() override;

    // Selects the existing cell of that colour instead of adding a second.
    void addColorItem(const QColor& color, const QString& text, int index);
    TColorPickerItem* itemForColor(const QColor& color) const;
    const QList<TColorPickerItem*>& items() const { return m_items; }
    TColorPickerButton* moreButton() const { return m_moreButton; }
    // The widget in that grid cell; null when the cell is empty.
    QWidget* cellWidget(int row, int column) const;
    int rowCount() const { return int(m_cells.size()); }

    void deselectAll();
    QColor lastSelectedColor() const { return m_lastSelected; }
    void setLastSelectedColor(const QColor& color);
    void rebuildGrid();

signals:
    void selected(const QColor& color);
    void hid();

public slots:
    void getColorFromDialog();

protected slots:
    void updateSelected();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void choose(TColorPickerItem* item);

    QtColorPicker* m_picker = nullptr;
    QMap<int, QMap<int, QWidget*>> m_cells;
    QList<TColorPickerItem*> m_items;
    QGridLayout* m_grid = nullptr;
    TColorPickerButton* m_moreButton = nullptr;
    int m_columns = kColumns;
    QColor m_lastSelected;
};

// One colour cell; its text is also its tool tip.
class TColorPickerItem : public QFrame
{
    Q_OBJECT

public:
    explicit TColorPickerItem(const QColor& color = Qt::white, const QString& text = QString(),
                              QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QString text() const { return m_text; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

signals:
    void clicked();
    void selected();

public slots:
    void setColor(const QColor& color, const QString& text = QString());

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QString m_text;
    bool m_selected = false;
};

// The More button (three dots) at the end of the grid.
class TColorPickerButton : public QFrame
{
    Q_OBJECT

public:
    explicit TColorPickerButton(QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
