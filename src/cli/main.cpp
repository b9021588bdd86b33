#include "cliapplication.h"

#include "platform/mdlocaltime.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    MDLocalTime::pinZone();
    // The same organisation and application names as the desktop application, so both use one
    // data folder and one settings file.
    QCoreApplication::setOrganizationName(QStringLiteral("Mardel"));
    QCoreApplication::setApplicationName(QStringLiteral("Mardel"));
    QCoreApplication app(argc, argv);

    CliApplication cli;
    return cli.run(app.arguments().mid(1));
}
