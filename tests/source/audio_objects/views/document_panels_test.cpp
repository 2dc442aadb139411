#include "source/audio_objects/views/audio_object_tool_windows.h"
#include "source/audio_objects/views/document_panel_pages.h"
#include "source/audio_objects/views/history_tool_window.h"
#include "source/audio_objects/views/markers_tool_window.h"

#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/edit_area.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TDppCall = std::pair<TDocument*, TDocument*>;

// A page that records the focus changes passed to it and shows a list of
// three rows.
class TDppRecordingPage final : public QWidget, public ADocumentPanelPage
{
public:
    explicit TDppRecordingPage(QWidget* parent)
        : QWidget(parent)
        , list(new QListView(this))
    {
        for (const char* name : {"Intro", "Verse", "Outro"})
            model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        list->setModel(&model);
    }

    void focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument) override
    {
        calls.emplace_back(oldDocument, newDocument);
    }
    QAbstractItemView* pageList() const override { return list; }

    QStandardItemModel model;
    QListView* list;
    std::vector<TDppCall> calls;
};

class TDppDocument final : public TDocument
{
public:
    using TDocument::TDocument;
};

template <class TPanel>
TDocumentPanelPageFactory& DppFactoryOf();
template <>
TDocumentPanelPageFactory& DppFactoryOf<THistoryToolWindow>()
{
    return HistoryPanelPageFactory();
}
template <>
TDocumentPanelPageFactory& DppFactoryOf<TMarkersToolWindow>()
{
    return MarkersPanelPageFactory();
}

TDppRecordingPage* DppPage(const TDocumentPanelPages& pages, int index)
{
    return dynamic_cast<TDppRecordingPage*>(pages.page(index));
}

// The document kinds the panels meet, one document each, and the page
// factories and hooks put back after each test.
class DocumentPanelsTest : public ::testing::Test
{
protected:
    DocumentPanelsTest()
        : savedHistory(HistoryPanelPageFactory())
        , savedMarkers(MarkersPanelPageFactory())
        , savedToolWindowHooks(ToolWindowHooks())
    {
        for (EDocType kind : {EDocType::Wave, EDocType::AudioMontage, EDocType::Script, EDocType::Video}) {
            const int32_t id = DocTypeId(kind);
            types[id] = std::make_unique<TMetaDocument>("DppType", id, "dpp");
            documents[id] = std::make_unique<TDppDocument>(types[id].get());
        }
        for (TDocumentPanelPageFactory* factory : {&HistoryPanelPageFactory(), &MarkersPanelPageFactory()}) {
            factory->audioFilePage = [](QWidget* parent) { return new TDppRecordingPage(parent); };
            factory->montagePage = [](QWidget* parent) { return new TDppRecordingPage(parent); };
        }
    }

    ~DocumentPanelsTest() override
    {
        HistoryPanelPageFactory() = savedHistory;
        MarkersPanelPageFactory() = savedMarkers;
        ToolWindowHooks() = savedToolWindowHooks;
        ClearContentRegistry();
        delete TEditArea::existingInstance();
        documents.clear();
        types.clear();
    }

    TDocument* document(EDocType kind) { return documents.at(DocTypeId(kind)).get(); }

    TDocumentPanelPageFactory savedHistory;
    TDocumentPanelPageFactory savedMarkers;
    TToolWindowHooks savedToolWindowHooks;
    std::map<int32_t, std::unique_ptr<TMetaDocument>> types;
    std::map<int32_t, std::unique_ptr<TDocument>> documents;
};

template <class TPanel>
class DocumentPanelPagesTest : public DocumentPanelsTest
{
};

using DppPanelTypes = ::testing::Types<THistoryToolWindow, TMarkersToolWindow>;
TYPED_TEST_SUITE(DocumentPanelPagesTest, DppPanelTypes);

} // namespace

