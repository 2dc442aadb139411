#include "source/app/app_services.h"

TAppServices& AppServices()
{
    static TAppServices services;
    return services;
}
