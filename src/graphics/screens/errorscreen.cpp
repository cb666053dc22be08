/*
 * Reports an error on stderr, in the debug log and, when a display is ready, on a full screen that
 * waits for a key. showerror drives the whole path: it drops silenced call sites, tries the crash
 * report for bugs, guards against re-entry, then draws, waits and either ends the program or
 * restores the game's look. Calls to the display, keyboard and crash reporter go through g_hooks,
 * whose entries must not be null. The silenced sites, last message and report flag last until
 * reset_error_screen.
 */
#include "graphics/screens/errorscreen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/runtime_faults.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/boxes.h"
#include "os/crash.h"

namespace {

constexpr std::size_t kMaxHiddenSites = 10;
constexpr std::int32_t kEscKey = 1;
constexpr std::int32_t kCentred = 40400000;

bool default_save_backtrace() { return save_backtrace(true); }
bool default_display_ready() { return gfx_library_initialised() && !backend_name().empty(); }
void default_show_page(std::int32_t page) { setvispage(page, false); }
std::int32_t default_wait_for_key() { return wait_for_any_key(false, 4); }
std::int32_t no_game_palette() { return -1; }
void no_game_palette_load(std::int32_t) {}

constexpr ErrorScreenHooks kDefaults{
    default_save_backtrace, crash_reporter_loaded, generate_crash_report, default_display_ready,
    centered_message_box,   default_show_page,      default_wait_for_key,  get_quit_request,      no_game_palette,
    no_game_palette_load,
};

ErrorScreenHooks g_hooks = kDefaults;
std::vector<CallSite> g_hidden_sites;
std::string g_last_message;
bool g_report_sent = false;
// 0 when idle, 1 while an error is being handled, 2 once a nested fatal error has begun ending the
// program.
int g_active = 0;

[[noreturn]] void end_program() {
  message_hooks().cleanup_and_terminate(false, 1);
  // _exit neither flushes stdio nor runs exit handlers, so buffered output would be lost without
  // this.
  std::fflush(nullptr);
  _exit(1);
}

bool site_hidden(CallSite site) {
  return std::find(g_hidden_sites.begin(), g_hidden_sites.end(), site) != g_hidden_sites.end();
}

std::string trimmed(const std::string& text) {
  // Trailing newlines go, so "a\n\n" becomes "a"; text of newlines alone finds no position and
  // becomes empty.
  std::size_t end = text.find_last_not_of('\n');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string crash_address() { return kCrashReportEmail; }

// The tables as the game had them, for a run with no game palette to
// reload them from.
struct SavedLook {
  std::int32_t ui[kUiColourCount];
  BoxStyle box[kBoxStyleCount];
};

SavedLook save_look() {
  SavedLook look;
  std::copy(uilook().begin(), uilook().end(), look.ui);
  std::copy(boxlook().begin(), boxlook().end(), look.box);
  return look;
}

void draw_and_wait(const std::string& screen_text, std::int32_t& key) {
  RGBcolor pal[256];
  // The default palette and UI colours must be in force before the clear and the text, since both
  // read their colours from uilook.
  load_default_master_palette(pal);
  set_master_palette(pal);
  default_graphics_hooks().default_uicolors(pal);
  clear_page(vpage, uilook_at(0));
  g_hooks.message_box(screen_text, uilook_at(13), vpage, kCentred, -1, false, true, 4);
  g_hooks.show_page(vpage);
  key = g_hooks.wait_for_key();
}

void restore_game_look(const SavedLook& look) {
  std::int32_t n = g_hooks.game_palette_number();
  // A game with a numbered palette reloads its look; otherwise the tables saved before drawing are
  // copied back.
  if (n >= 0) {
    g_hooks.load_palette_and_uicolors(n);
  } else {
    std::copy(std::begin(look.ui), std::end(look.ui), uilook().begin());
    std::copy(std::begin(look.box), std::end(look.box), boxlook().begin());
  }
  RGBcolor* game = palette_hooks().game_master_palette();
  // With no game palette the default one stays in force.
  if (game) set_master_palette(game);
  // Cleared last, so that the error text is wiped in the restored background colour.
  clear_page(vpage, uilook_at(0));
}

}  // namespace

const char* error_screen_title(bool fatal, bool bug) {
  if (fatal) return bug ? "         --  FATAL BUG  --\n" : "        --  FATAL ERROR  --\n";
  return bug ? "        --  MAVERLIN BUG  --\n" : "           --  ERROR  --\n";
}

bool crash_reporter(const std::string& text) {
  if (!g_hooks.crash_reporter_loaded()) return false;
  return g_hooks.generate_crash_report(text);
}

bool crash_report_sent() { return g_report_sent; }

void showerror(CallSite site, const std::string& text, bool fatal, bool bug) {
  // A fatal error is shown even from a silenced site, and site 0 never counts as silenced.
  if (!fatal && site != 0 && site_hidden(site)) return;
  bool invoked = false, saved = false;
  // Kept from before the attempt below, so that the closing text can tell a report made now from
  // one made earlier.
  const bool sent_before = g_report_sent;
  if (bug && !sent_before) {
    invoked = crash_reporter(text);
    // A failed attempt leaves the flag false, so the next bug tries again; after a success no
    // further report is made.
    g_report_sent = invoked;
    if (!invoked) saved = g_hooks.save_backtrace();
  }
  const std::string full = std::string(bug ? "(BUG) " : "") + (fatal ? "FATAL: " : "ERROR: ") + text;
  std::fprintf(stderr, "%s\n", full.c_str());
  const std::string shown = trimmed(text);

  // An error raised while another is being handled gets no screen and has only its stderr line. A
  // fatal one ends the program at once, and raising the state to 2 first stops a further fatal
  // error during that ending from starting it again.
  if (g_active != 0) {
    if (fatal && g_active == 1) {
      g_active = 2;
      end_program();
    }
    return;
  }
  // Set before debug and the hooks run, so that errors they raise take the nested path above.
  g_active = 1;
  debug(full);

  // Drawing needs a working display and must not call into the backend while it is already
  // running; in either case the error is only logged.
  const char* no_screen = !g_hooks.display_ready() ? "showerror: no display"
                          : inside_backend()       ? "showerror: avoiding gfx backend rentry"
                                                   : nullptr;
  if (no_screen) {
    debug(no_screen);
    g_active = 0;
    if (fatal) end_program();
    return;
  }

  std::string closing;
  if (saved) closing += "\n\nSaved backtrace to " + log_dir() + log_file_name();
  if (!bug)
    closing += "\n\nIf this error is unexpected, please send an e-mail to " + crash_address() + "\n\n";
  else if (invoked)
    closing += "\n\n(Invoked crash reporter)\n\n";
  else if (sent_before)
    closing += "\n\n(Not sending another crash report)\n\n";
  else
    closing += "\n\nPlease report this engine bug by sending an e-mail to " + crash_address() + "\n\n";
  if (fatal) {
    closing += "Press any key to quit.";
  } else {
    // Compared without trailing newlines and with the last message shown on a screen, whichever
    // call site raised it.
    if (shown == g_last_message) closing += "(Error repeated)\n";
    closing +=
        "* Press ESC to hide occurrences of this error and continue.\n* Press Alt-F4 to quit immediately.\n"
        "* Press any other key to try to continue.";
  }
  g_last_message = shown;

  // Must precede draw_and_wait, which overwrites the UI colours and box styles.
  const SavedLook look = save_look();
  std::int32_t key = 0;
  draw_and_wait(error_screen_title(fatal, bug) + shown + closing, key);
  // A quit request made during the wait ends the program even when the error is not fatal.
  if (fatal || g_hooks.quit_requested()) end_program();
  // At most ten sites are silenced; after that ESC merely continues, as it does for site 0.
  if (key == kEscKey && site != 0 && g_hidden_sites.size() < kMaxHiddenSites) {
    g_hidden_sites.push_back(site);
    debug("showerror: hiding this error");
  }
  restore_game_look(look);
  g_active = 0;
}

void take_signal_fault() {
  // A negative kind means no signal is pending.
  int kind = take_pending_signal_fault();
  if (kind >= 0) report_runtime_fault(runtime_fault_text(kind, 0, "", ""));
}

void set_error_screen_hooks(const ErrorScreenHooks& hooks) {
  ErrorScreenHooks h = hooks;
  // Null entries take their defaults, so g_hooks can be called without checks.
  hooks::fill_defaults(h, kDefaults, &ErrorScreenHooks::save_backtrace, &ErrorScreenHooks::crash_reporter_loaded,
                       &ErrorScreenHooks::generate_crash_report, &ErrorScreenHooks::display_ready,
                       &ErrorScreenHooks::message_box, &ErrorScreenHooks::show_page, &ErrorScreenHooks::wait_for_key,
                       &ErrorScreenHooks::quit_requested, &ErrorScreenHooks::game_palette_number,
                       &ErrorScreenHooks::load_palette_and_uicolors);
  g_hooks = h;
}

ErrorScreenHooks error_screen_hooks() { return g_hooks; }

void install_error_screen_hooks() {
  MessageHooks h = message_hooks();
  h.showerror = showerror;
  h.crash_report_sent = crash_report_sent;
  h.crash_reporter = crash_reporter;
  set_message_hooks(h);
}

void reset_error_screen() {
  g_hooks = kDefaults;
  g_hidden_sites.clear();
  g_last_message.clear();
  g_report_sent = false;
  g_active = 0;
}
