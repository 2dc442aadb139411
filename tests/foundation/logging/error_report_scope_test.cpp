#include "foundation/logging/error_report_scope.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each test starts on a thread of its own, so no earlier mark is seen.
template <typename Body>
void OnFreshThread(Body body)
{
    std::thread thread(body);
    thread.join();
}

TEST(ErrorReportScopeTest, NestedGuardsKeepTheMarkUntilTheOutermostCloses)
{
    OnFreshThread([] {
        TErrorReportScope& scope = CurrentErrorReportScope();
        {
            TErrorReportGuard outer;
            EXPECT_EQ(scope.depth, 1);
            {
                TErrorReportGuard inner;
                EXPECT_EQ(scope.depth, 2);
                scope.reported = true; // a message was shown
                scope.details.append(TAny(QStringLiteral("detail")));
            }
            EXPECT_EQ(scope.depth, 1);
            EXPECT_TRUE(scope.reported);
            EXPECT_EQ(scope.details.size(), 1);
        }
        EXPECT_EQ(scope.depth, 0);
        EXPECT_FALSE(scope.reported);
        EXPECT_TRUE(scope.details.isEmpty());
    });
}

TEST(ErrorReportScopeTest, AMarkOutsideAnyGuardLastsUntilTheNextGuardOpens)
{
    OnFreshThread([] {
        TErrorReportScope& scope = CurrentErrorReportScope();
        scope.reported = true;
        EXPECT_TRUE(CurrentErrorReportScope().reported);
        TErrorReportGuard guard;
        EXPECT_FALSE(scope.reported);
    });
}

TEST(ErrorReportScopeTest, EveryThreadHasItsOwnScope)
{
    TErrorReportScope* mainScope = &CurrentErrorReportScope();
    TErrorReportGuard guard;
    CurrentErrorReportScope().reported = true;
    OnFreshThread([mainScope] {
        EXPECT_NE(&CurrentErrorReportScope(), mainScope);
        EXPECT_FALSE(CurrentErrorReportScope().reported);
        EXPECT_EQ(CurrentErrorReportScope().depth, 0);
    });
    EXPECT_TRUE(mainScope->reported);
}

TEST(ErrorReportScopeTest, CancelledTexts)
{
    EXPECT_EQ(CancelledMessage(), QStringLiteral("The operation was cancelled."));
    EXPECT_EQ(CancelledErrorText(), CancelledMessage());
}

} // namespace
