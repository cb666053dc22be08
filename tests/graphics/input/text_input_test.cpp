/*
 * Checks the text typed in a tick, cursor visibility, mouse capture, markup tags, and a few logged
 * calls against scripted devices. Input tests fill dev or call press(), then tick() moves the fake
 * clock on and runs SETKEYS, which samples the devices. A device change is therefore seen only if
 * it is made before the tick that should sample it. Results are read from real_input(), from the
 * calls recorded in dev and fakegfx::backend, and from the message sink. Text comes by two routes,
 * a scancode table and the backend's io_textinput slot, and each has its own table of cases.
 */
#include "graphics/input/text_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "graphics/input_fixture.h"
#include "graphics/text/fonts.h"

using namespace fakeinput;

namespace {

constexpr std::int32_t kCtrl = 29, kLeftShift = 42, kAlt = 56, kSpace = 57, kCaps = 58, kNumLock = 69,
                       kScrollLock = 70;

struct KeysCase {
  const char* name;
  std::vector<std::int32_t> held;     // down before the tick
  std::vector<std::int32_t> pressed;  // pressed in the tick
  // Matters for the keypad: scancode 102 types a slash under "sdl" but none under "fb".
  const char* backend;
  std::string text;
};

class TextFromKeys : public InputTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(TextFromKeys, TypesByTheUsTable) {
  const KeysCase& c = GetParam();
  note_current_backend(c.backend, false);
  gfx_options().native_text_input_disabled = true;
  for (std::int32_t k : c.held) press(k);
  // Samples the held keys one tick early, so they are already down when the keys under test
  // arrive. Caps Lock and Num Lock are simulated the same way, by holding their keys.
  tick();
  for (std::int32_t k : c.pressed) press(k);
  tick();
  EXPECT_EQ(real_input().keyboard.text, c.text);
  EXPECT_EQ(getinputtext(), c.text);
}

// Text comes out in scancode order, not press order: {48, 30, 57} types "ab " because 30 is a, 48
// is b and 57 is the space. Shift undoes a held Caps Lock for letters, and Caps Lock leaves digits
// alone.
INSTANTIATE_TEST_SUITE_P(
    TextInput, TextFromKeys,
    ::testing::Values(KeysCase{"Plain", {}, {30}, "sdl", "a"}, KeysCase{"ShiftA", {kLeftShift}, {30}, "sdl", "A"},
                      KeysCase{"CapsA", {kCaps}, {30}, "sdl", "A"},
                      KeysCase{"CapsShiftA", {kCaps, kLeftShift}, {30}, "sdl", "a"},
                      KeysCase{"CapsDigit", {kCaps}, {2}, "sdl", "1"},
                      KeysCase{"ShiftSymbols", {kLeftShift}, {2, 40, 53, 41}, "sdl", "!\"~?"},
                      KeysCase{"PlainSymbols", {}, {12, 13, 26, 39, 43, 51}, "sdl", "-=[;\\,"},
                      KeysCase{"ScancodeOrder", {}, {48, 30, kSpace}, "sdl", "ab "},
                      KeysCase{"AltQ", {kAlt}, {16}, "sdl", "\x8e"}, KeysCase{"AltShiftQ", {kAlt, kLeftShift}, {16}, "sdl", "\xbd"},
                      KeysCase{"AltSlashLast", {kAlt}, {53}, "sdl", "\xb0"},
                      KeysCase{"CtrlTypesNothing", {kCtrl}, {30, kSpace}, "sdl", ""},
                      KeysCase{"KeypadNumLock", {kNumLock}, {105, 116, 55, 74, 78, 102}, "sdl", "*-+/8."},
                      KeysCase{"KeypadShiftNoNumLock", {kLeftShift}, {104}, "sdl", "7"},
                      KeysCase{"KeypadNumLockShift", {kNumLock, kLeftShift}, {104}, "sdl", ""},
                      KeysCase{"KeypadOff", {}, {104, 55}, "sdl", ""},
                      KeysCase{"NoSlashUnderFb", {kNumLock}, {102, 115}, "fb", "0"}),
    [](const ::testing::TestParamInfo<KeysCase>& p) { return std::string(p.param.name); });

struct WideCase {
  const char* name;
  std::u16string typed;
  // Written to the first element of the current font; with 1 the character U+00E9 survives as byte
  // E9, with 0 it becomes "?".
  std::int32_t font_type;
  std::string text;
};

class TickText : public InputTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(TickText, ConvertsToTheFontsCodeSet) {
  const WideCase& c = GetParam();
  add_textinput_slot();
  current_font_bitmap()[0] = c.font_type;
  dev.typed = c.typed;
  tick(16, true);
  EXPECT_EQ(real_input().keyboard.text, c.text);
}

// Characters are either replaced by "?" or dropped without trace. U+00A1 is kept but U+00A0 and
// U+0080 are replaced; U+F700 and U+F746 vanish while U+F747 gives "?". Conversion works per
// UTF-16 unit, so one emoji, a surrogate pair, gives two marks.
INSTANTIATE_TEST_SUITE_P(
    TextInput, TickText,
    ::testing::Values(WideCase{"Latin1Font", u"\u00e9", 1, "\xe9"}, WideCase{"AsciiFont", u"\u00e9", 0, "?"},
                      WideCase{"Latin1Boundary", u"\u00a0\u00a1\u0080", 1, "?\xa1?"},
                      WideCase{"Dropped", u"a\u007f\u0130\uf700\uf746\u001fb", 1, "ab"},
                      WideCase{"AboveLatin1", u"\uf747\u20ac", 1, "??"},
                      WideCase{"Surrogates", u"\U0001F600", 1, "??"}),
    [](const ::testing::TestParamInfo<WideCase>& p) { return std::string(p.param.name); });

using TextInput = InputTest;

// The fake slot erases only what it copied, so the 6 characters left of 70 wait in dev.typed for
// the second tick.
TEST_F(TextInput, TickTextTakesSixtyFourCharactersAtATime) {
  add_textinput_slot();
  dev.typed = std::u16string(70, u'x');
  tick(16, true);
  EXPECT_EQ(real_input().keyboard.text, std::string(64, 'x'));
  tick(16, true);
  EXPECT_EQ(real_input().keyboard.text, std::string(6, 'x'));
}

// The backend offers a plain q while Alt is down, yet the result is the key table's Alt+Q
// character, so the backend's text is discarded for that tick.
TEST_F(TextInput, AltWithPlainTextTypesFromKeys) {
  add_textinput_slot();
  press(kAlt);
  tick(16, true);
  dev.typed.push_back(u'q');
  press(16);
  tick(16, true);
  EXPECT_EQ(real_input().keyboard.text, "\x8e");
}

TEST_F(TextInput, ReadsWithoutTextInputAreLoggedFromTheSecond) {
  // Counts over the whole test, so later expectations include earlier warnings.
  auto warnings = [this] {
    std::int32_t n = 0;
    for (const testkit::Message& m : sink.messages()) n += m.text == "getinputtext: not enabled";
    return n;
  };
  tick(16, false);
  getinputtext();
  EXPECT_EQ(warnings(), 0);
  getinputtext();
  getinputtext();
  EXPECT_EQ(warnings(), 2);
  // A tick with text input on resets the count of unprepared reads: the read at the next tick
  // without it is again a silent first one, and the total stays 2.
  tick(16, true);
  getinputtext();
  tick(16, false);
  getinputtext();
  EXPECT_EQ(warnings(), 2) << "enabling text input starts over";
  EXPECT_EQ(std::count(dev.calls.begin(), dev.calls.end(), "io_enable_textinput -1"), 1);
}

TEST_F(TextInput, CursorVisibility) {
  // A rejected value must neither reach the backend nor replace the stored setting, which stays at
  // its default of -2.
  setcursorvisibility(1);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "Bad setcursorvisibility(1) call"));
  EXPECT_TRUE(fakegfx::backend.mouse_visibility.empty());
  EXPECT_EQ(get_cursorvisibility(), -2);
  hidemousecursor();
  show_mouse_cursor();
  default_mouse_cursor();
  EXPECT_EQ(fakegfx::backend.mouse_visibility, (std::vector<std::int32_t>{0, -1, -2}));
  hidemousecursor();
  EXPECT_EQ(get_cursorvisibility(), 0);
}

