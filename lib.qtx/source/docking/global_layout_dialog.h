#pragma once

// "Save Layout As...": TGlobalLayoutDialog ("Workspace Layout") takes the
// name of a new window-layout preset in a preset save box, and
// LetUserSaveWindowLayout captures the layout into it once the dialog is
// gone from the screen, saves it and tells the layout menu. Main thread
// only.

#include "lib.qtx/source/dialogs/base/dialog.h"

class QCheckBox;
class QDialogButtonBox;
class QHBoxLayout;
class QVBoxLayout;
class TMenuCommandBarBuilder;
class TSavePresetBox;
class TWindowLayoutConfig;
struct TPresetCommandBinding;

class Ui_GlobalLayoutDialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    TSavePresetBox* m_presetSaveBox = nullptr;
    QCheckBox* m_shortcut = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TGlobalLayoutDialog : public TDialog, public Ui_GlobalLayoutDialog
{
    Q_OBJECT

public:
    // The dialog does not own the preset; the binding names the command
    // that applies a layout preset.
    TGlobalLayoutDialog(QWidget* parent, TWindowLayoutConfig* preset, const TPresetCommandBinding& action);
    ~TGlobalLayoutDialog() override;

    // An acceptance with an invalid name keeps the dialog open.
    void done(int result) override;

private:
    TWindowLayoutConfig* m_preset = nullptr;
};

// The builder is not consulted.
void LetUserSaveWindowLayout(QWidget* parent, TMenuCommandBarBuilder* builder, TPresetCommandBinding& action);
