/*
 * Gives the file browser its previews: a picture drawn to the right of the list, a song, or a
 * sound effect. make_file_previewer picks the class from the browse kind, and the browser then
 * calls load when another file is highlighted and unload when it is left. Each load starts with
 * its own unload, so one preview at most is held, and a failed load leaves none. Results go back
 * through the BrowseState, as an alert text or as a request to load again.
 */
#include "tools/file_previewers.h"

#include <algorithm>
#include <cmath>

#include "core/musicformats.h"
#include "game/state/audio.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/images/image_import.h"
#include "graphics/input/replay.h"
#include "graphics/pages/pages.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "platform/music/music.h"
#include "platform/music/sound.h"
#include "tools/browse_list.h"

namespace {

constexpr std::int32_t kUiDisabled = 2, kUiText = 13;
// Not a game effect's number: the slot is the previewer's alone.
constexpr std::int32_t kPreviewEffectId = -1;
constexpr double kModeMessageSeconds = 3;
const char* const kCannotPreview = "Cannot preview this file type";

}  // namespace

// Needed in the derived class: once the base destructor runs, a virtual call would reach the empty
// FILEPREVIEWER::unload.
IMAGEPREVIEWER::~IMAGEPREVIEWER() { unload(); }

void IMAGEPREVIEWER::load(const std::string& path, BrowseState& state) {
  unload();
  const XYPair area = state.preview_area;
  if (area.x <= 0 || area.y <= 0) return;
  if (eight_bit_) {
    image_.reset(image_import_as_frame(path, library_master_palette(), false, -1));
    // The 8-bit picture is not fitted to the area, so its scale is fixed.
    if (image_) info_ = "100% scale";
    return;
  }
  FramePtr full(image_import_as_frame_32bit(path));
  if (!full) return;
  double scale = 1;
  // The smaller ratio makes both sides fit, and the 1.0 stops small pictures from being enlarged.
  // A 636x200 picture in a 318x198 area has the ratios 0.5 and 0.99, so it becomes 318x100 with
  // "50% scale".
  if (full->w > 0 && full->h > 0) scale = std::min({double(area.x) / full->w, double(area.y) / full->h, 1.0});
  const auto w = std::int32_t(std::lround(full->w * scale)), h = std::int32_t(std::lround(full->h * scale));
  if (w == full->w && h == full->h)
    image_ = std::move(full);
  else if (w > 0 && h > 0)
    image_.reset(frame_scale(full.get(), w, h, library_master_palette(), nullptr));
  if (image_) info_ = std::to_string(std::lround(scale * 100)) + "% scale";
}

void IMAGEPREVIEWER::unload() {
  image_.reset();
  info_.clear();
}

void IMAGEPREVIEWER::draw() {
  if (!image_) return;
  Frame* page = page_frame(vpage);
  if (!page) return;
  draw_box_outline(page, 320, 0, image_->w + 2, image_->h + 2, uilook_at(kUiText));
  // One pixel in from the outline, which is two pixels larger than the picture each way.
  frame_draw_page(image_.get(), nullptr, 321, 1, false, vpage);
  const std::int32_t x = page->w - text_width(info_, 0, false, false);
  print_string_font(info_, x, image_->h + 3, uilook_at(kUiDisabled), vpage, page->w, false, 0);
}

void IMAGEPREVIEWER::resized(BrowseState& state) {
  // Only the 32-bit picture depends on the area's size. The browser's loop sees the flag and loads
  // the file again.
  if (image_ && !eight_bit_) state.menu.need_update = -1;
}

void IMAGEPREVIEWER::switch_8bit_mode() {
  // Changes the mode but not the picture already loaded; the caller has to ask for a reload, as
  // the browser does with need_update.
  eight_bit_ = !eight_bit_;
  show_overlay_message(eight_bit_ ? "8-bit preview (converted to master palette)" : "32-bit preview (original color)",
                       kModeMessageSeconds);
}

MUSICPREVIEWER::~MUSICPREVIEWER() { unload(); }

void MUSICPREVIEWER::load(const std::string& path, BrowseState& state) {
  unload();
  const std::int32_t format = music_format_of_file(path);
  // Formats are bit flags, so one AND tells whether the player supports this one; 0 is ruled out
  // first.
  if (format != 0 && (format & music_formats_supported()) != 0)
    music_play(path, format);
  else
    state.alert = kCannotPreview;
}

void MUSICPREVIEWER::unload() { music_stop(); }

SFXPREVIEWER::~SFXPREVIEWER() { unload(); }

void SFXPREVIEWER::load(const std::string& path, BrowseState& state) {
  unload();
  const std::int32_t format = music_format_of_file(path);
  if (format == 0 || (format & sound_formats_supported()) == 0) {
    state.alert = kCannotPreview;
    return;
  }
  slot_ = sound_load(path, kPreviewEffectId);
  // A negative slot means the load failed; nothing is played, and unload will skip it.
  if (slot_ >= 0) sound_play(slot_, 0, get_sfx_volume());
}

void SFXPREVIEWER::unload() {
  if (slot_ < 0) return;
  sound_stop(slot_);
  sound_free_slot(slot_);
  // Marks the slot as given back, so the destructor does not free it a second time after an
  // explicit unload.
  slot_ = -1;
}

std::unique_ptr<FILEPREVIEWER> make_file_previewer(std::int32_t kind) {
  switch (kind) {
    case kBrowseMusic:
      return std::make_unique<MUSICPREVIEWER>();
    case kBrowseSfx:
      return std::make_unique<SFXPREVIEWER>();
    case kBrowseImage:
    case kBrowseScreen:
    case kBrowseMasterPal:
    case kBrowsePalettedImage:
      return std::make_unique<IMAGEPREVIEWER>();
    default:
      // The browser tests for null before it uses the previewer.
      return nullptr;
  }
}
