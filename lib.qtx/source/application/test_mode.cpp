#include "lib.qtx/source/application/test_mode.h"

int TestMode = kNoTestMode;
bool HeadlessRun = false;
QByteArray IntegrationTestName;
QString TesterName;
bool ProfilerContext = false;
