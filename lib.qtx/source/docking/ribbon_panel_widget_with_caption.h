#pragma once

// TWidgetWithCaption: an inner control with an icon and a caption beside it,
// as ribbon panels show their combo boxes and spin boxes. The panel layouts
// align the captions of one column through IRibbonCaptionedControl.

#include "lib.qtx/source/actions/ribbon/captioned_control.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;

class TWidgetWithCaption : public QWidget, public IRibbonCaptionedControl
{
    Q_OBJECT

public:
    TWidgetWithCaption(QWidget* parent, QWidget* inner);

    // placement: where the caption stands (4 beside the control, 7 beside it
    // with the icon alone when narrow); kept for the style.
    void setCaption(const QIcon& icon, const QString& text, int placement);
    QString captionText() const;
    int captionPlacement() const { return placement; }
    void setFlag(bool on) { flag = on; }
    bool isFlagged() const { return flag; }
    // Gives the inner control up without deleting it: no parent, not ours.
    QWidget* releaseInner();

    // --- IRibbonCaptionedControl ---
    bool hasCaption() const override;
    int captionWidth() const override;
    void setCaptionWidth(int width) override;
    QWidget* innerControl() const override { return inner.data(); }

private:
    QLabel* iconLabel = nullptr;
    QLabel* textLabel = nullptr;
    QWidget* captionBox = nullptr;
    QPointer<QWidget> inner;
    int placement = 4;
    bool flag = false;
};
