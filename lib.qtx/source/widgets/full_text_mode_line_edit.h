#pragma once

// TFullTextModeLineEdit: the editor inside the sectioned spin boxes. A double
// click switches it to full-text mode, in which the box leaves its keys and
// drags alone and the user edits the whole text; losing the focus ends the
// mode. Main thread only.

#include <QtWidgets/QLineEdit>

class TFullTextModeLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TFullTextModeLineEdit(QWidget* parent = nullptr);
    ~TFullTextModeLineEdit() override;

    bool isFullTextMode() const { return m_fullTextMode; }
    void setFullTextMode(bool on) { m_fullTextMode = on; }
    // The cursor position of the last mouse release.
    int lastReleasePosition() const { return m_lastReleasePosition; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Keeps the cursor position at the release; QLineEdit's own release
    // handling would end the selection the box set.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_fullTextMode = false;
    int m_lastReleasePosition = 0;
};
