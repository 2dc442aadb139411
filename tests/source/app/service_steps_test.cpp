#include "source/app/service_steps.h"

#include "foundation/paths/path.h"

#include "foundation/system/run_mode.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QStandardPaths>
#include <QtGui/QImage>

#include <thread>

TEST(ServiceSteps, ShortcutContextsOfTheProgramOverlap)
{
    struct TCase
    {
        int a;
        int b;
        bool overlap; // either way round
    };
    const TCase cases[] = {
        {0x10300, 0x102FF, true},
        {0x10300, 0x10105, true},
        {0x10300, 0x10400, false},
        {0x200, 0x107AB, true},
        {0x300, 0x10012, true},
        {0x200, 0x10800, false},
        {0x10500, 0x42, true},
        {0x100, 0x10000, false},
    };
    for (const TCase& c : cases) {
        const bool either = ProgramShortcutContextRule(c.a, c.b) || ProgramShortcutContextRule(c.b, c.a);
        EXPECT_EQ(either, c.overlap) << std::hex << c.a << " " << c.b;
    }
    EXPECT_FALSE(ProgramShortcutContextRule(0x10300, 0x10300)) << "equal contexts are the base's rule";
}

TEST(ServiceSteps, DefaultToolWindowsFillOnlyMissingNames)
{
    QMap<QString, QByteArray> map{{"master", "ActOwnMaster"}};
    AddDefaultToolWindowActions(map);
    EXPECT_EQ(map.size(), 21);
    EXPECT_EQ(map.value("master"), "ActOwnMaster");
    EXPECT_EQ(map.value("monnotes"), "ActShowNotes");
    EXPECT_EQ(map.value("timecode2"), "ActShowTimeCodeWindow2");
}

TEST(ServiceSteps, DocumentFoldersBelowTheMakersFolder)
{
    const QString base = TPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).text()
                         + QStringLiteral("\\Halvorn\\Korvane Zentho");
    struct TCase
    {
        int kind;
        const char* name; // null: the base folder
    };
    const TCase cases[] = {{0, "Projects"}, {2, "Renderings"}, {7, "File Groups"}, {8, nullptr}, {-1, nullptr}};
    for (const TCase& c : cases) {
        const QString expected = c.name ? base + u'\\' + QLatin1String(c.name) : base;
        EXPECT_EQ(DefaultDocumentFolder(c.kind), expected) << c.kind;
    }
    // The first request of a kind may come from any thread.
    QString fromWorker;
    std::thread([&] { fromWorker = DefaultDocumentFolder(5); }).join();
    EXPECT_EQ(fromWorker, base + QStringLiteral("\\Batch Processors"));
}

TEST(ServiceSteps, LowLatencyIsWarnedUpTo128Samples)
{
    SetRunModeFromFirstArgument(u"--unit_test");
    struct TCase
    {
        int samples;
        bool warned;
    };
    const TCase cases[] = {{64, true}, {128, true}, {129, false}, {0, false}};
    for (const TCase& c : cases) {
        TLogCapture capture;
        EXPECT_EQ(WarnAboutLowLatency(c.samples), c.warned) << c.samples;
        bool shown = false;
        for (const QString& text : capture.texts())
            shown = shown || text.contains(QLatin1String("very low latency"));
        EXPECT_EQ(shown, c.warned) << c.samples;
    }
    SetRunModeFromFirstArgument(u"");
}

TEST(ServiceSteps, CreditsFillThreeColumnsOfElevenLines)
{
    EXPECT_EQ(AboutCreditPosition(0), QPoint(88, 400));
    EXPECT_EQ(AboutCreditPosition(10), QPoint(88, 600));
    EXPECT_EQ(AboutCreditPosition(11), QPoint(268, 400));
    EXPECT_EQ(AboutCreditPosition(32), QPoint(448, 600));
    EXPECT_EQ(AboutCreditPosition(33), QPoint(-1, -1));
}

TEST(ServiceSteps, TheVersionLineMovesUpForAPluginVersion)
{
    QPixmap background(640, 700);
    background.fill(Qt::black);
    // Rows of white pixels: where the version line was drawn.
    const auto whiteRows = [](const QPixmap& picture) {
        const QImage image = picture.toImage();
        QList<int> rows;
        for (int y = 630; y < 690; ++y) {
            for (int x = 20; x < 300; ++x) {
                if (image.pixelColor(x, y) == Qt::white) {
                    rows.append(y);
                    break;
                }
            }
        }
        return rows;
    };
    const QList<int> alone = whiteRows(PaintAboutPicture(background, {}, "Korvane Zentho 12.0.10 (build 556)", {}));
    const QList<int> withPlugins =
        whiteRows(PaintAboutPicture(background, {}, "Korvane Zentho 12.0.10 (build 556)", "3.1"));
    ASSERT_FALSE(alone.isEmpty());
    ASSERT_FALSE(withPlugins.isEmpty());
    EXPECT_LT(withPlugins.first(), alone.first());
    EXPECT_LE(alone.last(), 672);
}
