#pragma once

#include "mdselectioncontroller.h"

// The applications whose reviews and ratings are downloaded ("Selected Apps").
class MDAppsController : public MDSelectionController
{
    Q_OBJECT

public:
    explicit MDAppsController(const MDReferenceData &references, QObject *parent = nullptr)
        : MDSelectionController(MDSelection::Kind::Apps, references, parent)
    {
    }
};
