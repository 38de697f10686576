#pragma once
// The forced failures tests ask for (DSoundTesting.h), taken by the layer's calls.

#include "dsound/DSoundTesting.h"

// S_OK, or the forced result of the next call of this kind (used up by this call).
HRESULT DSoundTakeForcedFailure(DSoundCall call);
