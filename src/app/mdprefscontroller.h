#pragma once

#include <QObject>

// The preferences window controller. Creating it registers the setting defaults, before any
// other part of the application reads a setting.
class MDPrefsController : public QObject
{
    Q_OBJECT

public:
    explicit MDPrefsController(QObject *parent = nullptr);
};
