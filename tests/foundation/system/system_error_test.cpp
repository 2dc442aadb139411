#include "foundation/system/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemErrors, ErrnoBecomesTheStoredNumbering)
{
    const struct
    {
        int errnoValue;
        int64_t code;
        bool diskFull;
    } cases[] = {
        {0, 0, false},
        {ENOENT, 2, false},
        {ENOTDIR, 3, false},
        {EACCES, 5, false},
        {EPERM, 5, false},
        {EXDEV, 17, false},
        {EROFS, 19, false},
        {EDQUOT, 39, true},
        {ENOSPC, 112, true},
        {EEXIST, 183, false},
        {ENOTEMPTY, 145, false},
        {ENAMETOOLONG, 206, false},
        {EINVAL, 87, false},
        {ECHILD, kErrorErrnoBit | ECHILD, false}, // no counterpart: kept recognisable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(SystemErrorFromErrno(c.errnoValue), c.code);
        EXPECT_EQ(IsDiskFullError(c.code), c.diskFull);
        errno = c.errnoValue;
        EXPECT_EQ(LastSystemError(), c.code);
    }
}

} // namespace
