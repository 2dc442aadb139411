// The destination check before writing: repeated names, open and busy
// files, the overwrite question and its list, and the quoting of paths.

#include "source/codecs/output_names/output_file_checks.h"
#include "foundation/logging/error_report_scope.h"
#include "tests/support/test_files.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TCheckRecord
{
    QStringList messages;
    QStringList informatives;
    QStringList questions;
    bool answer = true;
    QStringList openInDocument;
    QStringList beingWritten;
};

TCheckRecord g_checks;

class OutputFileChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_checks = TCheckRecord();
        CurrentErrorReportScope().reported = false;
        m_saved = OutputCheckHooks();
        OutputCheckHooks().showCriticalMessage = [](const QString& text, const QString& informative) {
            g_checks.messages.append(text);
            g_checks.informatives.append(informative);
        };
        OutputCheckHooks().askOkCancel = [](const QByteArray& key, const QString& question, const QString&) {
            EXPECT_EQ(key, QByteArray("WarnIfExistingFiles"));
            g_checks.questions.append(question);
            return g_checks.answer;
        };
        OutputCheckHooks().isOpenInDocument = [](const QString& path) {
            return g_checks.openInDocument.contains(path);
        };
        OutputCheckHooks().isFileBeingWritten = [](const QString& path) {
            return g_checks.beingWritten.contains(path);
        };
    }
    void TearDown() override { OutputCheckHooks() = m_saved; }

    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QString existing(const char* name) const
    {
        EXPECT_TRUE(Put(path(name), "x"));
        return path(name);
    }

    QTemporaryDir m_dir;
    TOutputCheckHooks m_saved;
};

