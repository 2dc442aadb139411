#include "base/rtk/draw_recording.h"
#include "base/rtk/graphics_sources.h"
#include "base/unknown_impl.h"

#include "tests/base/rtk/test_recorder.h"
#include "tests/base/rtk/warning_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::RTK::Recording;
using namespace RecorderFixture;

namespace {

class DrawRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        liveBefore = Bag::live;
        handle = RecordingHandle::newDocument();
        ASSERT_NE(handle.document(), nullptr);
        document = bag(handle.document());
    }
    void TearDown() override
    {
        handle = RecordingHandle();
        EXPECT_EQ(Bag::live, liveBefore) << "every recorded object is released with its document";
    }

    const std::vector<Bag*>& commands() const { return list(document, "commands"); }
    Bag* lastCommand() const { return commands().empty() ? nullptr : commands().back(); }

    TestRecorder recorder;
    RecordingHandle handle;
    Bag* document = nullptr;
    int liveBefore = 0;
};

// Graphics objects that hand out fixed items.
class Lines final : public FUnknownImpl::Implements<IFastLinesSource>
{
public:
    tresult forEachLine(ILineSink* sink) override
    {
        sink->addLine({1, 2}, {3, 4});
        sink->addLine({5, 6}, {7, 8});
        return S_OK;
    }
};

class Rects final : public FUnknownImpl::Implements<IFastRectsSource>
{
public:
    tresult forEachRect(IRectSink* sink) override
    {
        sink->addRect({1, 2, 3, 4});
        return S_OK;
    }
};

class Stops final : public FUnknownImpl::Implements<IGradientStopSource>
{
public:
    tresult enumerate(IColorStopSink* sink) override
    {
        sink->addStop(0xFF000000, 0.0);
        sink->addStop(0x80FF0000, 0.5);
        return S_OK;
    }
};

class TwoFigures final : public FUnknownImpl::Implements<IPathReplay>
{
public:
    tresult iterate(IPathSink* sink) override
    {
        sink->beginFigure({0, 0}, 1);
        sink->lineTo({10, 0});
        sink->bezierTo({11, 1}, {12, 2}, {13, 3});
        sink->endFigure(1);
        sink->arcTo({0, 0, 5, 5}, 0, 90);
        sink->appendPath(nullptr, nullptr);
        sink->beginFigure({20, 20}, 0);
        sink->quadTo({21, 21}, {22, 22});
        sink->endFigure(0);
        return S_OK;
    }
};

// A path whose first segment comes before any figure.
class SegmentFirst final : public FUnknownImpl::Implements<IPathReplay>
{
public:
    tresult iterate(IPathSink* sink) override
    {
        sink->lineTo({1, 1});
        sink->endFigure(1);
        return S_OK;
    }
};

// Answers none of the enumeration interfaces.
class Mute final : public FUnknownImpl::Implements<IFontDescription>
{
public:
    const char16* name() override { return u"Mute"; }
};

class Font final : public FUnknownImpl::Implements<IFontObject>
{
public:
    IFontDescription* description() override { return &m_description; }
    double height() override { return 13.5; }
    int32 style() override { return 0x11; }

private:
    class Description final : public FUnknownImpl::Implements<IFontDescription>
    {
    public:
        const char16* name() override { return u"Sans \u00e9"; }
    } m_description;
};

class CollectingStream final : public FUnknownImpl::Implements<IBStream>
{
public:
    tresult read(void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead)
            *numBytesRead = 0;
        return S_FALSE;
    }
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        bytes.append(static_cast<const char*>(buffer), size_t(numBytes));
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return S_OK;
    }
    tresult seek(int64, int32, int64*) override { return S_FALSE; }
    tresult tell(int64* position) override
    {
        *position = int64(bytes.size());
        return S_OK;
    }
    std::string bytes;
};

} // namespace

