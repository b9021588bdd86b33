#pragma once

#include "mdselectioncontroller.h"

// The chart categories the ranks update searches ("Selected Tops").
class MDTopsController : public MDSelectionController
{
    Q_OBJECT

public:
    explicit MDTopsController(const MDReferenceData &references, QObject *parent = nullptr)
        : MDSelectionController(MDSelection::Kind::Tops, references, parent)
    {
    }
};
