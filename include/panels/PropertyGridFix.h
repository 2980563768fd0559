#pragma once

#include "panels/PropertyGridEx.h"

// The step between the keyboard of PropertyGridEx and the field-list grids of
// PropertyGridVar; it adds nothing of its own.
class PropertyGridFix : public PropertyGridEx {
public:
    using PropertyGridEx::PropertyGridEx;
};