TEST_F(DrawRecordingTest, EveryCommandFillsItsFields)
{
    const Matrix matrix {2, 0.5, -0.5, 3, 10, 20};
    struct Case
    {
        const char* className;
        std::function<bool(Core::IReference*)> record;
        std::function<void(const Bag&)> check;
    };
    const Case cases[] = {
        {"DrawLine", [](auto d) { return addDrawLine(d, {1, 2}, {3, 4}); },
         [](const Bag& c) {
             EXPECT_EQ(c.p0, (KindPoint {1, 2}));
             EXPECT_EQ(c.p1, (KindPoint {3, 4}));
         }},
        {"DrawRect", [](auto d) { return addDrawRect(d, {1, 2, 3, 4}, 2); },
         [](const Bag& c) {
             EXPECT_EQ(c.r0, (Rectangle {1, 2, 3, 4}));
             EXPECT_EQ(c.i0, 2);
         }},
        {"DrawEllipse", [](auto d) { return addDrawEllipse(d, {5, 6, 7, 8}, 1); },
         [](const Bag& c) {
             EXPECT_EQ(c.r0, (Rectangle {5, 6, 7, 8}));
             EXPECT_EQ(c.i0, 1);
         }},
        {"DrawBitmap", [](auto d) { return addDrawBitmap(d, 4, {1, 1, 2, 2}, {9, 8}, 0.5); },
         [](const Bag& c) {
             EXPECT_EQ(c.u0, 4u);
             EXPECT_EQ(c.r0, (Rectangle {1, 1, 2, 2}));
             EXPECT_EQ(c.p0, (KindPoint {9, 8}));
             EXPECT_EQ(c.d0, 0.5);
         }},
        {"DrawBitmapStreched", [](auto d) { return addDrawBitmapStreched(d, 5, {0, 0, 8, 8}, 0.25); },
         [](const Bag& c) {
             EXPECT_EQ(c.u0, 5u);
             EXPECT_EQ(c.r0, (Rectangle {0, 0, 8, 8}));
             EXPECT_EQ(c.d0, 0.25);
         }},
        {"DrawBitmapExt2", [](auto d) { return addDrawBitmapExt2(d, 6, 2.0, {1, 2, 3, 4}, {5, 6}, 0.75); },
         [](const Bag& c) {
             EXPECT_EQ(c.u0, 6u);
             EXPECT_EQ(c.d1, 2.0);
             EXPECT_EQ(c.r0, (Rectangle {1, 2, 3, 4}));
             EXPECT_EQ(c.p0, (KindPoint {5, 6}));
             EXPECT_EQ(c.d0, 0.75);
         }},
        {"FillRectWithBitmap", [](auto d) { return addFillRectWithBitmap(d, {1, 1, 9, 9}, 7, 1.0); },
         [](const Bag& c) {
             EXPECT_EQ(c.r0, (Rectangle {1, 1, 9, 9}));
             EXPECT_EQ(c.u0, 7u);
             EXPECT_EQ(c.d0, 1.0);
         }},
        {"ClearRect", [](auto d) { return addClearRect(d, {0, 0, 4, 4}); },
         [](const Bag& c) { EXPECT_EQ(c.r0, (Rectangle {0, 0, 4, 4})); }},
        {"SetDrawAntialiased", [](auto d) { return addSetDrawAntialiased(d, true); },
         [](const Bag& c) { EXPECT_TRUE(c.b0); }},
        {"SetPenColor", [](auto d) { return addSetPenColor(d, 0xFF112233); },
         [](const Bag& c) { EXPECT_EQ(c.c, 0xFF112233u); }},
        {"SetPenWidth", [](auto d) { return addSetPenWidth(d, 2.5); }, [](const Bag& c) { EXPECT_EQ(c.d0, 2.5); }},
        {"SetLineStyle", [](auto d) { return addSetLineStyle(d, 3); }, [](const Bag& c) { EXPECT_EQ(c.u0, 3u); }},
        {"SetBrushColor", [](auto d) { return addSetBrushColor(d, 0x80FFFFFF); },
         [](const Bag& c) { EXPECT_EQ(c.c, 0x80FFFFFFu); }},
        {"ConcatTransformMatrix", [&](auto d) { return addConcatTransformMatrix(d, matrix); },
         [&](const Bag& c) { EXPECT_EQ(c.m, matrix); }},
        {"SetClip", [](auto d) { return addSetClip(d, {2, 2, 6, 6}); },
         [](const Bag& c) { EXPECT_EQ(c.r0, (Rectangle {2, 2, 6, 6})); }},
        {"SetClippingMask", [](auto d) { return addSetClippingMask(d, 1, {0, 0, 3, 3}, 2, true); },
         [](const Bag& c) {
             EXPECT_EQ(c.u0, 1u);
             EXPECT_EQ(c.r0, (Rectangle {0, 0, 3, 3}));
             EXPECT_EQ(c.u1, 2u);
             EXPECT_TRUE(c.b0);
         }},
        {"DrawFastLines", [](auto d) { return addDrawFastLines(d, 9); }, [](const Bag& c) { EXPECT_EQ(c.u0, 9u); }},
        {"DrawFastRects", [](auto d) { return addDrawFastRects(d, 8, 3); },
         [](const Bag& c) {
             EXPECT_EQ(c.u0, 8u);
             EXPECT_EQ(c.i0, 3);
         }},
        {"DrawLinearGradient", [&](auto d) { return addDrawLinearGradient(d, 1, 2, {0, 0}, {10, 0}, 0.5, &matrix, 2); },
         [&](const Bag& c) {
             EXPECT_EQ(c.u0, 1u);
             EXPECT_EQ(c.u1, 2u);
             EXPECT_EQ(c.p0, (KindPoint {0, 0}));
             EXPECT_EQ(c.p1, (KindPoint {10, 0}));
             EXPECT_EQ(c.d0, 0.5);
             EXPECT_EQ(c.i0, 2);
             EXPECT_TRUE(c.b0);
             EXPECT_EQ(c.m, matrix);
         }},
        {"DrawRadialGradient",
         [](auto d) { return addDrawRadialGradient(d, 3, 4, {5, 5}, 7.5, {4, 4}, 0.25, nullptr, 1); },
         [](const Bag& c) {
             EXPECT_EQ(c.u0, 3u);
             EXPECT_EQ(c.u1, 4u);
             EXPECT_EQ(c.p0, (KindPoint {5, 5}));
             EXPECT_EQ(c.d1, 7.5);
             EXPECT_EQ(c.p1, (KindPoint {4, 4}));
             EXPECT_EQ(c.d0, 0.25);
             EXPECT_EQ(c.i0, 1);
             EXPECT_FALSE(c.b0);
             EXPECT_EQ(c.m, Matrix {});
         }},
        {"SaveGlobalState", [](auto d) { return addSaveGlobalState(d); }, [](const Bag&) {}},
        {"RestoreGlobalState", [](auto d) { return addRestoreGlobalState(d); }, [](const Bag&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const size_t before = commands().size();
        EXPECT_TRUE(c.record(handle.document()));
        ASSERT_EQ(commands().size(), before + 1);
        const Bag* command = lastCommand();
        EXPECT_EQ(command->className, c.className);
        EXPECT_EQ(command->count(), 1) << "the list holds the only reference";
        c.check(*command);
    }
}

TEST_F(DrawRecordingTest, DrawPathCopiesMatrixOnlyWhenGiven)
{
    const Matrix matrix {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    ASSERT_TRUE(addDrawPath(handle.document(), 4, 2, nullptr));
    ASSERT_TRUE(addDrawPath(handle.document(), 5, 1, &matrix));
    ASSERT_EQ(commands().size(), 2u);
    const Bag& plain = *commands()[0];
    EXPECT_EQ(plain.u0, 4u);
    EXPECT_EQ(plain.i0, 2);
    EXPECT_FALSE(plain.b0);
    EXPECT_EQ(plain.m, Matrix {});
    const Bag& transformed = *commands()[1];
    EXPECT_TRUE(transformed.b0);
    EXPECT_EQ(transformed.m, matrix);
}

TEST_F(DrawRecordingTest, DrawStringStoresUtf8)
{
    struct Case
    {
        const char16* text;
        std::string utf8;
    };
    const Case cases[] = {
        {u"plain", "plain"},
        {u"\u00c4\u20ac", "\xC3\x84\xE2\x82\xAC"},
        {u"a\U0001F3B5b", "a\xF0\x9F\x8E\xB5" "b"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(addDrawString(handle.document(), c.text, {1, 2, 3, 4}, 2, 0xFF00FF00, 5));
        const Bag& command = *lastCommand();
        EXPECT_EQ(command.s, c.utf8);
        EXPECT_EQ(command.r0, (Rectangle {1, 2, 3, 4}));
        EXPECT_EQ(command.u0, 2u);
        EXPECT_EQ(command.c, 0xFF00FF00u);
        EXPECT_EQ(command.a, 5u);
    }
}

TEST_F(DrawRecordingTest, CommandsKeepCallOrder)
{
    addSaveGlobalState(handle.document());
    addDrawLine(handle.document(), {0, 0}, {1, 1});
    addSetPenWidth(handle.document(), 1);
    addDrawLine(handle.document(), {1, 1}, {2, 2});
    addRestoreGlobalState(handle.document());
    std::vector<std::string> names;
    for (const Bag* command : commands())
        names.push_back(command->className);
    EXPECT_EQ(names, (std::vector<std::string> {"SaveGlobalState", "DrawLine", "SetPenWidth", "DrawLine",
                                                "RestoreGlobalState"}));
}

TEST_F(DrawRecordingTest, FillMeshCopiesItsItems)
{
    const float items[] = {1.5f, -2.0f, 3.25f};
    ASSERT_TRUE(addFillMesh(handle.document(), items, 3));
    EXPECT_EQ(lastCommand()->floats, (FloatList {1.5f, -2.0f, 3.25f}));
    ASSERT_TRUE(addFillMesh(handle.document(), items, 0));
    EXPECT_EQ(lastCommand()->className, "FillMesh");
    EXPECT_TRUE(lastCommand()->floats.empty());
    ASSERT_TRUE(addFillMesh(handle.document(), nullptr, 4));
    EXPECT_TRUE(lastCommand()->floats.empty());
}

TEST_F(DrawRecordingTest, PathFiguresHoldTheirSegments)
{
    TwoFigures path;
    ASSERT_TRUE(addGraphicsPathResource(handle.document(), 6, &path));
    const auto& paths = list(document, "graphicsPaths");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->className, "GraphicsPath");
    EXPECT_EQ(paths[0]->u2, 6u);
    const auto& figures = list(paths[0], "figures");
    ASSERT_EQ(figures.size(), 2u);

    const Bag& first = *figures[0];
    EXPECT_EQ(first.p0, (KindPoint {0, 0}));
    EXPECT_TRUE(first.b0);
    EXPECT_TRUE(first.b1);
    const auto& firstLines = list(&first, "lines");
    ASSERT_EQ(firstLines.size(), 2u);
    EXPECT_EQ(firstLines[0]->n, 1u);
    EXPECT_EQ(firstLines[0]->p0, (KindPoint {10, 0}));
    EXPECT_EQ(firstLines[1]->n, 3u);
    EXPECT_EQ(firstLines[1]->p1, (KindPoint {11, 1}));
    EXPECT_EQ(firstLines[1]->p2, (KindPoint {12, 2}));
    EXPECT_EQ(firstLines[1]->p0, (KindPoint {13, 3}));

    const Bag& second = *figures[1];
    EXPECT_FALSE(second.b0);
    EXPECT_FALSE(second.b1);
    const auto& secondLines = list(&second, "lines");
    ASSERT_EQ(secondLines.size(), 1u);
    EXPECT_EQ(secondLines[0]->n, 2u);
    EXPECT_EQ(secondLines[0]->p1, (KindPoint {21, 21}));
    EXPECT_EQ(secondLines[0]->p0, (KindPoint {22, 22}));
    EXPECT_EQ(paths[0]->count(), 1) << "the sink gave back its reference";
}

TEST_F(DrawRecordingTest, SegmentsBeforeAnyFigureAreDropped)
{
    SegmentFirst path;
    ASSERT_TRUE(addGraphicsPathResource(handle.document(), 0, &path));
    EXPECT_TRUE(list(list(document, "graphicsPaths")[0], "figures").empty());
}

TEST_F(DrawRecordingTest, SinkResourcesCollectTheirItems)
{
    Lines lines;
    Rects rects;
    Stops stops;
    ASSERT_TRUE(addFastLinesResource(handle.document(), 1, &lines));
    ASSERT_TRUE(addFastRectsResource(handle.document(), 2, &rects));
    ASSERT_TRUE(addGradientResource(handle.document(), 3, &stops));

    const Bag& fastLines = *list(document, "fastLines").at(0);
    EXPECT_EQ(fastLines.u2, 1u);
    const auto& segments = list(&fastLines, "lines");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1]->className, "FastLine");
    EXPECT_EQ(segments[1]->p0, (KindPoint {5, 6}));
    EXPECT_EQ(segments[1]->p1, (KindPoint {7, 8}));

    const Bag& fastRects = *list(document, "fastRects").at(0);
    EXPECT_EQ(fastRects.u2, 2u);
    ASSERT_EQ(list(&fastRects, "rects").size(), 1u);
    EXPECT_EQ(list(&fastRects, "rects")[0]->r0, (Rectangle {1, 2, 3, 4}));

    const Bag& gradient = *list(document, "gradients").at(0);
    EXPECT_EQ(gradient.u2, 3u);
    const auto& colorStops = list(&gradient, "colorStops");
    ASSERT_EQ(colorStops.size(), 2u);
    EXPECT_EQ(colorStops[1]->c, 0x80FF0000u);
    EXPECT_EQ(colorStops[1]->d0, 0.5);
    EXPECT_EQ(lines.addRef(), 2u) << "the source's reference is given back";
    lines.release();
}

TEST_F(DrawRecordingTest, SourceWithoutEnumerationRecordsNothing)
{
    Mute mute;
    EXPECT_FALSE(addFastLinesResource(handle.document(), 0, &mute));
    EXPECT_FALSE(addFastRectsResource(handle.document(), 0, &mute));
    EXPECT_FALSE(addGradientResource(handle.document(), 0, &mute));
    EXPECT_FALSE(addGraphicsPathResource(handle.document(), 0, &mute));
    EXPECT_FALSE(addFastLinesResource(handle.document(), 0, nullptr));
    for (const char* name : {"fastLines", "fastRects", "gradients", "graphicsPaths"})
        EXPECT_TRUE(list(document, name).empty()) << name;
}

TEST_F(DrawRecordingTest, PlainResourcesTakeTheirValues)
{
    Font font;
    LineStyle style;
    style.cap = 1;
    style.join = 2;
    style.miterLimit = 4;
    style.dashCount = 2;
    style.dashLengths[0] = 3;
    style.dashLengths[1] = 1;
    ASSERT_TRUE(addBitmapResource(handle.document(), 0, "iVBORw0KGgo="));
    ASSERT_TRUE(addLineStyleResource(handle.document(), 1, style));
    ASSERT_TRUE(addFontResource(handle.document(), 2, &font));
    EXPECT_FALSE(addFontResource(handle.document(), 3, nullptr));

    const Bag& bitmap = *list(document, "bitmaps").at(0);
    EXPECT_EQ(bitmap.className, "Bitmap");
    EXPECT_EQ(bitmap.s, "iVBORw0KGgo=");
    const Bag& lineStyle = *list(document, "lineStyles").at(0);
    EXPECT_EQ(lineStyle.u2, 1u);
    EXPECT_EQ(std::memcmp(&lineStyle.style, &style, sizeof style), 0);
    const auto& fonts = list(document, "fonts");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->u2, 2u);
    EXPECT_EQ(fonts[0]->s, "Sans \xC3\xA9");
    EXPECT_EQ(fonts[0]->d0, 13.5);
    EXPECT_EQ(fonts[0]->i0, 0x11);
}

