// The storage library's state as a whole.
#pragma once

// Nothing to put back yet: every archive, document and buffered file is
// owned by its caller, and no module keeps state between calls. Fixtures
// call it all the same, so that state a module gains is reset with them.
void reset_storage_state();
