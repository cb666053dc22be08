/*
 * Checks how arguments are split into options and kept arguments. strip_option_prefix decides what
 * looks like an option; process_raw_arguments offers each option to a callback with the next
 * argument, or with an empty value if that one is missing or looks like an option too. The answer
 * says how many arguments to take: 0 leaves the option in the list, 1 takes it alone, 2 takes its
 * value as well. process_command_line works on the process's own arguments, so its tests run
 * cmdline_helper as a child process and read what it prints.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/config.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;
using Offer = std::pair<std::string, std::string>;

TEST(StripOptionPrefix, Table) {
  // At most two characters come off, so "---x" keeps one dash. A leading slash marks an option
  // only if no other slash follows, which lets absolute paths through; after a dash, later slashes
  // don't matter.
  const struct {
    const char* in;
    bool is_option;
    const char* out;
  } cases[] = {
      {"--zoom", true, "zoom"}, {"-zoom", true, "zoom"}, {"/zoom", true, "zoom"},
      {"/-x", true, "x"},       {"-", true, ""},         {"--", true, ""},
      {"zoom", false, "zoom"},  {"", false, ""},         {"a-b", false, "a-b"},
      {"---x", true, "-x"},
      {"/tmp/logs", false, "/tmp/logs"}, {"/a/", false, "/a/"}, {"-a/b", true, "a/b"},
  };
  for (const auto& c : cases) {
    std::string arg = c.in;
    EXPECT_EQ(strip_option_prefix(arg), c.is_option) << c.in;
    EXPECT_EQ(arg, c.out) << c.in;
  }
}

// Records every offer and answers from a table of known options.
struct Recorder {
  std::vector<Offer> offers;
  std::vector<std::pair<std::string, int>> answers;
  // The callback holds a pointer to this Recorder, which must outlive it. Answers are looked up at
  // each call, and an option not listed gets 0.
  OptionCallback callback() {
    return [this](const std::string& opt, const std::string& value) {
      offers.emplace_back(opt, value);
      for (const auto& a : answers)
        if (a.first == opt) return a.second;
      return 0;
    };
  }
};

TEST(ProcessRawArguments, OptionWithValueIsConsumedAndTheGamePathKept) {
  Recorder r;
  r.answers = {{"zoom", 2}};
  // The old content must be gone afterwards: the list is replaced, not added to.
  Strings args = {"stale"};
  process_raw_arguments(args, r.callback(), {"-zoom", "3", "games/castle.rpg"});
  EXPECT_EQ(r.offers, (std::vector<Offer>{{"zoom", "3"}}));
  EXPECT_EQ(args, (Strings{"games/castle.rpg"}));
}

TEST(ProcessRawArguments, ValuesThatLookLikeOptionsAreNotOffered) {
  Recorder r;
  Strings args;
  // -5 is taken for an option named 5, so --n gets no value from it.
  process_raw_arguments(args, r.callback(), {"-a", "-b", "--n", "-5", "/w", "/x", "-last"});
  EXPECT_EQ(r.offers, (std::vector<Offer>{{"a", ""}, {"b", ""}, {"n", ""}, {"5", ""},
                                          {"w", ""}, {"x", ""}, {"last", ""}}));
  // Nothing was known, so every argument stays, dashes and all.
  EXPECT_EQ(args, (Strings{"-a", "-b", "--n", "-5", "/w", "/x", "-last"}));
}

TEST(ProcessRawArguments, AnAbsolutePathIsAValueAndAGameNotAnOption) {
  Recorder r;
  r.answers = {{"log", 2}};
  Strings args;
  process_raw_arguments(args, r.callback(), {"-log", "/tmp/logs", "/games/castle.rpg", "/f"});
  EXPECT_EQ(r.offers, (std::vector<Offer>{{"log", "/tmp/logs"}, {"f", ""}}));
  EXPECT_EQ(args, (Strings{"/games/castle.rpg", "/f"}));
}

TEST(ProcessRawArguments, AnswerOneTakesTheOptionAloneAndLeavesItsValue) {
  Recorder r;
  r.answers = {{"f", 1}, {"zoom", 2}};
  Strings args;
  // After -f answers 1, game.rpg is looked at again by itself and kept, though it was offered as
  // the value.
  process_raw_arguments(args, r.callback(), {"-f", "game.rpg", "--zoom", "2", "-unknown", "x"});
  EXPECT_EQ(r.offers,
            (std::vector<Offer>{{"f", "game.rpg"}, {"zoom", "2"}, {"unknown", "x"}}));
  EXPECT_EQ(args, (Strings{"game.rpg", "-unknown", "x"}));
}

TEST(ProcessRawArguments, AnswerBeyondTheEndAndNegativeAnswersEndCleanly) {
  Recorder r;
  r.answers = {{"end", 2}, {"bad", -1}};
  Strings args;
  // A negative answer works like 0, and the 2 for -end takes just the one argument left.
  process_raw_arguments(args, r.callback(), {"-bad", "v", "-end"});
  EXPECT_EQ(r.offers, (std::vector<Offer>{{"bad", "v"}, {"end", ""}}));
  EXPECT_EQ(args, (Strings{"-bad", "v"}));
}

}  // namespace

namespace {

TEST(ProcessCommandLine, ArgumentsFileLinesComeFirstAndTheListSkipsAnEmptyArgument) {
  testkit::TempDir dir;
  const std::string file = dir.file("maverlin_arguments.txt");
  ASSERT_TRUE(testkit::write_file(file, "-f\r\n--zoom\r\n4\r\n"));
  auto r = testkit::run_tool({"env", "MVL_ARGS_FILE=" + file,
                              testkit::helper_program("cmdline_helper"), "-zoom", "2",
                              "games/castle.rpg", "-x", "", "after-the-empty-one"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "f=\n"          // the next line is an option, so no value
            "zoom=4\n"
            "zoom=2\n"
            "x=after-the-empty-one\n"  // the empty argument is gone, not a value
            "arg:games/castle.rpg\n"
            "arg:-x\n"
            "arg:after-the-empty-one\n");

  // A file that can't be found adds no arguments and isn't an error.
  auto without = testkit::run_tool({"env", "MVL_ARGS_FILE=" + dir.file("missing.txt"),
                                    testkit::helper_program("cmdline_helper"), "game.rpg"});
  ASSERT_EQ(without.status, 0);
  EXPECT_EQ(without.out, "arg:game.rpg\n");
}

// A blank line in the arguments file is no argument either: kept, it
// would reach the game choice as an empty path.
TEST(ProcessCommandLine, BlankLinesOfTheArgumentsFileAreSkipped) {
  testkit::TempDir dir;
  const std::string file = dir.file("maverlin_arguments.txt");
  ASSERT_TRUE(testkit::write_file(file, "-f\r\n\r\n\nmygame.rpg\r\n\r\n"));
  auto r = testkit::run_tool({"env", "MVL_ARGS_FILE=" + file, testkit::helper_program("cmdline_helper"), "x"});
  ASSERT_EQ(r.status, 0);
  // -f gets mygame.rpg from across the blank lines; its answer of 1 leaves the name to be kept.
  EXPECT_EQ(r.out,
            "f=mygame.rpg\n"
            "arg:mygame.rpg\n"
            "arg:x\n");
}

}  // namespace
