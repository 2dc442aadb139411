#pragma once

// THyperLinkControl: a label that reads as a link (underlined, link colour,
// pointing-hand cursor) and acts as a button: a left click inside it, or
// Space or Return while it has the focus, emits clicked(). A disabled link
// is drawn plain and emits nothing. Main thread only.

#include <QtWidgets/QLabel>

class THyperLinkControl : public QLabel
{
    Q_OBJECT

public:
    explicit THyperLinkControl(QWidget* parent = nullptr);
    THyperLinkControl(const QString& text, QWidget* parent = nullptr);
    ~THyperLinkControl() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateLook();

    bool m_pressed = false;
};
