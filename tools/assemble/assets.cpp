#include "assets.h"

bool WriteDeliveredAssets(const QString& appDir, QString* error)
{
    Q_UNUSED(appDir);
    Q_UNUSED(error);
    return true;
}
