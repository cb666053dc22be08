/*
 * Checks the text made for a runtime error and the exit hook that reports a pending one. The text
 * tests format error kinds with different parts of the location missing. The hook tests install
 * runtime_fault_hook in the single exit-hook slot, around other hooks, then run the slot and look
 * at g_ran to see which of them were called. FaultHookScope resets the slot and the list at the
 * start of a hook test, as both are shared by the whole process.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/runtime_faults.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "os/exit_hook.h"

namespace {

struct FaultTextCase {
  int kind, line;
  const char* module;
  const char* routine;
  const char* expected;
};

class RuntimeFaultText : public testing::TestWithParam<FaultTextCase> {};

TEST_P(RuntimeFaultText, Formats) {
  const FaultTextCase& c = GetParam();
  EXPECT_EQ(runtime_fault_text(c.kind, c.line, c.module, c.routine), c.expected);
}

// A line of 0 or less is left out. An empty module drops the routine as well, as kind 17 with
// routine "R" shows. Kinds 18 and -1 have no name and get no brackets, while kind 0 gets empty
// ones.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RuntimeFaultText,
    testing::Values(
        FaultTextCase{6, 12, "M", "R", "Aborting due to runtime error 6 (out of bounds array access) at line 12 of M::R()"},
        FaultTextCase{7, 0, "M", "R", "Aborting due to runtime error 7 (null pointer access) in M::R()"},
        FaultTextCase{7, 3, "M", "", "Aborting due to runtime error 7 (null pointer access) at line 3 of M()"},
        FaultTextCase{0, 0, "", "", "Aborting due to runtime error 0 ()"},
        FaultTextCase{17, -1, "", "R", "Aborting due to runtime error 17 (end of file)"},
        FaultTextCase{18, 5, "", "", "Aborting due to runtime error 18 at line 5"},
        FaultTextCase{-1, 0, "M", "", "Aborting due to runtime error -1 in M()"},
        FaultTextCase{9, 0, "", "", "Aborting due to runtime error 9 (\"interrupted\" signal)"},
        FaultTextCase{10, 0, "", "", "Aborting due to runtime error 10 (\"illegal instruction\" signal)"},
        FaultTextCase{11, 0, "", "", "Aborting due to runtime error 11 (\"floating point error\" signal)"},
        FaultTextCase{12, 0, "", "", "Aborting due to runtime error 12 (\"segmentation violation\" signal)"},
        FaultTextCase{13, 0, "", "", "Aborting due to runtime error 13 (\"termination request\" signal)"},
        FaultTextCase{14, 0, "", "", "Aborting due to runtime error 14 (\"abnormal termination\" signal)"},
        FaultTextCase{15, 0, "", "", "Aborting due to runtime error 15 (\"quit request\" signal)"}));

// The module name alone is longer than the limit, so the cut falls inside it and the start of the
// text survives.
TEST(RuntimeFaultText, IsCutAt1023Characters) {
  std::string module(2000, 'm');
  std::string text = runtime_fault_text(6, 12, module, "R");
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.rfind("Aborting due to runtime error 6 (out of bounds array access) at line 12 of mmm", 0), 0u);
}

TEST(RuntimeFaultText, EveryKindFromZeroToSeventeenHasItsOwnName) {
  // Starts at 1, because kind 0 is formatted with empty brackets.
  for (int a = 1; a <= 17; a++) {
    EXPECT_STRNE(runtime_fault_kind_name(a), "") << a;
    for (int b = 1; b < a; b++) EXPECT_STRNE(runtime_fault_kind_name(a), runtime_fault_kind_name(b));
  }
}

std::vector<std::string> g_ran;
void earlier_hook() { g_ran.push_back("earlier"); }
void backend_hook();
// The hook that was in the slot before backend_hook, which has to be called in turn to keep the
// chain going.
ExitHook g_backend_previous = nullptr;
void backend_hook() {
  g_ran.push_back("backend");
  if (g_backend_previous) g_backend_previous();
}

struct FaultHookScope {
  FaultHookScope() {
    testkit::reset_through_core();
    g_ran.clear();
  }
  // Resets again on leaving, so that no hook of this test stays installed for the next.
  ~FaultHookScope() { testkit::reset_through_core(); }
};

TEST(RuntimeFaultHook, InstallingTwiceKeepsTheChain) {
  FaultHookScope scope;
  set_exit_hook(earlier_hook);
  EXPECT_TRUE(install_runtime_fault_hook());
  // The second call must not record the hook as its own predecessor, or running it would lead back
  // to itself and lose earlier_hook.
  EXPECT_TRUE(install_runtime_fault_hook());
  EXPECT_EQ(exit_hook(), &runtime_fault_hook);
  run_exit_hook();
  // Ran once: the earlier hook, and the slot is handed back to it.
  EXPECT_EQ(g_ran, (std::vector<std::string>{"earlier"}));
  EXPECT_EQ(exit_hook(), &earlier_hook);
}

TEST(RuntimeFaultHook, StaysFirstWhenABackendPutsItsHookInFront) {
  FaultHookScope scope;
  install_runtime_fault_hook();
  g_backend_previous = set_exit_hook(backend_hook);
  // The backend now leads to the fault hook, and installing again puts the fault hook in front of
  // the backend. That makes a circle: the backend calls the fault hook back, which must not start
  // the backend a second time. A single "backend" in g_ran shows that it ends.
  install_runtime_fault_hook();
  EXPECT_EQ(exit_hook(), &runtime_fault_hook);
  run_exit_hook();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"backend"}));
}

TEST(RuntimeFaultHook, APendingFaultIsAFatalBugAndIsTakenOnce) {
  FaultHookScope scope;
  testkit::MessageSinkScope sink;
  set_exit_hook(earlier_hook);
  install_runtime_fault_hook();
  set_pending_fault("\nAborting due to runtime error 7 (null pointer access)\n\n");
  run_exit_hook();
  EXPECT_FALSE(fault_pending());
  // A pending fault is reported instead of passing control on, so the earlier hook does not run.
  EXPECT_TRUE(g_ran.empty());
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::FatalBug, "\nAborting due to runtime error 7 (null pointer access)\n\n"}}));
}

TEST(RuntimeFaultHook, RemovingRestoresThePreviousHook) {
  FaultHookScope scope;
  set_exit_hook(earlier_hook);
  install_runtime_fault_hook();
  remove_runtime_fault_hook();
  EXPECT_EQ(exit_hook(), &earlier_hook);
  // Removing a hook that is no longer installed must leave the slot alone.
  remove_runtime_fault_hook();
  EXPECT_EQ(exit_hook(), &earlier_hook);
}

}  // namespace
