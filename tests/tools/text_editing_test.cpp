/*
 * Checks the text editing helpers by pressing fake keys, handing them strings and comparing exact
 * results. The first half puts scancodes and typed text into a fake input device, runs one tick,
 * then calls the editor, with the clipboard faked by two globals. The second half switches the
 * font type in the current font bitmap and compares decoded, escaped, filtered or imported text,
 * with messages caught by a sink. The fixtures and tests put back what they replace, because the
 * font type, hooks and editor state are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/input_fixture.h"
#include "graphics/screens/hosttools.h"
#include "graphics/text/fonts.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/slice_lookup.h"
#include "tools/text_editing.h"
#include "tools/tools_floor.h"

namespace {

using std::int32_t;

// Scancodes as press and release take them. Typed characters travel separately as a UTF-16 string,
// so V and C serve here just for the Ctrl shortcuts.
constexpr int32_t kBackspace = 14, kCtrl = 29, kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79,
                  kDown = 80, kDelete = 83, kV = 47, kC = 46, kEnter = 28;

// The clipboard lives at namespace scope because the backend slots get lambdas without captures.
std::string g_clipboard;
// Kept apart from the text so that a missing clipboard (null) and an empty one ("") can both be
// tested.
bool g_has_clipboard = false;

// Each edit is one tick of input followed by one editor call, with text and cursor carried over
// between calls by the test itself.
class Editing : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    add_textinput_slot();
    // Reset before as well as after each test: the paste test expects that nothing has been copied
    // yet.
    reset_tools_floor_state();
    g_clipboard.clear();
    g_has_clipboard = false;
    fakegfx::set_slot(&BackendProcs::io_get_clipboard_text, []() -> char* {
      if (!g_has_clipboard) return nullptr;
      // The extra byte carries the terminating null. Nothing here frees the copy, so it belongs to
      // whoever asked for it.
      char* copy = static_cast<char*>(std::malloc(g_clipboard.size() + 1));
      std::memcpy(copy, g_clipboard.c_str(), g_clipboard.size() + 1);
      return copy;
    });
    fakegfx::set_slot(&BackendProcs::io_set_clipboard_text, [](const char* text) {
      g_clipboard = text ? text : "";
      g_has_clipboard = true;
    });
  }
  void TearDown() override {
    reset_tools_floor_state();
    InputTest::TearDown();
  }
  // One tick with the keys newly down (and the held ones still down),
  // typing text, then the keys released.
  void keys(std::initializer_list<int32_t> scancodes, const std::u16string& text = u"") {
    for (int32_t sc : scancodes) press(sc);
    // Assigned even when empty, so text typed in an earlier call isn't delivered again.
    fakeinput::dev.typed = text;
    tick(16, true);
    // The keys go up before the editor runs, so the editor has to work from what the tick
    // recorded.
    for (int32_t sc : scancodes) release(sc);
  }
  // One stredit frame after those keys, Ctrl held when asked.
  int32_t edit(std::string& text, int32_t& cursor, std::initializer_list<int32_t> scancodes, bool ctrl = false,
               const std::u16string& typed = u"", int32_t max_length = 100, int32_t lines = 1) {
    // Ctrl goes down before the tick inside keys(), otherwise the other key would arrive without
    // it.
    if (ctrl) press(kCtrl);
    keys(scancodes, typed);
    if (ctrl) release(kCtrl);
    return stredit(text, cursor, max_length, lines, 40);
  }
};

TEST_F(Editing, WordMovesStopAfterEachSpace) {
  std::string text = "one two three";
  int32_t cursor = 13;
  // The words start at 0, 4 and 8 and the length is 13. Moving left lands on those starts and
  // stays at 0; moving right passes the space too, then stays at 13.
  for (int32_t want : {8, 4, 0, 0}) {
    edit(text, cursor, {kLeft}, true);
    EXPECT_EQ(cursor, want);
  }
  for (int32_t want : {4, 8, 13, 13}) {
    edit(text, cursor, {kRight}, true);
    EXPECT_EQ(cursor, want);
  }
  edit(text, cursor, {kHome}, true);
  EXPECT_EQ(cursor, 0);
  edit(text, cursor, {kRight});
  EXPECT_EQ(cursor, 1);
  edit(text, cursor, {kEnd}, true);
  EXPECT_EQ(cursor, 13);
  EXPECT_EQ(text, "one two three");
}

TEST_F(Editing, DeletionByCharacterAndByWord) {
  struct Case {
    int32_t cursor, key;
    bool ctrl;
    const char* text;
    int32_t cursor_after;
  };
  // Ctrl+Backspace at 8 removes "two " with its space. Ctrl+Delete stops before the next space
  // instead: at 3 it takes " two", and at 4 just "two", which leaves both spaces.
  const Case cases[] = {
      {13, kBackspace, true, "one two ", 8}, {8, kBackspace, true, "one three", 4},
      {3, kDelete, true, "one three", 3},    {3, kBackspace, false, "on two three", 2},
      {3, kDelete, false, "onetwo three", 3}, {0, kBackspace, false, "one two three", 0},
      {13, kDelete, true, "one two three", 13}, {4, kDelete, true, "one  three", 4},
  };
  for (const Case& c : cases) {
    std::string text = "one two three";
    int32_t cursor = c.cursor;
    edit(text, cursor, {c.key}, c.ctrl);
    EXPECT_EQ(text, c.text) << c.cursor << " " << c.key << " " << c.ctrl;
    EXPECT_EQ(cursor, c.cursor_after) << c.cursor << " " << c.key << " " << c.ctrl;
  }
}

TEST_F(Editing, HomeAndEndFollowLineBreaks) {
  struct Case {
    int32_t cursor, key, want;
  };
  // Lines start at 0, 3 and 6. Home from a line's start goes on to the start of the line above (6
  // to 3), while End stops on the line break (3 to 5) or at the text's end (6 to 8).
  for (const Case& c : {Case{6, kHome, 3}, Case{3, kHome, 0}, Case{3, kEnd, 5}, Case{6, kEnd, 8}}) {
    std::string text = "ab\ncd\nef";
    int32_t cursor = c.cursor;
    edit(text, cursor, {c.key}, false, u"", 100, 3);
    EXPECT_EQ(cursor, c.want) << c.cursor << " " << c.key;
  }
}

TEST_F(Editing, LineStepsKeepTheColumnAndEndPastTheLastLine) {
  std::string text = "ab\ncd\nef";
  int32_t cursor = 1;
  // The return value is the cursor's line, counted from 0.
  EXPECT_EQ(edit(text, cursor, {}, false, u"", 100, 3), 0);
  EXPECT_EQ(edit(text, cursor, {kDown}, false, u"", 100, 3), 1);
  EXPECT_EQ(cursor, 4);
  EXPECT_EQ(edit(text, cursor, {kDown}, false, u"", 100, 3), 2);
  EXPECT_EQ(cursor, 7);
  // Down on the last line moves to the end of the text and returns 3, one more than the last
  // line's index.
  EXPECT_EQ(edit(text, cursor, {kDown}, false, u"", 100, 3), 3);
  EXPECT_EQ(cursor, 8);
  edit(text, cursor, {kUp}, false, u"", 100, 3);
  EXPECT_EQ(cursor, 5);  // column 2 of the line above
  edit(text, cursor, {kEnter}, false, u"", 100, 3);
  EXPECT_EQ(text, "ab\ncd\n\nef");
  EXPECT_EQ(cursor, 6);
}

TEST_F(Editing, TypingInsertsAtTheCursorOnlyWhatFits) {
  std::string text = "abcd";
  int32_t cursor = 1;
  edit(text, cursor, {}, false, u"XY");
  EXPECT_EQ(text, "aXYbcd");
  EXPECT_EQ(cursor, 3);
  // Near the limit the text after the cursor stays and the typing is cut.
  text = "abcd";
  cursor = 1;
  // The limit is 6 and 4 characters are present, so two of the three typed ones fit.
  edit(text, cursor, {}, false, u"XYZ", 6);
  EXPECT_EQ(text, "aXYbcd");
  EXPECT_EQ(cursor, 3);
  edit(text, cursor, {}, false, u"Q", 6);
  EXPECT_EQ(text, "aXYbcd");
  // A single line takes no line break; a cursor below 0 is the end.
  cursor = -1;
  edit(text, cursor, {kEnter});
  EXPECT_EQ(text, "aXYbcd");
  EXPECT_EQ(cursor, 6);
}

TEST_F(Editing, PasteReplacesTheWholeTextButNeverWithNothing) {
  std::string text = "one two";
  int32_t cursor = 3;
  edit(text, cursor, {kV}, true);
  EXPECT_EQ(text, "one two");  // no clipboard and nothing copied yet
  g_has_clipboard = true;
  edit(text, cursor, {kV}, true);
  EXPECT_EQ(text, "one two");  // an empty clipboard
  g_clipboard = "x\r\ny\rz \xc3\xa9";
  // Both CR LF and a lone CR become a line feed, and UTF-8 becomes Latin-1. The cursor keeps its
  // index 3 instead of moving to the end of the pasted text.
  edit(text, cursor, {kV}, true);
  EXPECT_EQ(text, "x\ny\nz \xe9");
  EXPECT_EQ(cursor, 3);

  text = "caf\xe9";
  // Copying converts back to UTF-8 for the clipboard and also fills an internal paste buffer with
  // the text.
  edit(text, cursor, {kC}, true);
  EXPECT_EQ(g_clipboard, "caf\xc3\xa9");
  // The copy has just set this flag; clearing it makes the getter return null, which forces the
  // fallback to the paste buffer.
  g_has_clipboard = false;
  text = "other";
  edit(text, cursor, {kV}, true);
  EXPECT_EQ(text, "caf\xe9");  // from the paste buffer
}

TEST_F(Editing, LineEditorWorksAtTheEnd) {
  std::string text = "one two";
  keys({kBackspace});
  // This editor takes no cursor, and its result tells whether the text changed. Typing at the
  // limit of 8 therefore gives false, just like no input.
  EXPECT_TRUE(edit_text_line(text, 20));
  EXPECT_EQ(text, "one tw");
  press(kCtrl);
  keys({kBackspace});
  release(kCtrl);
  EXPECT_TRUE(edit_text_line(text, 20));
  EXPECT_EQ(text, "one ");
  keys({}, u"abcdef");
  EXPECT_TRUE(edit_text_line(text, 8));
  EXPECT_EQ(text, "one abcd");
  keys({}, u"x");
  EXPECT_FALSE(edit_text_line(text, 8));
  keys({});
  EXPECT_FALSE(edit_text_line(text, 8));
}

// Element 0 of the current font bitmap is the font type, which decides the codes above 126 that
// count as printable.
class Codes : public ::testing::Test {
 protected:
  void TearDown() override { current_font_bitmap()[0] = old_type_; }
  static void set_font_type(int32_t type) { current_font_bitmap()[0] = type; }
  std::string decode(const std::string& text, const std::string& context = "") {
    // With warnings off, an unprintable character is logged without a notification.
    bool warnings = false;
    return decode_backslash_codes(text, context, warnings);
  }
  testkit::MessageSinkScope sink_;
  // Read while the fixture is constructed, before a test body can change the type.
  int32_t old_type_ = current_font_bitmap()[0];
};

TEST_F(Codes, EveryCodeSurvivesEscapingUnderBothFontTypes) {
  std::string all;
  // The counter is an int because an unsigned char would wrap at 255 and the loop would not end.
  for (int c = 0; c < 256; c++) all += char(c);
  for (int32_t type : {0, 1}) {
    set_font_type(type);
    const std::string escaped = escape_backslash_codes(all);
    // Type 1 lets codes from 161 up through unescaped. The unsigned loop variable matters, as a
    // signed char would make them negative.
    for (unsigned char c : escaped) EXPECT_TRUE(c == 10 || (c >= 32 && c < 127) || (type == 1 && c > 160));
    EXPECT_EQ(decode(escaped), all) << type;
  }
  EXPECT_TRUE(sink_.empty());
  set_font_type(0);
  // Codes without a letter form become three decimal digits: 0x7f gives 127 and 0xe9 gives 233.
  EXPECT_EQ(escape_backslash_codes("a\\b\n\r\t\x7f\xe9"), "a\\\\b\\n\\r\\t\\127\\233");
  set_font_type(1);
  EXPECT_EQ(escape_backslash_codes("\xa0\xe9"), "\\160\xe9");
}

TEST_F(Codes, BadCodesAreReportedAndSkipped) {
  struct Case {
    const char* text;
    const char* decoded;
    const char* message;  // "" for none
  };
  // A backslash before an unknown letter or a digit above 2 stays as text. Once a number has
  // begun, a bad one is dropped whole, including the offending character, as in "\0a". Tabs fill
  // to the next multiple of four: from column 6 two spaces, from column 0 four.
  const Case cases[] = {
      {"\\x", "\\x", ""},
      {"\\3", "\\3", ""},
      {"\\300", "\\300", ""},
      {"\\065b", "Ab", ""},
      {"\\0a", "", " Bogus backslash ascii escape code in string \"\\0a\""},
      {"\\256", "", " Bogus backslash ascii escape code (larger than 255) in string \"\\256\""},
      {"ab\\", "ab", " Bogus backslash code (mode=1) at end of string \"ab\\\""},
      {"ab\\01", "ab", " Bogus backslash code (mode=2) at end of string \"ab\\01\""},
      {"abcdef\tx", "abcdef  x", ""},
      {"\tx", "    x", ""},
  };
  for (const Case& c : cases) {
    // The sink collects across calls, and each comparison is with the exact list of one decode.
    sink_.clear();
    EXPECT_EQ(decode(c.text), c.decoded) << c.text;
    if (*c.message) {
      EXPECT_EQ(sink_.messages(), (std::vector<testkit::Message>{{ErrorLevel::LogAndPopup, c.message}})) << c.text;
    } else {
      EXPECT_TRUE(sink_.empty()) << c.text;
    }
  }
  sink_.clear();
  // The context goes in front of the message, which explains the leading space in the messages
  // without one.
  EXPECT_EQ(decode("\\0a", "file.txt"), "");
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"file.txt Bogus backslash ascii escape code in string \"\\0a\""});
}

TEST_F(Codes, CharactersTheFontLacksAreLoggedAndWarnedAbout) {
  set_font_type(0);
  EXPECT_EQ(decode("a\xe9"), "a\xe9");
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"decode_backslash_codes: found nonprintable char 233"});
  set_font_type(1);
  sink_.clear();
  EXPECT_EQ(decode("a\xe9\x80"), "a\xe9\x80");
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"decode_backslash_codes: found nonprintable char 128"});

  // Static so that the lambda can reach it without a capture, and cleared because it would outlive
  // a repeated run.
  static std::vector<std::string> shown;
  shown.clear();
  // Starts from a copy of the current hooks so that just the notification is replaced.
  MessageHooks h = message_hooks();
  h.notification = [](const std::string& text) {
    shown.push_back(text);
    return 0;
  };
  set_message_hooks(h);
  bool warnings = true;
  decode_backslash_codes("\x80", "ctx", warnings);
  // Comes before the assertions because ASSERT_EQ leaves the test body when it fails.
  reset_messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "ctx This string contains characters which apparently aren't in your font. Maybe your text editor "
            "saved the file using the wrong encoding? Expected Latin-1. (Press ESC to skip warnings)\n\n\x80");
  EXPECT_TRUE(warnings);
}

TEST_F(Codes, FileLinesAreDecodedOneEach) {
  testkit::TempDir dir;
  {
    // Binary mode keeps the CR LF and the bare LF exactly as written. The inner scope closes the
    // file before it is read.
    std::ofstream out(dir.file("slicelookup.txt"), std::ios::binary);
    out << "first\\nline\r\n\\0a\n\nlast";
  }
  // Six stale entries against four lines in the file show that the vector shrinks as well as being
  // overwritten.
  std::vector<std::string> lines{"stale", "stale", "stale", "stale", "stale", "stale"};
  decoded_lines_from_file(lines, dir.file("slicelookup.txt"));
  EXPECT_EQ(lines, (std::vector<std::string>{"first\nline", "", "", "last"}));
  // The context is the file name without its directory.
  EXPECT_EQ(sink_.texts(),
            std::vector<std::string>{"slicelookup.txt Bogus backslash ascii escape code in string \"\\0a\""});
  decoded_lines_from_file(lines, dir.file("missing.txt"));
  EXPECT_TRUE(lines.empty());
  { std::ofstream empty(dir.file("empty.txt")); }
  lines = {"stale"};
  decoded_lines_from_file(lines, dir.file("empty.txt"));
  EXPECT_TRUE(lines.empty());
}

TEST_F(Codes, TheToolsFloorLendsTheDecoderToTheLookupCodes) {
  reset_slice_lookup_state();
  // The default decoder, remembered so that the reset can be checked against it.
  const auto plain = slice_lookup_hooks().decoded_lines_from_file;
  install_tools_hooks();
  EXPECT_EQ(slice_lookup_hooks().decoded_lines_from_file, &decoded_lines_from_file);
  reset_tools_floor_state();
  EXPECT_EQ(slice_lookup_hooks().decoded_lines_from_file, plain);

  SliceLookupHooks mine;
  mine.decoded_lines_from_file = [](std::vector<std::string>& lines, const std::string&) { lines = {"mine"}; };
  set_slice_lookup_hooks(mine);
  const auto set = slice_lookup_hooks().decoded_lines_from_file;
  // Installing replaces just the default decoder. One set by somebody else stays, and the later
  // reset leaves it alone too.
  install_tools_hooks();
  EXPECT_EQ(slice_lookup_hooks().decoded_lines_from_file, set);
  reset_tools_floor_state();
  EXPECT_EQ(slice_lookup_hooks().decoded_lines_from_file, set);
  reset_slice_lookup_state();
}

TEST_F(Codes, SymbolsSpacesAndUnshownCodesAreRemoved) {
  set_font_type(0);
  const std::string symbols = "`!@#$%^&*()-+=[]{}\\|<>,.;/\"";
  // Underscore, colon, question mark, apostrophe and tilde survive. The flag says whether spaces
  // do.
  EXPECT_EQ(remove_symbol_chars("a" + symbols + "b c_d:e?'~\xe9\x7f\n", false), "abc_d:e?'~");
  EXPECT_EQ(remove_symbol_chars("my door (2)", true), "my door 2");
  set_font_type(1);
  // Under type 1 code 233 is kept but 160 is dropped, the same boundary as in escaping.
  EXPECT_EQ(remove_symbol_chars("caf\xe9 \xa0", false), "caf\xe9");
}

// Shared by the hook lambdas: the menu answer and file to hand back, and the calls received, in
// order.
struct ImportRecord {
  std::int32_t answer = 0;
  std::string file;
  std::vector<std::string> calls;
};
ImportRecord g_import;

TEST_F(Codes, ImportAppendsOrReplacesAfterAsking) {
  testkit::TempDir dir;
  {
    std::ofstream out(dir.file("in.txt"), std::ios::binary);
    out << "new\r\ntext";
  }
  HostToolHooks h;
  h.multiple_choice_menu = [](const std::string& caption, const std::vector<std::string>& choices,
                              std::int32_t default_index, std::int32_t escape_value, const std::string& help_key,
                              const std::string&) {
    g_import.calls.push_back(caption + "|" + choices.at(0) + "|" + choices.at(1) + "|" +
                             std::to_string(default_index) + "|" + std::to_string(escape_value) + "|" + help_key);
    return g_import.answer;
  };
  h.browse = [](std::int32_t kind, const std::string& folder, const std::string& mask, const std::string& key) {
    g_import.calls.push_back("browse " + std::to_string(kind) + "|" + folder + "|" + mask + "|" + key);
    return g_import.file;
  };
  set_host_tool_hooks(h);
  const std::string question =
      "Do you want to append to the text or replace it?|Append|Replace|0|-1|import_string_from_file_append";
  const std::string browsed = "browse 0||*.txt|import_string_from_file";
  struct Case {
    const char* text;
    std::int32_t answer;
    bool chosen;
    const char* result;
    std::vector<std::string> calls;
  };
  // The file's lines come back each ending in a line feed.
  const Case cases[] = {
      {"", 0, true, "new\ntext\n", {browsed}},
      {"old", 0, true, "old\nnew\ntext\n", {question, browsed}},
      {"old", 1, true, "new\ntext\n", {question, browsed}},
      {"old", -1, true, "old", {question}},
      {"old", 1, false, "old", {question, browsed}},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so calls from the previous one don't count.
    g_import = ImportRecord{c.answer, c.chosen ? dir.file("in.txt") : "", {}};
    std::string text = c.text;
    import_string_from_file(text);
    EXPECT_EQ(text, c.result) << c.text << " " << c.answer;
    EXPECT_EQ(g_import.calls, c.calls) << c.text << " " << c.answer;
  }
  reset_host_tool_hooks();
}

}  // namespace
