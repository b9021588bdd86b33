#include "mdprefscontroller.h"

#include "platform/settingsdefaults.h"

MDPrefsController::MDPrefsController(QObject *parent)
    : QObject(parent)
{
    SettingsDefaults::registerDefaults();
}
