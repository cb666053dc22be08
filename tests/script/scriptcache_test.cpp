// The script cache: counts, trimming order and limits, deletion, and the
// live reload with its report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/pages/gfxlibhooks.h"
#include "script/engine_hooks.h"
#include "script/script_test_util.h"
#include "script/scriptdata.h"

namespace {

using scripttest::ScriptScope;

// A cached record of size words whose code is loaded.
ScriptData* add_record(std::int32_t id, std::int32_t size, std::int32_t last_use = 0) {
  auto r = std::make_unique<ScriptData>();
  r->id = id;
  r->size = size;
  r->last_use = last_use;
  // The trailing parentheses fill the words with zeros. The record goes into the cache by move, so
  // the pointer handed back is borrowed and dangles once the cache frees it.
  r->code.reset(new std::int32_t[static_cast<std::size_t>(size)]());
  return cache_add_script(std::move(r));
}

// Compares addresses and never reads through s, so a test may ask about a record that trimming has
// already deleted.
bool cached(const ScriptData* s) {
  std::vector<ScriptDataEntry> all;
  collect_script_data(all, script_free_priority, false);
  for (const auto& e : all)
    if (e.script == s) return true;
  return false;
}

// Set by a test after its scope is built, because the CacheScope constructor clears it again.
bool g_profiling = false;
bool profiling() { return g_profiling; }

// The base constructor resets the script state first, then a fresh hook set goes in whose one
// changed member is the profiling hook.
struct CacheScope : ScriptScope {
  CacheScope() {
    g_profiling = false;
    ScriptEngineHooks h;
    h.profiling_on = profiling;
    set_script_engine_hooks(h);
  }
};

// The limit is inclusive: 65536 unused words stay, 65537 are trimmed, and with profiling on even
// 200000 stay. While the record is retained its words count as loaded but not as unused, so the
// trim can come only with the release.
TEST(ScriptCache, TrimsAboveTheLimitOnly) {
  struct Case {
    std::int32_t size;
    bool profiling;
    bool trimmed;
  };
  const Case cases[] = {{65536, false, false}, {65537, false, true}, {200000, true, false}};
  for (const Case& c : cases) {
    CacheScope scope;
    g_profiling = c.profiling;
    ScriptData* s = add_record(3, c.size);
    retain_script_data(*s);
    EXPECT_EQ(unused_script_words(), 0);
    EXPECT_EQ(loaded_script_words(), c.size);
    release_script_data(*s);
    EXPECT_EQ(cached(s), !c.trimmed) << c.size;
    EXPECT_EQ(cached_script_count(), c.trimmed ? 0 : 1);
    EXPECT_EQ(unused_script_words(), c.trimmed ? 0 : c.size);
    EXPECT_EQ(loaded_script_words(), c.trimmed ? 0 : c.size);
  }
}

// With the clock at 10, the expected keys follow age minus size / 64, lowest freed first. For
// fresh that is 0 - 640/64 = -10, and for old it is -9 - 64/64 = -10, a tie. For ancient the
// clamped age gives -400 - 1 = -401. A stale record and a referenced one get the fixed keys -1e9
// and 1e9, which put them at the two ends whatever their size or age.
TEST(ScriptCache, FreeingOrder) {
  CacheScope scope;
  for (int i = 0; i < 10; ++i) advance_script_use_clock();
  ScriptData* fresh = add_record(1, 640, 10);         // key -10
  ScriptData* old = add_record(2, 64, 1);             // age -9, key -10: after fresh (walking order)
  ScriptData* ancient = add_record(513, 64, -1000);  // age clamped to -400
  ScriptData* stale = add_record(-4, 64000, 10);
  ScriptData* running = add_record(5, 6400, 0);
  retain_script_data(*running);
  EXPECT_DOUBLE_EQ(script_free_priority(*fresh), -10);
  EXPECT_DOUBLE_EQ(script_free_priority(*ancient), -401);
  EXPECT_DOUBLE_EQ(script_free_priority(*stale), -1e9);
  EXPECT_DOUBLE_EQ(script_free_priority(*running), 1e9);
  std::vector<ScriptDataEntry> list;
  collect_script_data(list, script_free_priority, false);
  std::vector<ScriptData*> order;
  for (const auto& e : list) order.push_back(e.script);
  EXPECT_EQ(order, (std::vector<ScriptData*>{stale, ancient, fresh, old, running}));
  // With true as the last argument, the list holds just the record that has a trigger type.
  old->last_trigger_type = "npc";
  collect_script_data(list, script_free_priority, true);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].script, old);
}

