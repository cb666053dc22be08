/*
 * Takes screenshots, gives them numbered names, and handles F12 on each presented page. The key
 * check goes through take_screenshot, which reads the settings on first use and then tries the
 * backend or exports the page itself. While F12 is held, further shots collect as temporary files
 * that are later either moved to numbered names or deleted. Settings, the next number and the
 * burst share one state object, which has no lock. The file also saves the shown page as a BMP and
 * stacks a page on an image for the recorders.
 */
#include "graphics/images/screenshots.h"

#include <algorithm>
#include <vector>

#include "core/config.h"
#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/surface.h"
#include "graphics/images/image_export.h"
#include "graphics/images/image_import.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "os/files.h"
#include "os/process.h"

namespace {

constexpr std::int32_t scF12 = 88, scCtrl = 29, scShift = 97;
constexpr std::int32_t kLastNumber = 99999;
// Serves two purposes: a number is taken if a file with one of these endings exists, and a backend
// shot is looked for under them. The list is therefore wider than the formats the setting accepts.
const char* const kBackendExtensions[] = {".bmp", ".png", ".jpg", ".jpeg", ".dds", ".gif"};

// temporaries holds the shots of the current F12 hold that have no final name yet. saved and
// first_saved describe those kept since the last release, for the message shown then.
struct ScreenshotState {
  bool settings_read = false;
  std::string format = ".png";
  bool backend_screenshots = true;
  std::string prefix;
  bool prefix_known = false;
  std::int32_t next_number = 0;
  std::vector<std::string> temporaries;
  std::int32_t saved = 0;
  std::string first_saved;
};
ScreenshotState g_state;

// Runs once until forget_screenshot_settings clears the flag. The setting has no dot and any case:
// "JPG" becomes ".jpg". An unknown format is logged and replaced by ".png".
void read_settings() {
  if (g_state.settings_read) return;
  g_state.settings_read = true;
  std::string format = "." + ascii_lowercase(read_config_str("gfx.screenshot_format", "png"));
  if (format == ".bmp" || format == ".png" || format == ".gif" || format == ".jpg" || format == ".jpeg") {
    g_state.format = format;
  } else {
    debug("Unrecognised/unsupported screenshot_format in config file: " + format);
    g_state.format = ".png";
  }
  g_state.backend_screenshots = read_config_bool("gfx.gfx_" + backend_name() + ".backend_screenshot", true);
}

bool any_backend_file(const std::string& name) {
  return std::any_of(std::begin(kBackendExtensions), std::end(kBackendExtensions),
                     [&](const char* ext) { return is_file(name + ext); });
}

// Four digits, then five, so that no two numbers share a name.
std::string numbered(const std::string& prefix, std::int32_t n) {
  // 7 becomes 0007, while 12345 stays as it is.
  std::string digits = std::to_string(n);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return prefix + digits;
}

void overlay(const std::string& text) { gfxlib_hooks().show_overlay_message(text, 1.5); }

// Moves the collected shots to numbered names in the order they were taken. A shot that gets no
// name or can't be moved is deleted, so the list can be emptied at the end in either case.
void save_temporaries() {
  for (const std::string& temp : g_state.temporaries) {
    std::string name = next_screenshot_name();
    if (name.empty()) {
      delete_file_if_present(temp);
      continue;
    }
    // The ending comes from the temporary file, since a backend may have picked another one than
    // the configured format.
    name += "." + file_extension(temp);
    // One try: the key check runs on the main thread with every page, and a
    // shot that cannot be moved is not worth a pause.
    if (!move_file_once(temp, name)) {
      delete_file_if_present(temp);
      continue;
    }
    if (g_state.saved++ == 0) g_state.first_saved = filename_of_path(name);
  }
  g_state.temporaries.clear();
}

}  // namespace

// Searches upwards from the last number found, so a long series is not tested from 0 on each call.
// A new prefix starts again at 0.
std::string next_screenshot_name() {
  std::string prefix = strip_extension(filename_of_path(gfxlib_hooks().game_source_path()));
  if (prefix.empty()) prefix = "maverlin";
  if (!g_state.prefix_known || prefix != g_state.prefix) {
    g_state.prefix = prefix;
    g_state.prefix_known = true;
    g_state.next_number = 0;
  }
  for (std::int32_t n = g_state.next_number; n <= kLastNumber; n++) {
    std::string name = numbered(prefix, n);
    if (!any_backend_file(name)) {
      // Stores n, not n + 1: a name that is handed out but never used is offered again, and one
      // that was used fails the file test next time.
      g_state.next_number = n;
      return name;
    }
  }
  // Makes later calls return "" at once instead of testing the files again.
  g_state.next_number = kLastNumber + 1;
  return "";
}

