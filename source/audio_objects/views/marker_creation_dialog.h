#pragma once

// The marker creation dialog: a small non-modal tool window of the main
// workspace that stays open while the user plays and places markers, at
// most one at a time (found by its object name). Its type, naming and
// toggle choices persist in "MarkersUi". Main thread.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TAutoHideChildToolWindow;
class TLineEdit;

class Ui_MarkerCreationDialog
{
public:
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* m_nameLayout = nullptr;
    TLineEdit* m_name = nullptr;
    QToolButton* m_autoNaming = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* m_labRegionType = nullptr;
    QComboBox* m_markerType = nullptr;
    QCheckBox* m_toggleStartEnd = nullptr;
    QLabel* m_labComment = nullptr;
    QLineEdit* m_comment = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* pushButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TMarkerCreationDialog : public TDialog, public Ui_MarkerCreationDialog
{
    Q_OBJECT

public:
    explicit TMarkerCreationDialog(QWidget* parent);
    ~TMarkerCreationDialog() override;

    // Stores the three choices, creating a marker first when accepted.
    void done(int result) override;

    // -1: the document's own position for new markers.
    int64_t pendingPosition() const { return m_pendingPosition; }
    // The selected type, -1 when nothing is selected.
    int32_t selectedType() const;

public slots:
    void _OnMarkerType();
    void _Create();
    void _AutoNaming(bool checked);

private:
    void suggestName();

    std::unique_ptr<TAutoHideChildToolWindow> m_autoHide;
    QPointer<QObject> m_owner;
    AVariablesRegistryPtr m_variables;
    // Where playback stood when the dialog opened; used by the next Create.
    int64_t m_pendingPosition = -1;
};

// The owner's visible creation dialog creates a marker; false without one.
bool createMarkerWithOpenDialog(QWidget* owner);
// The owner's creation dialog, made when absent, shown and raised.
TMarkerCreationDialog* showMarkerCreationDialog(QWidget* owner);
// The marker editors' command: the main workspace's open dialog creates a
// marker, else the dialog opens.
void createMarkerViaDialog();
