// The script cache: records by id in 512 chains, the counts of code held,
// trimming of unused records, and the live reload of changed scripts.
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/digest.h"
#include "core/filelayer.h"
#include "core/messages.h"
#include "core/random.h"
#include "graphics/pages/gfxlibhooks.h"
#include "script/engine_hooks.h"
#include "script/scriptdata.h"
#include "script/scriptnames.h"

namespace {

// Heads of the chains. A record's backptr points either at its slot here or at the next field of
// the record before it, so unlinking needs no search.
ScriptData* g_buckets[kScriptCacheBuckets] = {};
std::int32_t g_cached = 0;
std::int64_t g_loaded_words = 0;
// Words of code held by records with refcount 0: a part of g_loaded_words, and the figure that
// trimming goes by.
std::int64_t g_unused_words = 0;
std::int32_t g_use_clock = 0;
bool g_reload_pending = false;
bool g_dont_tell = false;

ScriptData*& bucket_of(std::int32_t id) {
  // Negative (stale) ids keep the chain of their absolute id.
  std::int64_t a = id < 0 ? -static_cast<std::int64_t>(id) : id;
  // Ids 5, -5 and 517 all land in chain 5, so a record can change sign without being relinked.
  return g_buckets[a % kScriptCacheBuckets];
}

std::int32_t abs_id(const ScriptData& s) { return s.id < 0 ? -s.id : s.id; }

}  // namespace

// Compares the signed id, so a record that reload_scripts made negative is missed and the changed
// file is loaded as a second record beside it.
ScriptData* cache_find_script(std::int32_t id) {
  for (ScriptData* s = bucket_of(id); s; s = s->next)
    if (s->id == id) return s;
  return nullptr;
}

ScriptData* cache_add_script(std::unique_ptr<ScriptData> record) {
  ScriptData* s = record.release();
  ScriptData*& head = bucket_of(s->id);
  s->next = head;
  // The old head is now reached through the new record's next field, so its backptr must move
  // there from the bucket slot.
  if (head) head->backptr = &s->next;
  s->backptr = &head;
  head = s;
  ++g_cached;
  // A record holding only a header adds no words here; load_script counts them once the code is
  // in.
  if (s->code) cache_code_loaded(*s);
  return s;
}

void cache_code_loaded(ScriptData& record) {
  g_loaded_words += record.size;
  if (record.refcount == 0) g_unused_words += record.size;
}

void retain_script_data(ScriptData& record) {
  // Only the step from 0 to 1 takes the words out of the unused total; further instances change
  // the count alone.
  if (record.refcount++ == 0 && record.code) g_unused_words -= record.size;
}

void release_script_data(ScriptData& record) {
  // A release without a start would count the code as unused twice.
  if (record.refcount <= 0) return;
  if (--record.refcount == 0) script_data_unused(record);
}

// Trimming may delete this very record, so a caller must not touch it after the last release. It
// starts above 65536 unused words and goes down to 49152, which leaves room before the next run.
// Profiling holds it off, as deleted records would take their timings with them.
void script_data_unused(ScriptData& record) {
  if (record.code) g_unused_words += record.size;
  if (!script_engine_hooks().profiling_on() && g_unused_words > kUnusedScriptWordsLimit)
    free_unused_scripts(kUnusedScriptWordsTarget);
}

// Lower keys are freed first: stale records, then old or large ones, and records in use last. Last
// used at clock 90 with the clock at 100, a script of 640 words gets -10 - 10 = -20. Ages outside
// the last 399 ticks all count as -400.
double script_free_priority(const ScriptData& record) {
  if (record.refcount > 0) return 1e9;
  if (record.id < 0) return -1e9;
  std::int32_t age = record.last_use - g_use_clock;
  if (age < -399 || age > 0) age = -400;
  double key = age;
  if (record.code) key -= record.size / 64;
  return key;
}

void collect_script_data(std::vector<ScriptDataEntry>& list, ScriptKeyFunction key, bool only_triggered) {
  list.clear();
  for (ScriptData* head : g_buckets) {
    for (ScriptData* s = head; s; s = s->next) {
      if (only_triggered && s->last_trigger_type.empty()) continue;
      ScriptDataEntry e{s, key(*s)};
      // An insertion sort: stepping back only past strictly larger keys keeps equal ones in the
      // order they were met.
      std::size_t at = list.size();
      while (at > 0 && list[at - 1].key > e.key) --at;
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), e);
    }
  }
}

