#include "lib.qtx/source/application/gui_hooks.h"
#include "source/app/audio_clipboard.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

#include <memory>

namespace {

// A document as the clipboard's fakes keep it, handed out as the document
// layer's type.
struct TClipboardFakeDocument
{
    int64_t length = 0;
    int64_t first = 0;
    int64_t last = -1;
};

const TClipboardFakeDocument* ClipboardFake(const TDocument* document)
{
    return reinterpret_cast<const TClipboardFakeDocument*>(document);
}

const QString kForeign = QStringLiteral(
    "<?xml version=\"1.0\"?><vst-xml><filename>/m/take.wav</filename><start>100</start><end>399</end></vst-xml>");

TDocumentRef Document(int64_t length)
{
    auto* fake = new TClipboardFakeDocument{length, 0, length - 1};
    return TDocumentRef(reinterpret_cast<TDocument*>(fake),
                        [](TDocument* document) { delete reinterpret_cast<TClipboardFakeDocument*>(document); });
}

// Clipboards of the system for one test, with the services the clipboard
// asks; everything put back afterwards.
class AudioClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GuiHooks();
        AppServices() = TAppServices();
        AppServices().documentLength = [](const TDocument* document) {
            return document ? ClipboardFake(document)->length : 0;
        };
        GuiHooks().documentTypeAccepts = [](const QByteArray& type, const QString& path) {
            return type == "Wave" && path.endsWith(QLatin1String(".wav"));
        };
        AudioClipboard().clearAll();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        AudioClipboard().clear();
        AppServices() = TAppServices();
        GuiHooks() = m_saved;
        QGuiApplication::clipboard()->clear();
    }

    static void PutText(const QString& text, const QString& html = {})
    {
        auto* data = new QMimeData;
        data->setText(text);
        if (!html.isEmpty())
            data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    }

private:
    TGuiHooks m_saved;
};

TEST(AudioClipboardFormats, ForeignXmlIsRecognised)
{
    const struct
    {
        QString text;
        bool foreign;
    } cases[] = {
        {kForeign, true},
        {"<?xml?><vst-xml><sourceApp>Korvane</sourceApp></vst-xml>", false},
        {"<vst-xml></vst-xml>", false},
        {"<?xml?><other/>", false},
        {"<?XML?><vst-xml/>", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isForeignAudioXml(c.text), c.foreign) << c.text.toStdString();

    QMimeData plain;
    plain.setText(kForeign);
    EXPECT_TRUE(externalClipboardIsUsable(&plain));
    QMimeData rich;
    rich.setText(kForeign);
    rich.setHtml(QStringLiteral("<p>x</p>"));
    EXPECT_FALSE(externalClipboardIsUsable(&rich)) << "text with HTML is never foreign audio";
    QMimeData rtf;
    rtf.setText(kForeign);
    rtf.setData(QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""), "{\\rtf}");
    EXPECT_FALSE(externalClipboardIsUsable(&rtf));
    EXPECT_FALSE(externalClipboardIsUsable(nullptr));
}

TEST(AudioClipboardFormats, ForeignRegions)
{
    const struct
    {
        QString text;
        QString path;
        int64_t first;
        int64_t last;
    } cases[] = {
        {kForeign, "\\m\\take.wav", 100, 399},
        {QString(kForeign).replace("<end>399", "<end>50"), "", 0, -1},
        {QString(kForeign).replace("<start>100", "<start>x"), "\\m\\take.wav", 0, 399},
        {"<?xml?><vst-xml><filename>/a.wav</filename><start>1</start>", "", 0, -1},
    };
    for (const auto& c : cases) {
        QString path = QStringLiteral("untouched");
        const TAudioRegion region = readForeignRegion(c.text, path);
        EXPECT_EQ(path, c.path) << c.text.toStdString();
        EXPECT_EQ(region.first, c.first) << c.text.toStdString();
        EXPECT_EQ(region.last, c.last) << c.text.toStdString();
    }
    QString path = QStringLiteral("untouched");
    readForeignRegion(QStringLiteral("<?xml?><other/>"), path);
    EXPECT_EQ(path, "untouched") << "not foreign audio: nothing is read";
}

