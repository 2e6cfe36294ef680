#pragma once
// The standard component classes, as the form-description reader knows them: the controls,
// the menu and its items, and the form. Every backend carries this registry.

#include "controls/core/ClassInfo.h"

// Filled on first use.
const TClassRegistry& StandardClasses();
