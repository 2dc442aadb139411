#pragma once

// TDialog: the base of every dialog of the program, a QDialog that carries
// the behaviour of TDialogBase. Arrow keys, space, escape and tab never go
// to application shortcuts while a dialog has them; Ctrl+Return applies in
// a modeless dialog; Return moves on through the controls of a dialog that
// is neither modal nor applying by default, and never closes a dialog while
// an editable cell of a view is current. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog_base.h"

#include <QtWidgets/QDialog>

class TDialog : public QDialog, public TDialogBase
{
    Q_OBJECT

public:
    // The flags are adjusted: stay-on-top follows the application, and an
    // acceptance test keeps dialogs from staying on top and taking the focus.
    explicit TDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TDialog() override;

    // Logs the run and ends every wait cursor first.
    int exec() override;
    // Commits on accept, then the hooks, then QDialog's end.
    void done(int result) override;

    void baseDone(int result) override { QDialog::done(result); }
    void baseShowEvent(QShowEvent* event) override { QDialog::showEvent(event); }
    void baseHideEvent(QHideEvent* event) override { QDialog::hideEvent(event); }
    void baseCloseEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
    void basePaintEvent(QPaintEvent* event) override { QDialog::paintEvent(event); }
    void baseTimerEvent(QTimerEvent* event) override { QDialog::timerEvent(event); }
    void baseChangeEvent(QEvent* event) override { QDialog::changeEvent(event); }

public slots:
    void _Help() override { TDialogBase::_Help(); }
    void _CheckCanApply() { TDialogBase::_CheckCanApply(); }
    void _CheckCanOk() { TDialogBase::_CheckCanOk(); }
    void _ActivateWindow();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A dialog shows no context menu of its own.
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The flags a TDialog is built with, from the flags a derived dialog passes.
Qt::WindowFlags AdjustedDialogFlags(Qt::WindowFlags flags);