TEST_F(DrawRecordingTest, ClassMissingFromTheDomainIsReportedAndNothingAppended)
{
    // A domain that knows only the document.
    class DocumentOnly final : public IRecorder, public RTK::Domain
    {
    public:
        explicit DocumentOnly(TestRecorder& full) : m_full(full)
        {
            m_registry.addEntity(full.registry().makeEntity(full.registry().findEntity("DrawRecordingZEZ")->type()));
        }
        RTK::Domain& recordingDomain() override { return *this; }
        Core::IReference* newRecordingDocument() override { return nullptr; }
        bool writeRecordingDocument(Core::IReference*, IBStream*) override { return false; }
        Core::IReference* createEntityObject(RTK::Entity& entity) override { return m_full.createEntityObject(entity); }
        RTK::EntityRegistry& registry() override { return m_registry; }

    private:
        TestRecorder& m_full;
        RTK::EntityRegistry m_registry;
    } narrow(recorder);

    setRecorder(&narrow);
    WarningCapture warnings;
    EXPECT_FALSE(addDrawLine(handle.document(), {0, 0}, {1, 1}));
    setRecorder(&recorder);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_EQ(warnings.messages()[0], "Entity DrawLine is not registered in your domain! -> Register at domain creation.");
}

TEST_F(DrawRecordingTest, OperationsWithoutDocumentOrRecorderDoNothing)
{
    EXPECT_FALSE(addDrawLine(nullptr, {0, 0}, {1, 1}));
    setRecorder(nullptr);
    EXPECT_FALSE(addDrawLine(handle.document(), {0, 0}, {1, 1}));
    EXPECT_FALSE(RecordingHandle::newDocument().document());
    setRecorder(&recorder);
    EXPECT_TRUE(commands().empty());
}

