// A rich tool tip beside an open pop-up menu: the menu takes every press
// (Qt's pop-up mode), also those on the tool tip's window; a press on the
// tip's link must still open it.

#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"

#include "lib.qtx/source/style/help/help_assistant.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace {

TEST(RichToolTipInPopup, PressOnTheLinkBesideAnOpenMenuOpensIt)
{
    SetToolTipLatency(700);
    QMenu menu;
    QAction* entry = menu.addAction(QStringLiteral("Normalize"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);

    const QPoint beside = menu.mapToGlobal(menu.actionGeometry(entry).topRight()) + QPoint(2, 0);
    ShowRichToolTip(beside, QStringLiteral("Normalize"),
                    QStringLiteral("Raises the level<br><br><a href=\"rtp_popup_page\">Documentation</a>"), QIcon(),
                    &menu, false);
    TRichToolTip* tip = TRichToolTip::current();
    ASSERT_NE(tip, nullptr);
    tip->stopTimers();
    tip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
    QStringList opened;
    QObject::connect(tip, &TRichToolTip::signalLinkActivated,
                     [&opened](const QString& url, const QPointer<QWidget>&, const QString&) { opened.append(url); });

    QPoint onLink;
    const QLabel* label = tip->label();
    for (int y = 0; y < label->height() && onLink.isNull(); y += 2) {
        for (int x = 0; x < label->width() && onLink.isNull(); x += 2) {
            if (tip->linkAt(QPoint(x, y)) == QLatin1String("rtp_popup_page"))
                onLink = label->mapToGlobal(QPoint(x, y));
        }
    }
    ASSERT_FALSE(onLink.isNull());
    ASSERT_FALSE(menu.geometry().contains(onLink)) << "the tip lies beside the menu";
    QCursor::setPos(onLink);
    QTest::mousePress(tip->windowHandle(), Qt::LeftButton, Qt::NoModifier, tip->mapFromGlobal(onLink));
    EXPECT_EQ(opened, QStringList{QStringLiteral("rtp_popup_page")});

    if (TRichToolTip* current = TRichToolTip::current())
        current->hideTipImmediately();
    menu.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
