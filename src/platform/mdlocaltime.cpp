#include "mdlocaltime.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

void MDLocalTime::pinZone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}