TEST_F(OutputFileChecks, RefusesEveryConflictInItsModeWithTheRightMessage)
{
    struct TCase
    {
        const char* name;
        EOutputCheckMode mode;
        int conflict; // 0 repeated, 1 open in a document, 2 being written
        bool message;
        bool reported;
    };
    const TCase cases[] = {
        {"repeated, ask", EOutputCheckMode::Ask, 0, true, true},
        {"repeated, quiet", EOutputCheckMode::Quiet, 0, false, false},
        {"open, ask", EOutputCheckMode::Ask, 1, true, true},
        {"open, quiet", EOutputCheckMode::Quiet, 1, false, false},
        {"open, collect", EOutputCheckMode::Collect, 1, true, true},
        {"being written, quiet", EOutputCheckMode::Quiet, 2, true, false},
        {"being written, ask", EOutputCheckMode::Ask, 2, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_checks = TCheckRecord();
        CurrentErrorReportScope().reported = false;
        const QString target = path("out.wav");
        QStringList paths{target};
        if (c.conflict == 0)
            paths = {target, path("other.wav"), target};
        else if (c.conflict == 1)
            g_checks.openInDocument = {target};
        else
            g_checks.beingWritten = {target};
        TOutputCheckContext context;
        context.mode = c.mode;
        EXPECT_FALSE(CheckDestinationFiles(context, paths));
        EXPECT_EQ(g_checks.messages.size(), c.message ? 1 : 0);
        EXPECT_EQ(CurrentErrorReportScope().reported, c.reported);
        EXPECT_TRUE(g_checks.questions.isEmpty());
        if (c.message) {
            EXPECT_TRUE(g_checks.messages[0].endsWith(QStringLiteral("\n\n\"") + target + u'"'))
                << g_checks.messages[0].toStdString();
        }
    }
}

TEST_F(OutputFileChecks, RepeatedNameMessageAndRegionInformativeText)
{
    TOutputCheckContext context;
    const QString target = path("a.wav");
    EXPECT_FALSE(CheckDestinationFiles(context, {target, target}, nullptr, kRegionMarkerNaming));
    ASSERT_EQ(g_checks.messages.size(), 1);
    EXPECT_EQ(g_checks.messages[0],
              QStringLiteral("The following destination file name is used twice in the process, the operation "
                             "cannot continue. Correct the file names and try again.\n\n\"")
                  + target + u'"');
    EXPECT_EQ(g_checks.informatives[0],
              QStringLiteral("The destination file names are the start marker names of each region."));
}

TEST_F(OutputFileChecks, NamesDifferingInCaseAreDifferentFilesHere)
{
    TOutputCheckContext context;
    EXPECT_TRUE(CheckDestinationFiles(context, {path("A.wav"), path("a.WAV")}));
    EXPECT_TRUE(g_checks.messages.isEmpty());
}

TEST_F(OutputFileChecks, CallersOwnTextForOpenFiles)
{
    g_checks.openInDocument = {path("x.wav")};
    const QString text = QStringLiteral("Close it first.");
    TOutputCheckContext context;
    EXPECT_FALSE(CheckDestinationFiles(context, {path("x.wav")}, &text));
    ASSERT_EQ(g_checks.messages.size(), 1);
    EXPECT_TRUE(g_checks.messages[0].startsWith(text + QStringLiteral("\n\n\"")));
}

TEST_F(OutputFileChecks, OverwriteQuestionDecidesAndNeverDeletesFirst)
{
    struct TCase
    {
        const char* name;
        bool answer;
        EDeleteExisting deleteExisting;
        bool result;
        bool filesRemain;
    };
    const TCase cases[] = {
        {"ok keeps", true, EDeleteExisting::No, true, true},
        {"ok to replace keeps them until replaced", true, EDeleteExisting::Yes, true, true},
        {"cancel", false, EDeleteExisting::Yes, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_checks = TCheckRecord();
        g_checks.answer = c.answer;
        CurrentErrorReportScope().reported = false;
        const QStringList files{existing("one.wav"), existing("two.wav"), path("new.wav")};
        TOutputCheckContext context;
        EXPECT_EQ(CheckDestinationFiles(context, files, nullptr, -1, c.deleteExisting), c.result);
        ASSERT_EQ(g_checks.questions.size(), 1);
        EXPECT_EQ(g_checks.questions[0],
                  QStringLiteral("The following files already exist. They will be overwritten.\nAre you sure?\n\n")
                      + FileListText({files[0], files[1]}));
        EXPECT_EQ(QFileInfo::exists(files[0]), c.filesRemain);
        EXPECT_EQ(QFileInfo::exists(files[1]), c.filesRemain);
        EXPECT_EQ(CurrentErrorReportScope().reported, !c.answer);
    }
}

TEST_F(OutputFileChecks, SingleExistingFileQuestionAndModesWithoutQuestion)
{
    const QString file = existing("one.wav");
    TOutputCheckContext ask;
    EXPECT_TRUE(CheckDestinationFile(ask, file));
    ASSERT_EQ(g_checks.questions.size(), 1);
    EXPECT_TRUE(g_checks.questions[0].startsWith(
        QStringLiteral("The following file already exists. It will be overwritten.\nAre you sure?\n\n\"")));

    g_checks = TCheckRecord();
    TOutputCheckContext collect;
    collect.mode = EOutputCheckMode::Collect;
    EXPECT_TRUE(CheckDestinationFiles(collect, {file, path("new.wav")}));
    EXPECT_EQ(collect.collected, QSet<QString>{file});
    TOutputCheckContext quiet;
    quiet.mode = EOutputCheckMode::Quiet;
    EXPECT_TRUE(CheckDestinationFiles(quiet, {file}));
    EXPECT_TRUE(g_checks.questions.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(OutputFileChecks, NobodyToAskMeansNoOverwrite)
{
    OutputCheckHooks().askOkCancel = nullptr;
    const QString file = existing("one.wav");
    TOutputCheckContext context;
    EXPECT_FALSE(CheckDestinationFile(context, file, EDeleteExisting::Yes));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(CheckDestinationFile(context, path("fresh.wav")));
}

TEST(OutputFileListText, ListsSixteenPathsOrUpToTwoThousandCharacters)
{
    const auto paths = [](int count, int length) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QString(length, QChar(u'a' + i % 26)));
        return list;
    };
    struct TCase
    {
        int count;
        int length;
        int listed;
        bool ellipsis;
    };
    const TCase cases[] = {
        {20, 10, 16, true},
        {16, 10, 16, false},
        {1, 10, 1, false},
        {10, 600, 4, true}, // the fourth line passes 2,000 characters
        {0, 0, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.count);
        const QString text = FileListText(paths(c.count, c.length));
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), c.listed + (c.ellipsis ? 1 : 0));
        EXPECT_EQ(text.endsWith(QStringLiteral("\u2026\n")), c.ellipsis);
        if (c.listed > 0) {
            EXPECT_EQ(lines[0], u'"' + QString(c.length, u'a') + u'"');
        }
    }
}

TEST(OutputFileQuoting, QuotePathAddsOnlyMissingQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "\"\""},      {"\"", "\"\""},      {"a", "\"a\""},
        {"a\"", "\"a\""},  {"\"a", "\"a\""},    {"\"a\"", "\"a\""},
        {"x y", "\"x y\""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(QuotedPath(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
    EXPECT_EQ(FirstCharOf(QString()), QChar(0));
}

TEST(OutputFileMessages, OpeningMessagesNameThePathAndCount)
{
    EXPECT_EQ(UnsupportedAudioFormatText(QStringLiteral("/music/a.xyz")),
              QStringLiteral("This audio format is not recognized by $APP_NAME$. The file can not be opened.\n\n"
                             "(/music/a.xyz)"));
    EXPECT_EQ(TooManyChannelsText(300, QStringLiteral("/music/b.wav")),
              QStringLiteral("This audio file has too many channels (300) to be opened by $APP_NAME$.\n\n"
                             "(/music/b.wav)"));
}

} // namespace
