// The extension module mdlExt as a whole. Code includes the part it uses:
//   glext/thunk_calls.h     callByName, callByAddress: entry points called through thunks
//   glext/unit_switch.h     the texture-unit switches the running viewer makes
//   glext/spare_wrappers.h  the further entry-table wrappers, which nothing in the viewer calls
//   glext/ext_queries.h     the extension list and the multisample format query
#pragma once

#include "glext/ext_queries.h"
#include "glext/spare_wrappers.h"
#include "glext/thunk_calls.h"
#include "glext/unit_switch.h"