std::string take_screenshot(const std::string& basename, std::int32_t page, bool show_message) {
  read_settings();
  std::string base = basename.empty() ? next_screenshot_name() : basename;
  if (base.empty()) return "";
  std::string result;
  if (page == -1 && g_state.backend_screenshots && backend_screenshot(base)) {
    // The backend chooses the ending, so the file it wrote is found by trying the known ones.
    for (const char* ext : kBackendExtensions)
      if (is_file(base + ext)) {
        result = base + ext;
        break;
      }
  } else {
    // Also reached when the backend was asked and declined. Page -1 then means the last shown
    // page.
    result = base + g_state.format;
    Frame* shown = page_frame(page == -1 ? last_shown_page() : page);
    if (shown) frame_export_image(shown, result, screen_palette(), nullptr);
    // A failed export leaves no file behind: nothing was written.
    if (!is_file(result)) result.clear();
  }
  if (show_message) overlay("Saved screenshot " + filename_of_path(result));
  return result;
}

void screenshot_key_check(std::int32_t page) {
  const GfxLibHooks& hooks = gfxlib_hooks();
  std::int32_t f12 = hooks.real_keyval(scF12);
  // F12 is up: shots still temporary are thrown away, so a short tap leaves just the shot saved
  // directly. The message for the whole hold appears now; with four saved it names the first "and
  // 3 more".
  if (!(f12 & 1)) {
    for (const std::string& temp : g_state.temporaries) delete_file_if_present(temp);
    g_state.temporaries.clear();
    if (g_state.saved == 1)
      overlay("Saved screenshot " + g_state.first_saved);
    else if (g_state.saved >= 2)
      overlay("Saved " + g_state.first_saved + " and " + std::to_string(g_state.saved - 1) + " more");
    g_state.saved = 0;
  } else if (hooks.real_keyval(scCtrl) <= 0 && hooks.real_keyval(scShift) <= 0) {
    // Held, but with neither of these two bits set: the shot is provisional. Otherwise the waiting
    // shots are kept first, which gives them lower numbers than the new one.
    if (!(f12 & 6)) {
      // The process id keeps two running copies apart, and the count keeps the shots of one hold
      // apart.
      std::string temp = tmpdir_path() + std::to_string(get_process_id()) + "_tempscreen" +
                         std::to_string(g_state.temporaries.size() + 1);
      std::string written = take_screenshot(temp, page, false);
      if (!written.empty()) g_state.temporaries.push_back(written);
    } else {
      save_temporaries();
      std::string written = take_screenshot("", page, false);
      if (!written.empty() && g_state.saved++ == 0) g_state.first_saved = filename_of_path(written);
    }
  }
  // Done after the tests above, which need the bits. It runs in the other cases too, so a press is
  // not acted on twice.
  hooks.clear_key_press_bits(scF12);
}

void forget_screenshot_settings() { g_state.settings_read = false; }

void export_screen_bmp(const std::string& basename) {
  Frame* shown = page_frame(last_shown_page());
  if (!shown) return;
  std::string name = basename + ".bmp";
  if (shown->surf)
    surface_export_bmp(name, shown->surf, screen_palette());
  else
    FRAME_EXPORT_BMP8(name, shown, screen_palette());
}

Frame* combined_screen(std::int32_t page, const RGBcolor* pal, const std::string& filename) {
  Frame* shown = page_frame(page);
  SurfacePtr image;
  if (shown && real_isfile(filename)) image.reset(image_import_as_surface(filename, true));
  // Also covers a missing page, because the image is loaded only if there is one; shown is not
  // null from here on.
  if (!image) {
    log_message("combined_screen: couldn't read file");
    return nullptr;
  }
  FramePtr below(frame_with_surface(image.get()));
  // As wide as the wider picture and as high as both: a 320x200 page over a 256x192 image gives
  // 320x392. The clear below fills the strip beside the narrower one.
  Frame* out = frame_new(std::max(shown->w, image->width), shown->h + image->height, 1, false, false, true);
  if (!out || !below) {
    // out is a plain pointer and has to be released by hand. below is declared after image, so it
    // goes before the surface it was made from.
    frame_unload(&out);
    return nullptr;
  }
  frame_clear(out, graphics_hooks().uilook(0));
  FRAME_DRAW(shown, pal, nullptr, 0, 0, false, out);
  FRAME_DRAW(below.get(), pal, nullptr, 0, shown->h, false, out);
  return out;
}

void reset_screenshot_state() {
  // The files go first, since the assignment below loses their names.
  for (const std::string& temp : g_state.temporaries) delete_file_if_present(temp);
  g_state = ScreenshotState{};
}