TEST_F(DrawRecordingTest, HandleCountsItsDocument)
{
    EXPECT_EQ(document->count(), 1);
    {
        RecordingHandle copy(handle);
        EXPECT_EQ(document->count(), 2);
        RecordingHandle moved(std::move(copy));
        EXPECT_EQ(copy.document(), nullptr);
        EXPECT_EQ(document->count(), 2);
        RecordingHandle assigned;
        assigned = moved;
        EXPECT_EQ(document->count(), 3);
        assigned = assigned;
        EXPECT_EQ(document->count(), 3);
        RecordingHandle fromDocument(handle.document());
        EXPECT_EQ(document->count(), 4);
    }
    EXPECT_EQ(document->count(), 1);
}

TEST_F(DrawRecordingTest, SetSizeAndWrite)
{
    ASSERT_TRUE(handle.setSize({640, 480}));
    EXPECT_EQ(document->size, (Size {640, 480}));
    addDrawLine(handle.document(), {0, 0}, {1, 1});

    CollectingStream stream;
    int context = 0;
    EXPECT_TRUE(handle.write(&stream, &context));
    EXPECT_EQ(recorder.contextSeenByWriter, &context);
    EXPECT_EQ(recorder.streamCountSeenByWriter, 2) << "the stream is held during the write";
    EXPECT_EQ(recordingWriteContext(), nullptr);
    ASSERT_EQ(stream.bytes.size(), 4u);
    uint32 commandsWritten = 0;
    std::memcpy(&commandsWritten, stream.bytes.data(), 4);
    EXPECT_EQ(commandsWritten, 1u);
    EXPECT_EQ(stream.addRef(), 2u);
    stream.release();

    EXPECT_FALSE(handle.write(nullptr));
    EXPECT_FALSE(RecordingHandle().write(&stream));
}
