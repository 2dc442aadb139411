#pragma once

// TFolderPreferences: one list of every folder the program remembers (the
// temporary folders, the cache folder, the titled entries of the folder path
// registry and the open and save folders of the document types), each with
// the options that decide how it changes. It edits a working copy and writes
// it back on OK only; shown modally or embedded as a page of the backstage
// options. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/base/dialog_adapter.h"
#include "lib.qtx/source/dialogs/folder_path_registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QStackedWidget;
class QWidget;
class TFolderPathEditBox;
class TNumericSpinBox;

class Ui_FolderPreferencesDialog
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QGridLayout* gridLayout = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_labelCurrentPath = nullptr;
    TFolderPathEditBox* m_currentPath = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    QWidget* m_mainPage = nullptr;
    QCheckBox* m_keepLastUsed = nullptr;
    QCheckBox* m_changeWithOther = nullptr;
    QCheckBox* m_useForFileBrowser = nullptr;
    QCheckBox* m_mustResetOnOpenApp = nullptr;
    TFolderPathEditBox* m_pathToReset = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QWidget* m_cachePage = nullptr;
    QCheckBox* m_useCache = nullptr;
    QLabel* m_labCacheDelay = nullptr;
    TNumericSpinBox* m_cacheDelay = nullptr;
};

class TFolderPreferences : public TDialog, public Ui_FolderPreferencesDialog
{
    Q_OBJECT

public:
    static constexpr char kTempFolderKey[] = "TempFolder";
    static constexpr char kCacheFolderKey[] = "CacheFolder";

    TFolderPreferences(QWidget* parent, bool embedded);
    ~TFolderPreferences() override;

    const QList<TFolderPathEntry>& entries() const { return m_entries; }
    int currentRow() const { return m_currentRow; }

    // Writes the widgets into the current row's entry.
    void storeCurrentRow();
    // Writes the working copy back where each entry came from.
    void applyEntries();

private slots:
    void _NewSelectedItem(int iRow);
    void _UseCacheFolder();

private:
    void buildEntries();
    void fillList();
    void updatePreset() override;
    void onAccepted() override;

    bool m_embedded = false;
    QByteArray m_preselectedKey;
    QList<TFolderPathEntry> m_entries;
    int m_currentRow = -1;
};

// An adapter that owns a new embedded dialog, for the backstage options.
TDialogAdapter* CreateFolderPreferencesPage(QWidget* parent);
// Runs the dialog modally and destroys it.
void ShowFolderPreferencesDialog(QWidget* parent);
