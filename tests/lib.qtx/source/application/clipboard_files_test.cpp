#include "lib.qtx/source/application/clipboard_files.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <memory>

namespace {

void PutUrlsOnClipboard(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
}

TEST(ClipboardFiles, PathsOnTheClipboard)
{
    const std::unique_ptr<QMimeData> data(MimeDataWithUrl(QStringLiteral("/m/a.wav")));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile("/m/a.wav")});

    CopyPathToClipboard(QStringLiteral("/m/a.wav"), QStringLiteral("application/x-test"), "payload");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "/m/a.wav");
    EXPECT_EQ(copied->data("application/x-test"), "payload");
    EXPECT_EQ(copied->urls().size(), 1);
    EXPECT_TRUE(CopyTextToClipboard(QStringLiteral("t")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "t");
}

TEST(ClipboardFiles, FilesByDocumentType)
{
    const TGuiHooks saved = GuiHooks();
    PutUrlsOnClipboard({"/m/a.wav", "/m/b.mon", "/m/c.wav"});
    EXPECT_EQ(ClipboardFilePaths(false, {}).size(), 1) << "only the first unless several";
    EXPECT_EQ(ClipboardFilePaths(true, {}).size(), 3);
    GuiHooks().documentTypeAccepts = [](const QByteArray& type, const QString& path) {
        return (type == "Wave" && path.endsWith(".wav")) || type == "Any";
    };
    const QStringList accepted = ClipboardFilePaths(true, {"Wave", "Any"});
    EXPECT_EQ(accepted.size(), 5) << "a file two types accept is listed twice";
    EXPECT_TRUE(accepted.first().endsWith("a.wav"));
    GuiHooks() = saved;
    EXPECT_EQ(MimeTypeForPointer(reinterpret_cast<const void*>(quintptr(1234))), "application/Ptr1234");
}

} // namespace