TEST(ScriptCache, StaleGoesFirstAndTrimmingStopsAtTheTarget) {
  CacheScope scope;
  // Without the stale rule the larger record would go first.
  ScriptData* big = add_record(2, kUnusedScriptWordsTarget - 1);
  ScriptData* stale = add_record(-3, 16385);
  ScriptData* trigger = add_record(4, 1);
  // The one-word record tips the total over the limit: (target - 1) + 16385 + 1 = 65537. Freeing
  // stale takes off 16385 and lands exactly on the target, so big must survive.
  retain_script_data(*trigger);
  release_script_data(*trigger);  // 65537 unused words
  EXPECT_FALSE(cached(stale));
  EXPECT_TRUE(cached(big));
  EXPECT_EQ(unused_script_words(), kUnusedScriptWordsTarget);
}

TEST(ScriptCache, TrimmingStopsAtTheFirstReferencedRecord) {
  CacheScope scope;
  ScriptData* a = add_record(1, 10);
  ScriptData* b = add_record(2, 20);
  ScriptData* held = add_record(3, 30);
  retain_script_data(*held);
  // The argument is the number of unused words that may remain. The two free records hold 10 + 20
  // words, and either one alone is still above 1, so both have to go. The held record's 30 words
  // are not unused, and it is left without a report.
  free_unused_scripts(1);
  EXPECT_FALSE(cached(a));
  EXPECT_FALSE(cached(b));
  EXPECT_TRUE(cached(held));
  EXPECT_TRUE(scope.sink.empty());
  // Freeing everything still refuses a referenced record, and says so.
  free_unused_scripts(0);
  EXPECT_TRUE(cached(held));
  EXPECT_TRUE(scope.sink.has(ErrorLevel::BugScreen, "DELETE_SCRIPTDATA: nonzero refcount=1 for [id 3]"))
      << scripttest::all_texts(scope.sink);
  EXPECT_EQ(cached_script_count(), 1);
  EXPECT_EQ(loaded_script_words(), 30);
  // The first release brings the count to 0 and makes the 30 words unused. The second must neither
  // push the count below 0 nor add the words again.
  release_script_data(*held);
  release_script_data(*held);  // an extra release changes nothing
  EXPECT_EQ(held->refcount, 0);
  EXPECT_EQ(unused_script_words(), 30);
  // Empties the cache whatever the sizes, so held must not be used after this call.
  reset_script_interpreter();
  EXPECT_EQ(cached_script_count(), 0);
  EXPECT_EQ(loaded_script_words(), 0);
}

// Deletes a record from inside the chain first, then the last one added, then the first one added.
// Both ends and the middle of the links are covered this way, and the lookups in between show that
// the rest of the chain is still reachable.
TEST(ScriptCache, ChainsLinkAndUnlink) {
  CacheScope scope;
  // One chain: 7, 519 and 1031 share bucket 7, and a stale 7 too.
  ScriptData* s7 = add_record(7, 1);
  ScriptData* s519 = add_record(519, 1);
  ScriptData* stale = add_record(-7, 1);
  ScriptData* s1031 = add_record(1031, 1);
  EXPECT_EQ(cache_find_script(7), s7);
  EXPECT_EQ(cache_find_script(519), s519);
  EXPECT_EQ(cache_find_script(-7), stale);
  DELETE_SCRIPTDATA(s519);
  EXPECT_EQ(cache_find_script(519), nullptr);
  DELETE_SCRIPTDATA(s1031);
  EXPECT_EQ(cache_find_script(7), s7);
  DELETE_SCRIPTDATA(s7);
  EXPECT_EQ(cache_find_script(-7), stale);
  EXPECT_EQ(cached_script_count(), 1);
}

std::vector<std::string> g_prompts;
// What the prompt hook returns: 0 stands for the first choice, 1 for the second.
std::int32_t g_answer = 0;
std::vector<std::string> g_overlays;

std::int32_t prompt(const std::string& text, const std::string& a, const std::string& b) {
  g_prompts.push_back(text + "|" + a + "|" + b);
  return g_answer;
}
// std::to_string writes six decimals, so 2.5 seconds is recorded as 2.500000.
void overlay(const std::string& text, double seconds) { g_overlays.push_back(text + "|" + std::to_string(seconds)); }

