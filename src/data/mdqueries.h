#pragma once

#include "mdreferencedata.h"
#include "mdsalesfigures.h"
#include "mdstoredata.h"

// What a view model, controller or command asks the database through: the reference lists, the
// sales figures and the store data. Handed down by whoever made the objects, never looked up.
struct MDQueries
{
    const MDReferenceData &references;
    const MDSalesFigures &figures;
    const MDStoreData &store;
};
