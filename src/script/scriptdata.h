// Compiled scripts: the record one compiled script becomes, the script
// archive and the per-script files it is read from, the string table
// inside the code, and the cache of records with its live reloading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One compiled script held in memory.
struct ScriptData {
  // Negative while the record is stale: its file changed while an instance
  // ran it, so lookups by id pass it by.
  std::int32_t id = 0;
  // file_hash64 of the compiled file, taken when the code is loaded.
  std::uint64_t file_digest = 0;
  // size 32-bit words, or null while only the header is loaded.
  std::unique_ptr<std::int32_t[]> code;
  // The code's pre-decoded form (script/fastcode.h), built with it; empty
  // without code.
  std::vector<std::int32_t> fast;
  std::int32_t format_version = 0;
  std::int32_t header_length = 0;
  // Code length in words.
  std::int32_t size = 0;
  // 0..256.
  std::int32_t variables = 0;
  std::int32_t nonlocals = 0;
  // 0..variables, or 999 when the header does not say.
  std::int32_t arguments = 0;
  // Word index of the string table from the code's start; 0 none.
  std::int32_t string_table = 0;
  std::int32_t nesting_depth = 0;
  // Parent script id; 0 none.
  std::int32_t parent = 0;
  // The trigger type the script was last started with as a new fibre.
  std::string last_trigger_type;
  // Running instances.
  std::int32_t refcount = 0;
  // The script-use clock when last started or finished.
  std::int32_t last_use = 0;

  // Profiling.
  std::int32_t calls_in_stack = 0;
  std::int32_t calls = 0;
  double entered = 0;
  double total_time = 0;
  double child_time = 0;
  std::int32_t switches = 0;

  // The next record of the same cache chain, and the link pointing here.
  ScriptData* next = nullptr;
  ScriptData** backptr = nullptr;
};

// Format versions above this are refused.
constexpr std::int32_t kMaxScriptFormat = 3;
// Arguments when the header has no field for them: any count is taken.
constexpr std::int32_t kAnyArguments = 999;
constexpr std::int32_t kMaxScriptVariables = 256;
constexpr std::int32_t kMaxNestingDepth = 4;

// Extracts <archinym>.qsp of the working folder into tmpdir (when there is
// one), reads its "qs" header, logs the library version and sets
// plotscr_3u_or_later.
void load_compiled_scripts();
// True when the library version text, compared as bytes with its NUL, is at
// or above "3U ".
bool plotscr_3u_or_later();
// The version-text rule of plotscr_3u_or_later, on a text.
bool plotscr_version_3u_or_later(const std::string& version);
// Owner text of the command-name cache; replaced at every reload.
const std::string& script_archive_key();
void set_script_archive_key(const std::string& key);

// A file number opened through OPENFILE, or 0: tmpdir + id + ".qsz", then
// ".qsx", then the working folder's id + ".qsx" (any letter case). With
// report, a missing script is a script error.
int open_script_file(std::int32_t id, bool report);
// A new record holding the header, code null; null after reporting a fault.
std::unique_ptr<ScriptData> load_script_header(int fnum, std::int32_t id);
// Digest and code; false after reporting a fault, and then code is null.
bool load_script_code(ScriptData& script, int fnum);
// The record of a script from the cache or its file, with its code loaded
// when with_code; null when the script cannot be had. The cache owns it.
ScriptData* load_script(std::int32_t id, bool with_code = true);
// The literal at word offset of the script's string table; "" after
// reporting a bad offset.
std::string read_script_string(const ScriptData& script, std::int32_t offset);

// The cache: 512 chains by id modulo 512.
constexpr std::int32_t kScriptCacheBuckets = 512;
constexpr std::int32_t kUnusedScriptWordsLimit = 65536;
constexpr std::int32_t kUnusedScriptWordsTarget = 49152;

ScriptData* cache_find_script(std::int32_t id);
// Takes ownership; links at the head of the chain of record->id.
ScriptData* cache_add_script(std::unique_ptr<ScriptData> record);
// Counts a record's code, just loaded, into the totals.
void cache_code_loaded(ScriptData& record);
// Called when an instance starts running the record.
void retain_script_data(ScriptData& record);
void release_script_data(ScriptData& record);
void script_data_unused(ScriptData& record);
void free_unused_scripts(std::int32_t target);
double script_free_priority(const ScriptData& record);

struct ScriptDataEntry {
  ScriptData* script = nullptr;
  double key = 0;
};
using ScriptKeyFunction = double (*)(const ScriptData&);
// Every cached record with its key, ascending; equal keys keep the order of
// buckets and chains.
void collect_script_data(std::vector<ScriptDataEntry>& list, ScriptKeyFunction key, bool only_triggered);
void DELETE_SCRIPTDATA(ScriptData* record);
void reset_script_interpreter();
void reload_scripts(bool always_ask);

// The cache's counters, for the profiler and the debug menus.
std::int32_t cached_script_count();
std::int64_t loaded_script_words();
std::int64_t unused_script_words();
// Advances the script-use clock and gives the new value.
std::int32_t advance_script_use_clock();
std::int32_t script_use_clock();
bool scripts_reload_pending();
void set_scripts_reload_pending(bool pending);

// The files' state (library flag, archive key) and the cache's.
void reset_scriptdata_files();
void reset_script_cache();
