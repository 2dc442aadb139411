#include "lib.qtx/source/application/single_application.h"

TSingleApplication::TSingleApplication(const QString& applicationId, int& argc, char** argv)
    : QApplication(argc, argv)
    , m_applicationId(applicationId)
{
}

TSingleApplication::~TSingleApplication() = default;

bool TSingleApplication::isRunning() const
{
    return false;
}

bool TSingleApplication::sendMessage(const QString&, int)
{
    return false;
}