TEST(AudioClipboardFormats, RegionRecordsRoundTrip)
{
    TAudioRegion region;
    region.name = QStringLiteral("Verse");
    region.first = 1000;
    region.last = 1499;
    region.channelMask = 0x3;
    region.isFullRange = true;
    const QByteArray bytes = WriteRegionRecord(region, QStringLiteral("/m/ümlaut.wav"));
    QString path;
    const TAudioRegion read = readRegionRecord(bytes, path);
    EXPECT_EQ(path, QStringLiteral("/m/ümlaut.wav"));
    EXPECT_EQ(read.name, "Verse");
    EXPECT_EQ(read.first, 1000);
    EXPECT_EQ(read.last, 1499) << "SelStart 1000 with SelSize 500";
    EXPECT_EQ(read.channelMask, 0x3u);
    EXPECT_TRUE(read.isFullRange);

    const QByteArray damaged[] = {QByteArray(), QByteArray("garbage bytes"), bytes.left(bytes.size() / 2)};
    for (const QByteArray& input : damaged) {
        QString kept = QStringLiteral("kept");
        const TAudioRegion initial = readRegionRecord(input, kept);
        EXPECT_EQ(kept, "kept") << input.size();
        EXPECT_TRUE(initial.isEmpty()) << input.size();
        EXPECT_EQ(initial.value, 11);
    }
}

TEST(AudioClipboardFormats, RegionsOfClipboardData)
{
    const TGuiHooks saved = GuiHooks();
    GuiHooks().documentTypeAccepts = [](const QByteArray&, const QString& path) { return path.endsWith(".wav"); };
    TAudioRegion region;
    QString path;
    bool fromUrl = true;

    QMimeData own;
    TAudioRegion written;
    written.first = 5;
    written.last = 9;
    WriteClipboardRegion(&own, written, QStringLiteral("/m/a.wav"));
    ASSERT_TRUE(ReadClipboardRegion(&own, region, path, &fromUrl));
    EXPECT_EQ(path, "/m/a.wav");
    EXPECT_EQ(region.last, 9);
    EXPECT_FALSE(fromUrl);

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/b.wav"))});
    ASSERT_TRUE(ReadClipboardRegion(&one, region, path, &fromUrl));
    EXPECT_EQ(path, "\\m\\b.wav");
    EXPECT_TRUE(region.isEmpty()) << "the whole file";
    EXPECT_TRUE(fromUrl);

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/b.wav")), QUrl::fromLocalFile(QStringLiteral("/m/c.wav"))});
    EXPECT_FALSE(ReadClipboardRegion(&two, region, path, nullptr)) << "exactly one URL";
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/notes.txt"))});
    EXPECT_FALSE(ReadClipboardRegion(&other, region, path, nullptr)) << "not an audio file";
    EXPECT_FALSE(ReadClipboardRegion(nullptr, region, path, nullptr));
    GuiHooks() = saved;
}

TEST_F(AudioClipboardTest, ClearingAnnouncesWhatWasHeld)
{
    TAudioClipboard& clipboard = AudioClipboard();
    QSignalSpy updates(&clipboard, &TAudioClipboard::signalUpdatedClipboard);
    clipboard.clearAll();
    EXPECT_EQ(updates.count(), 0) << "nothing held, nothing announced";

    clipboard.setClipboardDocument(Document(10));
    clipboard.setShapeDocument(Document(3), 7);
    int renders = 0;
    clipboard.setExport(QStringLiteral("exported"), [&renders] { ++renders; });
    updates.clear();
    bool montageHeld = true;
    AppServices().clearMontageClipboard = [&montageHeld] { return std::exchange(montageHeld, false); };
    clipboard.clear();
    EXPECT_EQ(updates.count(), 4) << "the export, the audio, the shape and the montage clipboard";
    EXPECT_EQ(renders, 0) << "a cleared export is dropped, not rendered";
    EXPECT_FALSE(clipboard.clipboardDocument());
    EXPECT_TRUE(clipboard.exportText().isEmpty());

    clipboard.setExport(QStringLiteral("again"), [&renders] { ++renders; });
    clipboard.updateExportState();
    clipboard.updateExportState();
    EXPECT_EQ(renders, 1);
}

