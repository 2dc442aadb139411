#pragma once

#include <QtCore/QString>

// Folders the test runner passes in the environment.
inline QString TestBinaryDir()
{
    return qEnvironmentVariable("KZ_BINARY_DIR");
}

inline QString TestDataDir()
{
    return qEnvironmentVariable("KZ_TEST_DATA_DIR");
}