TYPED_TEST(DocumentPanelPagesTest, FocusedDocumentKindPicksThePage)
{
    // A null kind stands for no document.
    struct Case
    {
        const char* name;
        EDocType before;
        EDocType focused;
        bool noDocument;
        int page;
    };
    const Case cases[] = {
        {"audio file after montage", EDocType::AudioMontage, EDocType::Wave, false, 0},
        {"montage after audio file", EDocType::Wave, EDocType::AudioMontage, false, 1},
        {"script keeps the montage page", EDocType::AudioMontage, EDocType::Script, false, 1},
        {"script keeps the audio-file page", EDocType::Wave, EDocType::Script, false, 0},
        {"video keeps the montage page", EDocType::AudioMontage, EDocType::Video, false, 1},
        {"no document keeps the montage page", EDocType::AudioMontage, EDocType::Wave, true, 1},
    };
    TEditArea* editArea = TEditArea::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeParam panel;
        TDocument* before = this->document(c.before);
        emit editArea->signalNewFocusedDocument(nullptr, before);
        ASSERT_EQ(panel.pages().currentIndex(), DocumentPanelPageIndex(before));
        emit editArea->signalNewFocusedDocument(before, c.noDocument ? nullptr : this->document(c.focused));
        EXPECT_EQ(panel.pages().currentIndex(), c.page);
    }
}

TYPED_TEST(DocumentPanelPagesTest, BothPagesRebindOncePerFocusChange)
{
    TEditArea* editArea = TEditArea::instance();
    TypeParam panel;
    // A second join, as the tool-window base makes when the main window
    // exists, must not rebind twice.
    ConnectDocumentPanelToFocus(&panel);
    TDocument* wave = this->document(EDocType::Wave);
    TDocument* montage = this->document(EDocType::AudioMontage);
    TDocument* script = this->document(EDocType::Script);

    emit editArea->signalNewFocusedDocument(nullptr, wave);
    emit editArea->signalNewFocusedDocument(wave, montage);
    emit editArea->signalNewFocusedDocument(montage, script);
    emit editArea->signalNewFocusedDocument(script, nullptr);

    const std::vector<TDppCall> expected = {{nullptr, wave}, {wave, montage}, {montage, script}, {script, nullptr}};
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        TDppRecordingPage* page = DppPage(panel.pages(), index);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->calls, expected);
    }
}

TYPED_TEST(DocumentPanelPagesTest, WithoutFactoriesThePagesAreEmptyWidgets)
{
    DppFactoryOf<TypeParam>() = TDocumentPanelPageFactory();
    // A factory that declines leaves an empty page as well.
    DppFactoryOf<TypeParam>().montagePage = [](QWidget*) -> QWidget* { return nullptr; };
    TEditArea* editArea = TEditArea::instance();
    TypeParam panel;
    QStackedWidget* stack = panel.pages().stack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(panel.centralWidget(), stack);
    ASSERT_EQ(stack->count(), 2);
    for (int index : {0, 1}) {
        EXPECT_EQ(stack->widget(index), panel.pages().page(index));
        EXPECT_EQ(panel.pages().pageInterface(index), nullptr);
    }
    emit editArea->signalNewFocusedDocument(nullptr, this->document(EDocType::AudioMontage));
    EXPECT_EQ(stack->currentIndex(), 1);
    panel.setBestFocus();
}

TEST_F(DocumentPanelsTest, DescriptorTakesTheRegisteredContentOrTheKeyAlone)
{
    struct Case
    {
        const char* key;
        const char* title;
        std::function<TToolWindow*()> make;
    };
    const Case cases[] = {
        {"HistoryWindow", "<color1>HISTORY</color1>", [] { return new THistoryToolWindow(); }},
        {"MarkersWindow", "<color1>MARKERS</color1>", [] { return new TMarkersToolWindow(); }},
    };
    const QList<QByteArray> tags = {"AudioMontage", "Wave"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ClearContentRegistry();
        EXPECT_TRUE(FindRegisteredContentKey(c.key).isEmpty());
        {
            std::unique_ptr<TToolWindow> unregistered(c.make());
            EXPECT_EQ(unregistered->contentId(), TContentId(QList<QByteArray>(), c.key));
        }

        const TContent registered(TContentId(tags, c.key), QByteArrayLiteral("custom"));
        RegisterContent(registered);
        EXPECT_EQ(FindRegisteredContentKey(c.key), registered);
        EXPECT_TRUE(FindRegisteredContentKey("NoSuchWindow").isEmpty());
        std::unique_ptr<TToolWindow> window(c.make());
        EXPECT_EQ(window->contentId(), registered.id);
        EXPECT_EQ(window->descriptor().content, registered);
        EXPECT_EQ(window->descriptor().description, QString::fromLatin1(c.title));
        EXPECT_EQ(window->descriptor().flags, 91);
    }
}

