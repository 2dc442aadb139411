#pragma once

// TMenuItemTreeView: the tree of the customisation dialog; describes the
// current command in the dialog's info label. Main thread only.

#include <QtWidgets/QTreeView>

class TCustomizeCommandDialog;

class TMenuItemTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TMenuItemTreeView(QWidget* parent = nullptr);
    ~TMenuItemTreeView() override;

    void setDialog(TCustomizeCommandDialog* dialog) { m_dialog = dialog; }
    TCustomizeCommandDialog* dialog() const { return m_dialog; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    TCustomizeCommandDialog* m_dialog = nullptr;
};
