// Entry of every test executable: GoogleTest inside a Qt application object,
// so that tests may use events, timers and (in GUI suites) widgets.
#include "tests/support/test_run_temp_folder.h"

#include <gtest/gtest.h>

#ifdef KZ_TEST_GUI
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TTestRunTempFolder tempFolder(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
