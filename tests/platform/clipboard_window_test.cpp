// The clipboard of the sdl and fb backends' windows on an X server of the
// test's own, checked against xclip: what we put on the CLIPBOARD selection
// xclip reads byte for byte, and what xclip holds we read.
#include "platform/clipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/pages/backend_calls.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/process.h"
#include "platform/backend_test_util.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/gfx_fb.h"
#include "platform/sdl/gfx_sdl.h"
#include "platform/xvfb_env.h"

// Last: its macros (None, Status) would clash with the test headers.
#include <X11/Xlib.h>

namespace {

using backend_test::table;

const auto* const xvfb = ::testing::AddGlobalTestEnvironment(new xvfb_test::XvfbEnvironment({"Xvfb", "xclip"}));

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xvfb_test::XvfbEnvironment::display().empty()) GTEST_SKIP() << "no X server could start (Xvfb and xclip needed)";
    ASSERT_EQ(xvfb_test::start_window(sdl() ? gfx_sdl_setprocptrs : gfx_fb_setprocptrs), "");
    if (!sdl()) return;
    display_ = gfx_sdl_x11_display();
    window_ = gfx_sdl_x11_window();
    ASSERT_NE(display_, nullptr);
    ASSERT_NE(window_, 0u);
  }
  virtual bool sdl() const { return true; }
  void TearDown() override { xvfb_test::stop_window(); }

  // xclip's standard output while the backend pumps its events, which is
  // where our answers to xclip's requests come from.
  std::string xclip_out(const std::string& target) {
    const std::string out = dir_.file("out");
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProcessHandle* p = open_process_redirected("xclip", {"-selection", "clipboard", "-o", "-t", target}, fd, -1);
    close(fd);
    // The sdl backend answers in both, the fb one in io_pollkeyevents.
    for (int i = 0; i < 300 && process_still_running(p, 10); ++i) {
      table().io_waitprocessing();
      table().io_pollkeyevents();
    }
    wait_or_kill_process(p, 0);
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // xclip takes the selection with these bytes and stays to serve them
  // (as target alone when one is given).
  void xclip_in(const std::string& text, const std::string& target = "") {
    const std::string file = dir_.file("in");
    std::ofstream(file, std::ios::binary) << text;
    std::vector<std::string> args = {"-selection", "clipboard", "-i", file};
    if (!target.empty()) args.insert(args.end(), {"-t", target});
    ProcessHandle* p = open_process("xclip", args, false);
    ASSERT_EQ(wait_or_kill_process(p, 5000), 0);
  }
  std::string get() {
    char* text = backend_get_clipboard_text();
    std::string out = text ? text : "(null)";
    std::free(text);
    return out;
  }

  testkit::TempDir dir_;
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

struct TextCase {
  const char* name;
  std::string text;
  std::string latin1;  // its STRING form: Latin-1, "?" for what Latin-1 lacks
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ClipboardText : public Clipboard,
                      public ::testing::WithParamInterface<std::tuple<const char*, TextCase>> {
 protected:
  bool sdl() const override { return std::string(std::get<0>(GetParam())) == "sdl"; }
};

// Lines end in a line feed alone on X11, both ways.
TEST_P(ClipboardText, XclipReadsWhatWeSetAndWeReadWhatItHolds) {
  const std::string& text = std::get<1>(GetParam()).text;
  backend_set_clipboard_text(text.c_str());
  EXPECT_EQ(xclip_out("UTF8_STRING"), text);
  EXPECT_EQ(xclip_out("STRING"), std::get<1>(GetParam()).latin1);
  EXPECT_EQ(get(), text) << "our own selection";
  if (display_) {
    EXPECT_EQ(clipboard_has_text(display_, window_), !text.empty());
  }

  xclip_in(text + "!");
  // xclip's background process takes the selection a moment after the
  // first one has ended.
  std::string got;
  for (int i = 0; i < 100 && (got = get()) != text + "!"; ++i) usleep(20000);
  EXPECT_EQ(got, text + "!");
  if (display_) {
    EXPECT_TRUE(clipboard_has_text(display_, window_));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClipboardText,
    ::testing::Combine(::testing::Values("sdl", "fb"),
                       ::testing::Values(TextCase{"ascii", "Hello, clipboard 123 ~", "Hello, clipboard 123 ~"},
                                         TextCase{"lone_line_feed", "\n", "\n"},
                                         TextCase{"lines", "one\ntwo\n\nthree\r\nfour", "one\ntwo\n\nthree\r\nfour"},
                                         TextCase{"latin1", "café déjà vu ÿ", "caf\xE9 d\xE9j\xE0 vu \xFF"},
                                         // 3 bytes a character in UTF-8, one 16-bit unit in UTF-16.
                                         TextCase{"longer_in_utf8", "日本語のテキスト、€∑", "???????????"},
                                         TextCase{"beyond_16_bits", "smile \xF0\x9F\x98\x80", "smile ?"},
                                         TextCase{"empty", "", ""})),
    [](const auto& c) { return std::string(std::get<0>(c.param)) + "_" + std::get<1>(c.param).name; });

TEST_F(Clipboard, OffersItsTargets) {
  table().io_set_clipboard_text("x");
  EXPECT_EQ(xclip_out("TARGETS"), "TARGETS\nUTF8_STRING\ntext/plain;charset=utf-8\nSTRING\n");
}

// What another program offers as STRING alone is Latin-1.
TEST_F(Clipboard, AStringTargetIsReadAsLatin1) {
  xclip_in("caf\xE9 \xA9", "STRING");
  std::string got;
  for (int i = 0; i < 100 && (got = get()).empty(); ++i) usleep(20000);
  EXPECT_EQ(got, "café ©");
}

// Another program takes the selection and we copy again before our event
// pump has run: the clear still waiting is of the ownership before, so the
// new text stays on offer.
TEST_F(Clipboard, ACopyRightAfterAnotherProgramsKeepsTheSelection) {
  Display* own = XOpenDisplay(xvfb_test::XvfbEnvironment::display().c_str());
  ASSERT_NE(own, nullptr);
  const Atom clipboard = XInternAtom(own, "CLIPBOARD", False);
  ASSERT_EQ(clipboard_set_text(display_, window_, "first"), 0);
  const Window ours = XGetSelectionOwner(own, clipboard);
  xclip_in("theirs");
  for (int i = 0; i < 250 && XGetSelectionOwner(own, clipboard) == ours; ++i) usleep(20000);
  EXPECT_NE(XGetSelectionOwner(own, clipboard), ours) << "xclip never took the selection";
  XCloseDisplay(own);
  ASSERT_EQ(clipboard_set_text(display_, window_, "second"), 0);
  EXPECT_EQ(xclip_out("STRING"), "second");
  EXPECT_EQ(xclip_out("UTF8_STRING"), "second");
  EXPECT_EQ(get(), "second");
}

// A failed set must still close the clipboard, or the next one fails too.
TEST_F(Clipboard, AFailedConversionLeavesTheClipboardUsable) {
  ASSERT_EQ(clipboard_set_text(display_, window_, "before"), 0);
  EXPECT_EQ(clipboard_set_text(display_, window_, "bad \xC3 byte"), -1);
  EXPECT_EQ(xclip_out("UTF8_STRING"), "before");
  EXPECT_EQ(clipboard_set_text(display_, window_, "after"), 0);
  EXPECT_EQ(xclip_out("UTF8_STRING"), "after");
}

TEST_F(Clipboard, WithoutAWindowThereIsNone) {
  testkit::MessageSinkScope sink;
  EXPECT_EQ(clipboard_get_text(nullptr, 0), std::string()) << "a new empty text";
  EXPECT_EQ(clipboard_set_text(nullptr, window_, "x"), -1);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Couldn't open clipboard: no window"));
}

// SDL's dummy video driver and the in-memory framebuffer have no window.
TEST(ClipboardUnavailable, TheBackendWithoutAWindowSaysSo) {
  for (const bool sdl : {true, false}) {
    SCOPED_TRACE(sdl ? "sdl" : "fb");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_test::reset_through_platform();
    if (!sdl) fb_set_library(&fb_memory_library());
    backend_test::install_backend(sdl ? gfx_sdl_setprocptrs : gfx_fb_setprocptrs);
    char info[512] = {};
    ASSERT_NE(table().gfx_init(backend_terminate_callback, "icon", info, 511), 0) << info;
    testkit::MessageSinkScope sink;
    EXPECT_EQ(backend_get_clipboard_text(), nullptr);
    backend_set_clipboard_text(nullptr);
    EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "io_get_clipboard_text: no window, so no clipboard"));
    EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "io_set_clipboard_text: no window, so no clipboard"));
    backend_test::reset_through_platform();
  }
}

}  // namespace