struct ReloadScope : CacheScope {
  ReloadScope() {
    g_prompts.clear();
    g_overlays.clear();
    g_answer = 0;
    // Starts from the hooks already installed, so the profiling hook set by CacheScope stays in
    // place.
    ScriptEngineHooks h = script_engine_hooks();
    h.two_choice_prompt = prompt;
    set_script_engine_hooks(h);
    GfxLibHooks g = gfxlib_hooks();
    g.show_overlay_message = overlay;
    set_gfxlib_hooks(g);
  }
  // Overwrites the same 7.qsz on each call, which is how a test changes a script behind the
  // cache's back.
  void write(const char* code) { assemble(std::string("script 7 ext qsz\ncode ") + code + "\n", tmpdir()); }
};

const char kNew[] =
    "These scripts were modified but are in use and can't be reloaded yet:\n[id 7] |OK|Don't tell me again";

// Follows one referenced record through three edits of its file. A changed file turns the record's
// id negative, which frees the positive id for a new record while the old code stays loaded. When
// the file matches the old record again, the id turns positive and the pending flag clears.
TEST(ScriptReload, RunningScriptKeepsItsCodeUntilItEnds) {
  ReloadScope scope;
  scope.write("do(1)");
  ScriptData* old = load_script(7, true);
  ASSERT_NE(old, nullptr);
  retain_script_data(*old);
  scope.write("do(1, 2)");
  set_scripts_reload_pending(true);
  // Taken before the reload, since the reload has to change the key even though the one script in
  // use could not be replaced.
  std::string key = script_archive_key();
  reload_scripts(false);
  EXPECT_EQ(g_prompts, std::vector<std::string>{kNew});
  EXPECT_TRUE(scripts_reload_pending());
  EXPECT_NE(script_archive_key(), key);
  EXPECT_EQ(old->id, -7);
  // The old code is untouched. do(1) takes 3 words for the do node, 1 for the argument offset and
  // 3 for the number, 7 in all; do(1, 2) takes 3 + 2 + 6 = 11.
  EXPECT_EQ(old->size, 7);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::DebugLine, "not reloading script [id 7] because it's in use: refcount=1"));
  // The next start gets the new file; both records share the chain.
  ScriptData* fresh = load_script(7, true);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->size, 11);
  EXPECT_EQ(cache_find_script(-7), old);
  // Changed again while still running: listed as an earlier change.
  scope.write("do(1, 2, 3)");
  reload_scripts(false);
  ASSERT_EQ(g_prompts.size(), 2u);
  EXPECT_EQ(g_prompts[1], "These scripts modified earlier still can't be reloaded:\n[id 7] |OK|Don't tell me again");
  EXPECT_EQ(cache_find_script(7), nullptr);  // the unreferenced new record went
  // Changed back: the running record loses its stale mark.
  scope.write("do(1)");
  reload_scripts(false);
  EXPECT_EQ(g_prompts.size(), 2u);
  EXPECT_EQ(old->id, 7);
  EXPECT_FALSE(scripts_reload_pending());
  EXPECT_EQ(g_overlays.back(), "Scripts successfully reloaded|2.500000");
  // A release does not delete the record; its few words are far below the trimming limit, so it
  // stays cached.
  release_script_data(*old);
  EXPECT_EQ(cached_script_count(), 1);
}

// Script 7 is changed and script 8 loses its file, both while referenced. A vanished file is
// logged but does not make its record stale: script 8 keeps its id, and the overlay counts 1
// script, not 2.
TEST(ScriptReload, DontTellMeAgainAndVanishedFiles) {
  ReloadScope scope;
  scope.write("do(1)");
  ScriptData* a = load_script(7, true);
  retain_script_data(*a);
  scope.assemble("script 8 ext qsz\ncode do(2)\n", scope.tmpdir());
  ScriptData* b = load_script(8, true);
  retain_script_data(*b);
  scope.write("do(5)");
  ASSERT_TRUE(delete_file(scope.tmpdir() + "/8.qsz"));
  g_answer = 1;
  reload_scripts(false);
  ASSERT_EQ(g_prompts.size(), 1u);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::DebugLine, "reload_scripts: [id 8] no longer exists!"));
  EXPECT_EQ(b->id, 8);
  // Told not to tell: the next report is an overlay, unless a user asks.
  reload_scripts(false);
  EXPECT_EQ(g_prompts.size(), 1u);
  EXPECT_EQ(g_overlays.back(), "1 scripts not reloaded (see F5 menu)|2.500000");
  // A reload with true prompts in spite of the earlier choice. Answering 0 there also turns the
  // prompts back on, so the following reload with false prompts again.
  g_answer = 0;
  reload_scripts(true);
  EXPECT_EQ(g_prompts.size(), 2u);
  reload_scripts(false);
  EXPECT_EQ(g_prompts.size(), 3u);
  release_script_data(*a);
  release_script_data(*b);
}

}  // namespace
