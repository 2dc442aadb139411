#pragma once

// The sample-rate menu: the one user-editable list of rates that every
// sample-rate combo box offers, followed by "Customize Sample Rates...",
// which opens its editor. The user's menu is stored in the settings group
// "SampleRateMenuEditor"; rates that owners hand in (the rate of a file
// being edited, say) are listed for the rest of the run but stored only
// once the user accepts them in the editor. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QToolButton;
class TArchiveDeserializer;
class TArchiveSerializer;

// Data of the customise entry of a sample-rate combo box.
inline constexpr int kCustomizeSampleRateData = 2147483647;
// Rates outside these bounds (the customise entry among them) never enter the menu.
inline constexpr int kMinMenuSampleRate = 1;
inline constexpr int kMaxMenuSampleRate = 3'072'000;

bool IsMenuSampleRate(int rate);
// Sorted ascending, without duplicates.
QList<int> SampleRateMenu();
// A valid rate not yet listed joins the menu for this run.
void AddRateToSampleRateMenu(int rate);
// The menu taken at first use, with the low telephone rates added.
QList<int> SampleRatesForFileFormats();

// The settings group's values under "SampleRateMenuEditor": the user's
// rates as 32-bit little-endian integers. Reading replaces the whole menu;
// rates out of range and a ragged tail are dropped, and an empty result
// gives the default menu.
void RestoreSampleRateMenu(TArchiveDeserializer& reader);
void StoreSampleRateMenu(TArchiveSerializer& writer);

// Runs the editor modally; chosen gets the rate selected in the menu list
// (0 when none) when accepted, else 0.
bool EditSampleRateMenu(QWidget* parent, int rate, int* chosen);

using TSampleRateChanged = std::function<void(int rate)>;
void FillSampleRateCombo(QComboBox* combo, int rate, TSampleRateChanged callback);
void SelectSampleRateInCombo(QComboBox* combo, int rate, bool blockSignals);
int LastSelectedSampleRate(QComboBox* combo);

class Ui_SampleRateMenuEditor
{
public:
    void setupUi(QDialog* dialog);

    QLabel* m_unusedLabel = nullptr;
    QListWidget* m_unusedList = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_remove = nullptr;
    QToolButton* m_new = nullptr;
    QLabel* m_userLabel = nullptr;
    QListWidget* m_userList = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

class TSampleRateMenuEditor : public TDialog, public Ui_SampleRateMenuEditor
{
    Q_OBJECT

public:
    TSampleRateMenuEditor(QWidget* parent, int rate);
    ~TSampleRateMenuEditor() override;

    const QList<int>& workingMenu() const { return m_workingMenu; }
    const QList<int>& commonList() const { return m_commonList; }
    // The rate selected in the menu list; 0 when none.
    int chosenRate() const;
    // The custom rate step without its input dialog.
    void addCustomRate(int rate);

    void done(int result) override;

private slots:
    void _Add();
    void _Remove();
    void _New();
    void _UnusedSelectionChanged();
    void _UserSelectionChanged();

private:
    void refill(QListWidget* focusList, int focusRate);
    void updateButtons();

    QList<int> m_commonList;
    QList<int> m_workingMenu;
    QSet<int> m_commonSet;
    int m_initialRate = 0;
};