// Works from a sorted list, so deleting does not disturb a walk of the chains. The first record in
// use ends the loop, since all after it are in use too. A target of 0 never stops early, and
// records in use are then reported and kept by DELETE_SCRIPTDATA.
void free_unused_scripts(std::int32_t target) {
  std::vector<ScriptDataEntry> list;
  collect_script_data(list, script_free_priority, false);
  for (const ScriptDataEntry& e : list) {
    if (target != 0 && (e.script->refcount > 0 || target >= g_unused_words)) break;
    DELETE_SCRIPTDATA(e.script);
  }
}

void DELETE_SCRIPTDATA(ScriptData* record) {
  if (record->refcount != 0) {
    debug_at_errlvl(ErrorLevel::BugScreen, "DELETE_SCRIPTDATA: nonzero refcount=" + std::to_string(record->refcount) +
                                               " for " + scriptname(abs_id(*record)));
    return;
  }
  // With refcount 0 the words stand in both totals, so both go down.
  if (record->code) {
    g_loaded_words -= record->size;
    g_unused_words -= record->size;
  }
  --g_cached;
  *record->backptr = record->next;
  if (record->next) record->next->backptr = record->backptr;
  delete record;
}

void reset_script_interpreter() {
  // Killing comes first because only records without instances can be deleted, and the profile is
  // printed before its figures go with the records.
  script_engine_hooks().kill_all_scripts();
  if (g_cached == 0) return;
  if (script_engine_hooks().profiling_on()) script_engine_hooks().print_script_profiling();
  free_unused_scripts(0);
}

void reload_scripts(bool always_ask) {
  load_compiled_scripts();
  std::string fresh;
  std::string earlier;
  std::int32_t count = 0;
  for (ScriptData*& head : g_buckets) {
    ScriptData* next = nullptr;
    for (ScriptData* s = head; s; s = next) {
      // Taken now because the record may be deleted below.
      next = s->next;
      // Dropping an unused record is all its reload takes: the next start reads the new file.
      if (s->refcount == 0) {
        DELETE_SCRIPTDATA(s);
        continue;
      }
      std::string name = scriptname(abs_id(*s));
      int fnum = open_script_file(abs_id(*s), false);
      if (!fnum) {
        debug("reload_scripts: " + name + " no longer exists!");
        continue;
      }
      std::uint64_t digest = 0;
      {
        OpenedFile file(fnum);
        digest = file_hash64(fnum);
      }
      // The running instance keeps its old code. Script 12 becomes -12, so new starts load the
      // changed file; if the file returns to the old content, the id turns back to 12.
      if (digest != s->file_digest) {
        ++count;
        (s->id < 0 ? earlier : fresh) += name + " ";
        debug("not reloading script " + name + " because it's in use: refcount=" + std::to_string(s->refcount));
        s->id = -abs_id(*s);
      } else if (s->id < 0) {
        s->id = -s->id;
      }
    }
  }
  std::string report;
  if (!fresh.empty()) report = "These scripts were modified but are in use and can't be reloaded yet:\n" + fresh;
  if (!earlier.empty()) {
    if (!report.empty()) report += "\n";
    report += "These scripts modified earlier still can't be reloaded:\n" + earlier;
  }
  if (!report.empty()) {
    // Once the prompt has returned 1, later reloads show only the short overlay, unless always_ask
    // is set.
    if (always_ask || !g_dont_tell) {
      g_dont_tell = script_engine_hooks().two_choice_prompt(report, "OK", "Don't tell me again") == 1;
    } else {
      gfxlib_hooks().show_overlay_message(std::to_string(count) + " scripts not reloaded (see F5 menu)", 2.5);
    }
  } else {
    // Stays pending as long as some changed script is still running its old code.
    g_reload_pending = false;
    gfxlib_hooks().show_overlay_message("Scripts successfully reloaded", 2.5);
  }
  set_script_archive_key(std::to_string(random_int_below(2147483647)));
}

std::int32_t cached_script_count() { return g_cached; }
std::int64_t loaded_script_words() { return g_loaded_words; }
std::int64_t unused_script_words() { return g_unused_words; }
std::int32_t advance_script_use_clock() { return ++g_use_clock; }
std::int32_t script_use_clock() { return g_use_clock; }
bool scripts_reload_pending() { return g_reload_pending; }
void set_scripts_reload_pending(bool pending) { g_reload_pending = pending; }

void reset_script_cache() {
  std::vector<ScriptDataEntry> list;
  collect_script_data(list, script_free_priority, false);
  // Deletes whatever the refcount, so no instance may still hold a record. The list is complete
  // before the first delete, and the heads are cleared after it.
  for (const ScriptDataEntry& e : list) delete e.script;
  for (ScriptData*& head : g_buckets) head = nullptr;
  g_cached = 0;
  g_loaded_words = g_unused_words = 0;
  g_use_clock = 0;
  g_reload_pending = false;
  g_dont_tell = false;
}
