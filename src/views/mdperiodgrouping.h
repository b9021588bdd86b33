#pragma once

// Lives in the display-free library now; this path is kept for code that still includes it.
#include "viewmodels/mdperiodgrouping.h"
