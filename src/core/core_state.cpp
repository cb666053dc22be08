/*
 * Returns the core to its starting state by calling the modules' own resets in sequence and
 * clearing hooks with nullptr. It keeps no state itself, so a reset added to a module takes effect
 * here only once it is called.
 */
#include "core/core_state.h"

#include "core/config.h"
#include "core/debuglog.h"
#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/intstack.h"
#include "core/messages.h"
#include "core/musicformats.h"
#include "core/numeric.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/records.h"
#include "core/runtime_faults.h"
#include "core/strings.h"
#include "core/util_startup.h"

void reset_core_state() {
  // The faults go first: closing the lazily closed files flushes them.
  set_file_write_fault(nullptr);
  set_file_flush_fault(nullptr);
  reset_file_layer();
  forget_kept_lumps();
  reset_filesys();
  reset_paths();
  reset_config_state();
  reset_random();
  reset_int_stack();
  set_gen_period_hook(nullptr);
  set_zone_tile_hooks(nullptr, nullptr);
  set_current_time_hook(nullptr);
  reset_util_startup();
  reset_runtime_faults();
  reset_core_module_hooks();
  reset_multipart_boundary();
  reset_converted_songs();
  set_bam_patch_tables(nullptr);
  // Comes late because it empties the log folder: a line logged afterwards would go to the current
  // directory.
  reset_debug_log();
  reset_messages();
}
