#pragma once

// What the ribbon layouts ask of a control with a caption at its left (the
// style's captioned control implements it): whether it shows a caption, the
// caption's width, and the inner control.

class QWidget;

class IRibbonCaptionedControl
{
public:
    virtual ~IRibbonCaptionedControl() = default;

    virtual bool hasCaption() const = 0;
    // The caption part's size-hint width.
    virtual int captionWidth() const = 0;
    virtual void setCaptionWidth(int width) = 0;
    virtual QWidget* innerControl() const = 0;
};
