#pragma once

// TRegexEditBox: a field for a regular expression in the program's own
// pattern syntax (TRegex), with an erase button, the drop-down button of the
// history and a right button whose menu inserts pattern pieces at the
// cursor. Main thread only.

#include "lib.qtx/source/widgets/line_edit.h"

#include <QtCore/QRect>
#include <QtCore/QString>

class QMenu;

class TRegexEditBox : public TLineEdit
{
    Q_OBJECT

public:
    explicit TRegexEditBox(QWidget* parent = nullptr);
    ~TRegexEditBox() override;

    // 1 once the inner widget exists: only then the pattern menu opens.
    int32_t helpMode() const { return m_helpMode; }
    void setHelpMode(int32_t mode);

    // The menu of pattern pieces; each action's data is its code.
    QMenu* createPatternMenu(QWidget* parent) const;
    // Inserts the piece of the code at the cursor; false for an unknown code.
    bool insertPattern(int code);

protected:
    void createInnerWidget() override;

private slots:
    void _ShowPopup(const QRect& rectButtonGlobal);

private:
    int32_t m_helpMode = 0;
};
