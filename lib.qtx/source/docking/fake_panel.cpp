#include "lib.qtx/source/docking/fake_panel.h"

#include "lib.qtx/source/docking/panel_frame_title_bar.h"

#include <QtWidgets/QLayout>

#include <cmath>

namespace {

const QByteArray kFakePanelKey = QByteArrayLiteral("FakePanel");
constexpr int kFakePanelDockFlags = kDockFitsWide | kDockFitsTall | kDockFloatable | 0x010;

} // namespace

TFakePanel::TFakePanel(QWidget* parent, APanel* realPanel, const QPixmap& pixmap)
    : TPixmapWidget(parent, pixmap, 1)
    , APanel(this, kFakePanelDockFlags, TContentId(kFakePanelKey, kFakePanelKey))
    , m_realPanel(realPanel)
{
}

TFakePanel::~TFakePanel() = default;

QString TFakePanel::contentText(int which) const
{
    return m_realPanel ? m_realPanel->contentText(which) : QString();
}

QIcon TFakePanel::contentIcon() const
{
    return m_realPanel ? m_realPanel->contentIcon() : QIcon();
}

int TFakePanel::contentMode() const
{
    return m_realPanel ? m_realPanel->contentMode() : 2;
}

TFakePanelCaptionBar::TFakePanelCaptionBar(APanel* realPanel, const QPixmap& pixmap)
    : TPanelFrame(nullptr, nullptr, true)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    m_titleBar = new TPanelFrameTitleBar(this);
    m_titleBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCaptionBar(m_titleBar);
    m_titleBar->setMinimumWidth(int(std::lround(pixmap.width() / pixmap.devicePixelRatio())));

    m_fakePanel = new TFakePanel(this, realPanel, pixmap);
    setPanel(m_fakePanel);

    setFloating(true);
    resize(10, 10);
    // Only the caption shows, as wide as the picture. The frame is not shown
    // yet: its layout applies the picture's size first, or folding would keep
    // the 10 pixels.
    if (!pixmap.isNull()) {
        layout()->activate();
        _Fold();
    }
}

TFakePanelCaptionBar::~TFakePanelCaptionBar() = default;
