#pragma once

#include "mdselectioncontroller.h"

// The storefronts whose charts the ranks update searches ("Selected Stores").
class MDStoresController : public MDSelectionController
{
    Q_OBJECT

public:
    explicit MDStoresController(const MDReferenceData &references, QObject *parent = nullptr)
        : MDSelectionController(MDSelection::Kind::Stores, references, parent)
    {
    }
};
