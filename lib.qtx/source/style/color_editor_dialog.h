#pragma once

// TColorEditorDialog: edits the colour roles of the active scheme while the
// program runs (a custom colour with a colour triangle and value boxes, or a
// reference to a palette colour or another role with a nuance), applies
// them to every window and keeps the scheme's four presets (Default and
// #1 to #3). Built in selection mode it is the modal picker of such a
// reference. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtGui/QColor>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QtColorPicker;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QtColorTriangle;
class TStyleColors;

class TColorEditorDialog : public TDialog
{
    Q_OBJECT

public:
    TColorEditorDialog(QWidget* parent, TStyleColors& colors, bool selectionMode);
    ~TColorEditorDialog() override;

    // The application's scheme switch asks the open editor; true when the
    // editor refreshed the colours itself.
    bool refreshForSchemeChange();
    // Asks whether an unsaved edit is to be kept.
    void confirmPendingEdit();
    void loadPreset(int slot);
    void savePreset(int slot);

    int presetSlot() const { return m_presetSlot; }
    const QByteArray& selectedCategory() const { return m_selectedCategory; }
    const QByteArray& selectedName() const { return m_selectedName; }
    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    QColor currentColor() const { return m_currentColor; }

    bool canApply() const override { return !m_selectionMode; }
    void _Apply() override;

public slots:
    void _LocateSettings();
    void _LoadDef() { loadPreset(-1); }
    void _Load1() { loadPreset(0); }
    void _Load2() { loadPreset(1); }
    void _Load3() { loadPreset(2); }
    void _SaveDef() { savePreset(-1); }
    void _Save1() { savePreset(0); }
    void _Save2() { savePreset(1); }
    void _Save3() { savePreset(2); }
    void _SelectedCategory(int index);
    void _EditColor(QTableWidgetItem* item);
    void _Opacity(int value);
    void _Red(int value);
    void _Green(int value);
    void _Blue(int value);
    void _Hue(int value);
    void _Saturation(int value);
    void _Brightness(int value);
    void _ColorChanged(const QColor& color);
    void _Undo();
    void _Copy();
    void _Paste();
    void _SaveEditedColor();
    void _SelectColor(QTableWidgetItem* item);
    void _SelectColorAndClose(QTableWidgetItem* item);

private:
    friend class TColorEditorDialogTest;

    bool basePaletteView() const;
    void refreshTable() { _SelectedCategory(0); }
    void fillRow(int row);
    void chooseNuance(int index, int row);
    void chooseReference(int index, int row);
    void reportError(const QString& text);

    TStyleColors& m_colors;
    bool m_selectionMode = false;
    QColor m_storedColor;
    QColor m_currentColor;
    QColor m_copiedColor;
    int m_currentRow = -1;
    int m_currentColumn = 1;
    QByteArray m_selectedCategory;
    QByteArray m_selectedName;
    int m_presetSlot = -1;

public:
    // The form, named as the program's other code and scripts find it.
    QComboBox* m_category = nullptr;
    QLabel* m_helpCategory = nullptr;
    QTableWidget* m_colorTable = nullptr;
    QLabel* m_help = nullptr;
    QWidget* m_colorEditor = nullptr;
    QtColorTriangle* m_colorTriangle = nullptr;
    QSpinBox* m_red = nullptr;
    QSpinBox* m_green = nullptr;
    QSpinBox* m_blue = nullptr;
    QSpinBox* m_hue = nullptr;
    QSpinBox* m_saturation = nullptr;
    QSpinBox* m_brightness = nullptr;
    QSpinBox* m_opacity = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_copy = nullptr;
    QtColorPicker* m_paste = nullptr;
    QPushButton* m_saveChange = nullptr;
    QPushButton* m_loadButtons[4] = {}; // #1, #2, #3, Default
    QPushButton* m_saveButtons[4] = {};
    QPushButton* m_load1_2 = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// The main window's colour command: the open editor, raised, or a new one
// on the current colours, shown without blocking.
TColorEditorDialog* EditApplicationColors(QWidget* parent);
TColorEditorDialog* OpenColorEditor();
// The modal reference picker; false when cancelled. A base-palette choice
// answers its category with the palette group and role, any other the
// category and name.
bool PickColorReference(TColorEditorDialog* editor, QByteArray& category, QByteArray& name, int& paletteGroup,
                        int& paletteRole);
int RoleFromRow(const QTableWidget* table, int row);
int GroupFromColumn(int column);
QString ColorRoleKindText(int kind, int paletteGroup, int paletteRole, const QByteArray& referenceCategory,
                          const QByteArray& referenceName);
