// Sample built-in tests linked into a copy of the program, so that the tests
// of its test modes see one passing and one failing test of each runner.

#include "foundation/testing/test_case_registry.h"
#include "foundation/testing/unit_test_runner.h"

UNIT_TEST(SamplePass, holds)
{
    UNIT_CHECK_EQUAL(2 + 2, 4);
}

UNIT_TEST(SampleFail, breaks)
{
    UNIT_CHECK_EQUAL(2 + 2, 5);
}

W_TEST(SamplePass, holds)
{
    W_CHECK(2 + 2 == 4);
}

W_TEST(SampleFail, breaks)
{
    W_CHECK(2 + 2 == 5);
}

W_TEST_OF_KIND(SampleBenchmark, measures, kTestKindBenchmark)
{
    W_CHECK(true);
}
