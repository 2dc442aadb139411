#pragma once

// The default-names dialog: the user edits the default name of each marker
// type in a working copy of the process-wide table, which replaces the
// table only when the dialog is accepted. Main thread.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "source/audio_objects/views/default_marker_names.h"

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class TAudioObject;
class TLineEdit;

class Ui_MarkerNaming
{
public:
    QGridLayout* gridLayout = nullptr;
    QComboBox* m_markerType = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* m_label = nullptr;
    TLineEdit* m_name = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TMarkerNamingDialog : public TDialog, public Ui_MarkerNaming
{
    Q_OBJECT

public:
    TMarkerNamingDialog(QWidget* parent, bool montage, AVariablesRegistryPtr variables);
    ~TMarkerNamingDialog() override;

    // The working copy; shared with the process-wide table until an edit.
    const TDefaultMarkerNamesPtr& names() const { return m_names; }

public slots:
    void _OnMarkerType();
    void _TextChanged(const QString& text);

private:
    int32_t selectedType() const;

    TDefaultMarkerNamesPtr m_names;
};

// Runs the dialog modally for the document; accepted, its names become the
// process-wide table. Whether it was accepted.
bool editDefaultMarkerNames(QWidget* parent, TAudioObject* document);
