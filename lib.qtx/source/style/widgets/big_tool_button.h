#pragma once

// TBigToolButton: a large self-drawn checkable tile with a tinted icon above
// a caption and its own colours per look (montage inspector, start dialog).
// Configure with the setters, then call build() once. Main thread only.

#include <QtCore/QMetaObject>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QToolButton>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QVBoxLayout;

class TBigToolButton : public QToolButton
{
    Q_OBJECT

public:
    // Entries 3·s, 3·s + 1, 3·s + 2: caption-and-icon, fill and border of
    // look s (0 normal, 1 hovered, 2 pressed or checked, 3 checked and
    // hovered); 12 unused; 13 and 14 fill and border when disabled.
    using TColors = std::array<QColor, 15>;
    using TCaptionFontHook = std::function<QFont(const QFont&)>;
    using TIconLabelHook = std::function<void(QLabel*)>;
    // Answers whether to fit the caption and the pixel size below which the
    // caption becomes the tool tip.
    using TLayoutHook = std::function<std::pair<bool, int>(QVBoxLayout*)>;

    static constexpr int kHovered = 0x1;
    static constexpr int kPressed = 0x2;
    static constexpr int kChecked = 0x4;

    explicit TBigToolButton(QWidget* parent = nullptr);
    ~TBigToolButton() override;

    void setColors(const TColors& colors);
    void setIconName(const QString& name);
    void setUncheckedIconName(const QString& name);
    void setButtonSize(const QSize& size);
    void setCaption(const QString& caption);
    void setBorderWidth(double width);
    void setCornerRadius(double radius);
    // Corner mask: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
    void setRoundedCorners(int mask);
    void setAllCornersRound();
    void setCaptionFontHook(TCaptionFontHook hook);
    void setIconLabelHook(TIconLabelHook hook);
    void setLayoutHook(TLayoutHook hook);
    void setIconVisible(bool visible);
    void setCheckedState(bool checked);
    void build();

    // The look index of the state bits.
    static int lookOf(int stateBits);
    int stateBits() const;
    int look() const;
    QColor captionColor() const;
    QIcon stateIcon() const;
    QString stateIconKey() const;
    QLabel* captionLabel() const;
    QLabel* iconLabel() const;
    // The fill and border the tile is drawn with now.
    std::pair<QColor, QColor> tileColors() const;
    // The pixel sizes before and after fitting the caption.
    std::pair<int, int> fitCaption();

signals:
    void hoverChanged(bool entered);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct TPrivate;
    void refreshLook();
    std::unique_ptr<TPrivate> d;
};
