#pragma once

// The panes of the master section and the inspector: TSubFrame, a rounded,
// tinted frame around one content widget, opened and closed by a
// TSubFrameHeader, a full-width checkable header button with a caption, an
// optional square button at its right end and a group colour. The host wires
// header and frame; these classes keep the state consistent and draw.
// Main thread only.

#include <QtCore/QRect>
#include <QtWidgets/QFrame>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>

class QAbstractButton;
class QPainter;

class TSubFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TSubFrame(QWidget* parent = nullptr);
    ~TSubFrame() override;

    void setHeader(QAbstractButton* header) { m_header = header; }
    QAbstractButton* header() const { return m_header; }
    void setContent(QWidget* content) { m_content = content; }
    QWidget* content() const { return m_content; }

    // Nothing once hidden for good.
    void setFrameVisible(bool visible);
    // Hides the frame for good, without a signal.
    void hideForGood();
    bool isHiddenForGood() const { return m_hiddenForGood; }
    // Header and content must be set before.
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

signals:
    void signalVisible(bool state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded = true;
    QAbstractButton* m_header = nullptr;
    QWidget* m_content = nullptr;
    bool m_hiddenForGood = false;
    bool m_visible = false;
};

// The header's tool-button option as the style's group extension reads it.
class TStyleOptionSubFrameHeader : public QStyleOptionToolButton
{
public:
    enum { Version = 3 };
    TStyleOptionSubFrameHeader() { version = Version; }
    TStyleOptionSubFrameHeader(const TStyleOptionSubFrameHeader& other) = default;
    TStyleOptionSubFrameHeader& operator=(const TStyleOptionSubFrameHeader& other) = default;

    int groupStyle = 0;
    int groupPosition = 1;
    int groupSplit = 0;
    bool singlePart = false;
    bool buttonAttached = false;
    QRect captionRect;
    QRect buttonRect;
    int captionColor = 1;
    int groupColor = 1;
};

class TSubFrameHeader : public QToolButton
{
    Q_OBJECT

public:
    explicit TSubFrameHeader(QWidget* parent = nullptr);
    ~TSubFrameHeader() override;

    // The host adds the button to the header's area itself.
    void attachButton(QWidget* button);
    QWidget* attachedButton() const { return m_attachedButton; }
    // Index 0 to 4; see GroupColorOfIndex.
    void setColorIndex(int index);
    int colorIndex() const { return m_colorIndex; }

    // The option the header paints with.
    TStyleOptionSubFrameHeader headerOption() const;

    // The style's group colour of a colour index 0 to 4 (1 for others).
    static int GroupColorOfIndex(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_height = 22;
    QWidget* m_attachedButton = nullptr;
    int m_colorIndex = 0;
};

// A one-pixel frame along the rectangle whose corners are softened: the sides
// without their end pixels, then each corner pixel and the one diagonally
// inside it at alpha 65.
void DrawSoftCornerFrame(QPainter& painter, const QRect& rectangle, QColor color);

void SetToolTipAndWhatsThis(QWidget* widget, const QString& toolTip, const QString& whatsThis);
