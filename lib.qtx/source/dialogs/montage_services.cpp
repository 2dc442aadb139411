#include "lib.qtx/source/dialogs/montage_services.h"

namespace {

IMontageServices* installedServices = nullptr;

} // namespace

void InstallMontageServices(IMontageServices* services)
{
    installedServices = services;
}

IMontageServices* MontageServices()
{
    return installedServices;
}
