#pragma once

// The small menu button of tab areas: an auto-raised tool button with the
// dock-menu icon that opens its menu at once. Main thread only.

#include <QtWidgets/QToolButton>

class TToolMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TToolMenuButton(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();
};
