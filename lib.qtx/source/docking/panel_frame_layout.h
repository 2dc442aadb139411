#pragma once

// The layout of a panel frame: the panel's widget under a caption strip,
// inside a frame border whose width the style gives. A folded frame hides
// its content and keeps the width it had. Main thread only.

#include <QtCore/QRect>
#include <QtWidgets/QLayout>

#include <array>

class TPanelFrameLayout : public QLayout
{
    Q_OBJECT

public:
    // Roles 1 and 2 stay empty: the caption is always a strip at the top.
    enum ERole : int {
        kRoleContent = 0,
        kRoleCloseButton = 1,
        kRoleFloatButton = 2,
        kRoleCaptionBar = 3,
        kRoleCount = 4,
    };

    explicit TPanelFrameLayout(QWidget* frame);
    ~TPanelFrameLayout() override;

    // The widget currently in the role is hidden and taken out; a new one is
    // adopted and shown; null only empties the role.
    void setWidgetForRole(int role, QWidget* widget);
    QWidget* widgetForRole(int role) const;

    // Widgets enter only through setWidgetForRole.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    int captionHeight() const;
    int minimumCaptionWidth() const;
    QSize sizeFromContent(const QSize& content) const;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(const QRect& rect) override;

    int foldedLength = 0; // the width kept while folded, 0 when not folded
    QRect captionArea;    // given to the caption bar by the last setGeometry

private:
    int frameWidth() const;
    int captionMargin() const;
    int roleOfFilledIndex(int index) const;

    std::array<QLayoutItem*, kRoleCount> m_items{};
};