TEST_F(TextInput, CaptureHintsInTheTitleAndClampsThePointer) {
  for (const char* name : {"fb", "sdl", "directx"}) {
    note_current_backend(name, false);
    set_window_title("Game");
    // Cleared after the title is set, so only titles sent by the capture itself are compared.
    fakegfx::backend.titles.clear();
    dev.mouserects.clear();
    get_mouse_state().position = XYPair{5, 190};
    // The arguments run left, right, top, bottom, so a pointer at (5, 190) is moved to (10, 150).
    set_mouse_capture(10, 100, 20, 150);
    bool hinted = std::string(name) != "directx";
    EXPECT_EQ(fakegfx::backend.titles,
              hinted ? std::vector<std::string>{"Game (ScrlLock to free mouse)"} : std::vector<std::string>{})
        << name;
    // The hint goes to the backend's title only; the stored title stays as the game set it.
    EXPECT_EQ(window_title(), "Game");
    EXPECT_EQ(mouse_confinement_wanted(), hinted);
    EXPECT_EQ(get_mouse_state().position, (XYPair{10, 150}));
    set_mouse_capture(-1, -1, -1, -1);
    EXPECT_FALSE(mouse_confinement_wanted());
    EXPECT_EQ(dev.mouserects, (std::vector<std::vector<std::int32_t>>{{10, 100, 20, 150}, {-1, -1, -1, -1}}));
    if (hinted) {
      EXPECT_EQ(fakegfx::backend.titles.back(), "Game");
    }
  }
}