TEST_F(DocumentPanelsTest, SizeHintsOfAnUndockedPanel)
{
    struct Case
    {
        const char* name;
        std::function<TToolWindow*()> make;
        QSize minimum;
    };
    const Case cases[] = {
        {"history", [] { return new THistoryToolWindow(); }, QSize(200, 120)},
        {"markers", [] { return new TMarkersToolWindow(); }, QSize(400, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TToolWindow> window(c.make());
        EXPECT_EQ(window->sizeHint(), QSize(600, 200));
        const QSize minimum = window->minimumSizeHint();
        EXPECT_GE(minimum.width(), c.minimum.width());
        EXPECT_GE(minimum.height(), c.minimum.height());
        EXPECT_EQ(minimum, c.minimum.expandedTo(window->QMainWindow::minimumSizeHint()));
    }
}

TEST_F(DocumentPanelsTest, MarkersPanelFocusMakesTheFirstMarkerCurrent)
{
    struct Case
    {
        const char* name;
        EDocType focused;
        int currentBefore; // -1: no current row
        int currentAfter;
    };
    const Case cases[] = {
        {"audio file, no current marker", EDocType::Wave, -1, 0},
        {"audio file, current marker kept", EDocType::Wave, 2, 2},
        {"montage, no current marker", EDocType::AudioMontage, -1, 0},
    };
    TEditArea* editArea = TEditArea::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMarkersToolWindow panel;
        emit editArea->signalNewFocusedDocument(nullptr, this->document(c.focused));
        const int shown = DocumentPanelPageIndex(this->document(c.focused));
        TDppRecordingPage* page = DppPage(panel.pages(), shown);
        TDppRecordingPage* hidden = DppPage(panel.pages(), 1 - shown);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(hidden, nullptr);
        panel.show();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        // Lists that had a current row and lost it: a view picks no row by
        // itself on focus once it has had one.
        for (TDppRecordingPage* each : {page, hidden}) {
            each->list->clearFocus();
            each->list->setCurrentIndex(each->model.index(1, 0));
            each->list->selectionModel()->clearCurrentIndex();
        }
        if (c.currentBefore >= 0)
            page->list->setCurrentIndex(page->model.index(c.currentBefore, 0));

        panel.setBestFocus();

        EXPECT_EQ(page->list->currentIndex().row(), c.currentAfter);
        EXPECT_TRUE(page->list->hasFocus());
        EXPECT_FALSE(hidden->list->currentIndex().isValid());
    }
}

TEST_F(DocumentPanelsTest, HistoryPanelFocusLeavesItsListAlone)
{
    THistoryToolWindow panel;
    emit TEditArea::instance()->signalNewFocusedDocument(nullptr, this->document(EDocType::Wave));
    TDppRecordingPage* page = DppPage(panel.pages(), 0);
    ASSERT_NE(page, nullptr);
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    page->list->clearFocus();
    page->list->selectionModel()->clearCurrentIndex();

    panel.setBestFocus();

    EXPECT_FALSE(page->list->hasFocus());
    EXPECT_FALSE(page->list->currentIndex().isValid());
}

TEST_F(DocumentPanelsTest, InstalledFactoryMakesBothPanelsAndPassesOtherKeysOn)
{
    std::vector<QByteArray> passedOn;
    ToolWindowHooks().createToolWindow = [&passedOn](const QByteArray& key) -> TToolWindow* {
        passedOn.push_back(key);
        return nullptr;
    };
    InstallAudioObjectToolWindows();

    struct Case
    {
        const char* key;
        const char* className;
    };
    const Case cases[] = {
        {"HistoryWindow", "THistoryToolWindow"},
        {"MarkersWindow", "TMarkersToolWindow"},
        {"NotesWindow", "TToolWindow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const TToolWindowRecipe* recipe = FindToolWindowRecipe(c.key);
        ASSERT_NE(recipe, nullptr);
        std::unique_ptr<TToolWindow> window(CreateToolWindow(*recipe));
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->metaObject()->className(), c.className);
        EXPECT_EQ(window->contentId().key, QByteArray(c.key));
    }
    EXPECT_EQ(passedOn, std::vector<QByteArray>({"NotesWindow"}));
}
