#include "foundation/undo/transaction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const TTransactionInfo kEdit{7, 1, "Edit"};

class TRecordingTransaction final : public ATransaction
{
public:
    TRecordingTransaction()
        : ATransaction(kEdit, "key")
    {
        setUndoText(QStringLiteral("stored text"));
        setDetails(QStringLiteral("stored details"));
    }
    std::vector<std::pair<QString, QString>> commits;

protected:
    void commit(const QString& undoText, const QString& details) override { commits.emplace_back(undoText, details); }
};

TEST(Transaction, FinishCommitsOnlyWhenActive)
{
    enum EStep { Disable, Enable, Cancel };
    struct TCase
    {
        const char* name;
        std::vector<EStep> steps;
        bool commits;
    };
    const TCase cases[] = {
        {"fresh", {}, true},
        {"cancelled", {Cancel}, false},
        {"disabled", {Disable}, false},
        {"disabled and enabled again", {Disable, Enable}, true},
        {"cancelled stays cancelled", {Cancel, Enable}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingTransaction transaction;
        for (EStep step : c.steps) {
            if (step == Cancel)
                transaction.cancel();
            else
                transaction.setEnabled(step == Enable);
        }
        transaction.finish(QString(), QString());
        EXPECT_EQ(transaction.commits.size(), c.commits ? 1u : 0u);
    }
}

TEST(Transaction, EmptyTextsFallBackToTheStoredOnes)
{
    TRecordingTransaction transaction;
    transaction.finish(QStringLiteral("given"), QString());
    transaction.finish(QString(), QStringLiteral("given details"));
    ASSERT_EQ(transaction.commits.size(), 2u);
    EXPECT_EQ(transaction.commits[0], (std::pair<QString, QString>{"given", "stored details"}));
    EXPECT_EQ(transaction.commits[1], (std::pair<QString, QString>{"stored text", "given details"}));
    EXPECT_EQ(transaction.info().id, 7);
    EXPECT_EQ(transaction.key(), QByteArray("key"));
}

} // namespace