TEST_F(TextInput, ScrollLockFreesThePointerAndAClickConfinesItAgain) {
  note_current_backend("sdl", false);
  set_window_title("Game");
  set_mouse_capture(0, 99, 0, 99);
  tick();
  press(kScrollLock);
  tick();
  EXPECT_EQ(dev.mouserects.back(), (std::vector<std::int32_t>{-1, -1, -1, -1}));
  EXPECT_EQ(fakegfx::backend.titles.back(), "Game");
  // Scroll Lock lifts the confinement but keeps the request, which is what lets a later click
  // restore the same rectangle.
  EXPECT_TRUE(mouse_confinement_wanted());
  EXPECT_EQ(real_key(kScrollLock), 1) << "the press is consumed";
  dev.mouserects.clear();
  tick();
  EXPECT_TRUE(dev.mouserects.empty());
  dev.buttons = dev.clicks = 1;
  tick();
  EXPECT_EQ(dev.mouserects, (std::vector<std::vector<std::int32_t>>{{0, 99, 0, 99}}));
  EXPECT_EQ(fakegfx::backend.titles.back(), "Game (ScrlLock to free mouse)");
  // The button must be sampled as up first, so that the next press counts as a second click.
  dev.buttons = 0;
  tick();
  dev.buttons = dev.clicks = 1;
  tick();
  EXPECT_EQ(dev.mouserects.size(), 1u) << "confined already: no second capture";
}

struct TagsCase {
  std::string text, tags;
};

TEST_F(TextInput, MarkupTags) {
  GraphicsHooks g = graphics_hooks();
  // Sets the upper limit for KP tags: KP0 and KP2 are collected, KP3 is not.
  g.highest_sprite_palette = [] { return 2; };
  set_graphics_hooks(g);
  // Unknown letters and out-of-range numbers only skip that tag, so "${X1}${K2}" still gives
  // "${K2}". A malformed number such as "x" or "01" ends the scan, losing valid tags after it.
  const TagsCase cases[] = {
      {"a${K5}b${KB-1}c", "${K5}${KB-1}"},
      {"${K256}x${K255}${K-300}", "${K255}${K-300}"},
      {"${KB256}${KB12}", "${KB12}"},
      {"${F-2}${F-1}${F4}${F5}", "${F-1}${F4}"},
      {"${KP-1}${KP0}${KP2}${KP3}", "${KP0}${KP2}"},
      {"${LM-5}${RM99}", "${LM-5}${RM99}"},
      {"${X1}${K2}", "${K2}"},
      {"${k7}", "${k7}"},
      {"${Kx}${K3}", ""},
      {"${K3", ""},
      {"${K01}${K1}", ""},
      {"ab${K1}", "${K1}"},
      {"${K1}", "${K1}"},
      {"no tags", ""},
  };
  for (const TagsCase& c : cases) EXPECT_EQ(collect_markup_tags(c.text), c.tags) << c.text;
  EXPECT_EQ(strip_text_markup("x${K1}y"), "${K1}");

  // Positions count from 1 and end is one past the closing brace: in "ab${K1}cd" the tag fills 3
  // to 7, so end is 8 and can be passed as the next start.
  std::int32_t pos = 1, end = 0;
  sink.clear();
  ASSERT_TRUE(find_next_markup_tag("ab${K1}cd", pos, end));
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(end, 8);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "at 3 tagend 8"));
  EXPECT_FALSE(find_next_markup_tag("ab${K1}cd", end, pos));
}

TEST_F(TextInput, MarkupWrappers) {
  EXPECT_EQ(color_markup("Hi", 15), "${K15}Hi${K-1}");
  EXPECT_EQ(key_name_markup("Hi", 15), "${K15}Hi${K-1}");
  EXPECT_EQ(background_markup("Hi", 3), "${KB3}Hi${KB-1}");
  EXPECT_EQ(keyboard_button_markup("Hi", 3), "${KB3}Hi${KB-1}");
  EXPECT_EQ(gfxlib_hooks().color_markup("Hi", 4), "${K4}Hi${K-1}");
}

TEST_F(TextInput, SystemErrorIsLoggedWithTheSystemsText) {
  // Set right before the call, since other library calls may overwrite errno.
  errno = ENOENT;
  EXPECT_EQ(report_system_error("Couldn't open x"), -1);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Couldn't open x: No such file or directory"));
}

TEST_F(TextInput, VirtualKeyboardIsLogged) {
  // Static because the slot lambdas capture nothing; cleared because it outlives a single run of
  // the test.
  static std::vector<std::string> calls;
  calls.clear();
  fakegfx::set_slot(&BackendProcs::io_show_virtual_keyboard, [] { calls.push_back("show"); });
  fakegfx::set_slot(&BackendProcs::io_hide_virtual_keyboard, [] { calls.push_back("hide"); });
  fakegfx::set_slot(&BackendProcs::io_remap_touchscreen_button,
                    [](std::int32_t a, std::int32_t b) { calls.push_back(std::to_string(a) + "," + std::to_string(b)); });
  show_virtual_keyboard();
  hide_virtual_keyboard();
  remap_touchscreen_button(3, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide", "3,4"}));
  // The button remap reaches the backend but leaves no message.
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"show_virtual_keyboard", "hide_virtual_keyboard"}));
}

}  // namespace
