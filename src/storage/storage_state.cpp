/*
 * Defines the storage library's reset, which has nothing to clear.
 */
#include "storage/storage_state.h"

void reset_storage_state() {}