TEST_F(AudioClipboardTest, AudioOnlyWithALength)
{
    TAudioClipboard& clipboard = AudioClipboard();
    EXPECT_FALSE(clipboard.hasAudio(false));
    clipboard.setClipboardDocument(Document(0));
    EXPECT_FALSE(clipboard.hasAudio(false));
    clipboard.setClipboardDocument(Document(44100));
    EXPECT_TRUE(clipboard.hasAudio(false));

    clipboard.clearAll();
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/m/a.wav"))});
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(clipboard.hasAudio(false)) << "the system clipboard's file is not the program's audio";
    clipboard.refreshExternalState();
    EXPECT_TRUE(clipboard.hasAudio(true));
    PutText(kForeign, QStringLiteral("<b>html</b>"));
    clipboard.refreshExternalState();
    EXPECT_EQ(clipboard.externalState(), 0);
    PutText(kForeign);
    clipboard.refreshExternalState();
    EXPECT_EQ(clipboard.externalState(), 1);
}

TEST_F(AudioClipboardTest, ForeignAudioIsImportedAsACopy)
{
    TAudioClipboard& clipboard = AudioClipboard();
    QString openedPath;
    QString copyTitle;
    int64_t copyFirst = -5;
    int64_t copyLast = -5;
    AppServices().openFileWithoutWindow = [&](const QString& path) {
        openedPath = path;
        return Document(1000);
    };
    AppServices().documentRange = [](const TDocument* document) {
        return QPair<int64_t, int64_t>(ClipboardFake(document)->first, ClipboardFake(document)->last);
    };
    AppServices().copyRegionToNewWave = [&](const TDocument*, const QString& title, int64_t first, int64_t last) {
        copyTitle = title;
        copyFirst = first;
        copyLast = last;
        return Document(last - first + 1);
    };

    PutText(kForeign);
    clipboard.refreshExternalState();
    ASSERT_TRUE(clipboard.importSystemClipboard());
    EXPECT_EQ(openedPath, "\\m\\take.wav");
    EXPECT_EQ(copyTitle, "Clipboard");
    EXPECT_EQ(copyFirst, 100);
    EXPECT_EQ(copyLast, 399);
    EXPECT_EQ(clipboard.sourceFiles(), QStringList{"\\m\\take.wav"});
    EXPECT_EQ(clipboard.rangeChannels(), ~uint64_t(0)) << "all channels";
    EXPECT_TRUE(clipboard.hasAudio(false));
    EXPECT_TRUE(clipboard.importSystemClipboard()) << "held already";

    // A single file gives its whole range.
    clipboard.clearAll();
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/m/whole.wav"))});
    QGuiApplication::clipboard()->setMimeData(data);
    clipboard.refreshExternalState();
    ASSERT_TRUE(clipboard.importSystemClipboard());
    EXPECT_EQ(copyFirst, 0);
    EXPECT_EQ(copyLast, 999);

    // A file that does not open leaves the clipboard empty.
    clipboard.clearAll();
    AppServices().openFileWithoutWindow = [](const QString&) { return TDocumentRef(); };
    clipboard.refreshExternalState();
    EXPECT_FALSE(clipboard.importSystemClipboard());
    EXPECT_FALSE(clipboard.clipboardDocument());
}

TEST(AudioClipboardTimeRanges, ThereIsNeverAStoredRange)
{
    int64_t first = 7;
    int64_t last = 7;
    EXPECT_FALSE(TAudioClipboard::storedTimeRange(first, last, 48000.0));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(TAudioClipboard::scaledValueFrom44100(), 0.0);
}

} // namespace
