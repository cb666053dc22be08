// The browser's previewers on their own: the picture's size and scale in
// each mode, where it is drawn, and what a song or effect does without a
// backend that plays it.
#include "tools/file_previewers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/musicformats.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/fake_backend.h"
#include "graphics/images/image_export.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/text_test_util.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"
#include "platform/backend_test_util.h"
#include "platform/music/mixer.h"
#include "platform/music/music.h"
#include "platform/music/sound.h"
#include "tools/browse_list.h"
#include "tools/tools_floor.h"

namespace {

// Expected pixels of the box outline and of the scale caption. They hold only while SetUp's
// replacement of the UI colours with ui_plus_100 is in force.
constexpr int kText = 113, kDisabled = 102;

// Gives the image tests registered pages, a block font and known UI colours, so that drawn results
// can be checked pixel by pixel. The song and effect test uses it too, with no mixer installed.
class PreviewerTest : public fakegfx::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    for (int i = 0; i < 4; i++) {
      // Pages match the 640 by 200 window set below. The local handle is given up once the frame
      // is registered, and drawing is later read back through page_frame(vpage).
      Frame* f = frame_new(640, 200, 1, true);
      register_page(f);
      frame_unload(&f);
    }
    set_window_size_state({640, 200});
    texttest::use_block_fonts();
    // With known values in the UI colours, a pixel read from the page tells which of them drew it.
    for (int n = 0; n < kUiColourCount; n++) uilook()[n] = texttest::ui_plus_100(n);
    // 318 by 198 is the right half of the page less one pixel of outline on each side, which fits
    // the box that starts at x 320.
    state.preview_area = {640 - 322, 200 - 2};
  }
  void TearDown() override {
    // The tools state is reset before the base class takes the graphics down.
    reset_tools_floor_state();
    GfxTest::TearDown();
  }
  // A picture of w by h of one colour, as a Windows bitmap.
  std::string picture(int w, int h) {
    // The name comes from the size alone, so asking twice for one size writes the same file again.
    const std::string path = dir.file(std::to_string(w) + "x" + std::to_string(h) + ".bmp");
    FramePtr f(frame_new(w, h, 1, true));
    // 77 differs from the cleared page's 0 and from kText and kDisabled, so a picture pixel can't
    // be mistaken for background, outline or caption.
    frame_clear(f.get(), 77);
    FRAME_EXPORT_BMP8(path, f.get(), library_master_palette());
    return path;
  }
  testkit::TempDir dir;
  BrowseState state;
};

TEST_F(PreviewerTest, EachKindHasItsPreviewer) {
  struct Row {
    std::int32_t kind;
    const char* is;
  };
  const Row rows[] = {{kBrowseAny, ""},         {kBrowseMusic, "music"},    {kBrowseSfx, "sfx"},
                      {kBrowseRpg, ""},         {kBrowseReload, ""},        {kBrowseScripts, ""},
                      {kBrowseImage, "image"},  {kBrowseScreen, "image"},   {kBrowseMasterPal, "image"},
                      {kBrowsePalettedImage, "image"}, {kBrowseFolder, ""}, {kBrowseTilemap, ""}};
  for (const Row& r : rows) {
    // An empty name in a row stands for no previewer at all. The casts below accept a null pointer
    // and give null, so such rows need no special case.
    const auto p = make_file_previewer(r.kind);
    std::string is;
    if (dynamic_cast<IMAGEPREVIEWER*>(p.get())) is = "image";
    if (dynamic_cast<MUSICPREVIEWER*>(p.get())) is = "music";
    if (dynamic_cast<SFXPREVIEWER*>(p.get())) is = "sfx";
    EXPECT_EQ(is, r.is) << r.kind;
    // Catches a previewer of some other type, which would leave the name empty and pass the
    // comparison above for a kind that should have none.
    EXPECT_EQ(p != nullptr, !is.empty()) << r.kind;
  }
}

TEST_F(PreviewerTest, PicturesShrinkToTheAreaInFullColourAndKeepTheirSizeIn8Bit) {
  struct Row {
    int w, h;
    XYPair area;
    bool eight_bit;
    int want_w, want_h;
    std::string info;
  };
  // The smaller of the two ratios sets the scale: 636 by 100 gives 318/636 = 0.5 against 198/100 =
  // 1.98, hence 318 by 50, and 100 by 792 gives 198/792 = 0.25, hence 25 by 198. A picture that
  // already fits is not enlarged. In 8-bit mode 636 by 100 stays wider than the area.
  const Row rows[] = {
      {636, 100, {318, 198}, false, 318, 50, "50% scale"},
      {100, 792, {318, 198}, false, 25, 198, "25% scale"},
      {100, 50, {318, 198}, false, 100, 50, "100% scale"},
      {636, 100, {318, 198}, true, 636, 100, "100% scale"},
      // No room beside the list: nothing is loaded.
      {100, 50, {0, 198}, false, 0, 0, ""},
      {100, 50, {318, -2}, true, 0, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h) + (r.eight_bit ? " 8-bit" : ""));
    IMAGEPREVIEWER p;
    // A new previewer starts in full colour, so one switch before loading selects 8-bit mode.
    if (r.eight_bit) p.switch_8bit_mode();
    state.preview_area = r.area;
    p.load(picture(r.w, r.h), state);
    // A wanted width of 0 marks the rows with no picture. A mismatch has to stop the test, because
    // the checks below read through the pointer.
    ASSERT_EQ(p.image() != nullptr, r.want_w > 0);
    EXPECT_EQ(p.info_text(), r.info);
    if (!p.image()) continue;
    EXPECT_EQ(p.image()->w, r.want_w);
    EXPECT_EQ(p.image()->h, r.want_h);
    // A frame without a surface counts as 8-bit here, so a full-colour preview must have a surface
    // in another format.
    EXPECT_EQ(p.image()->surf == nullptr || p.image()->surf->format == SF_8bit, r.eight_bit);
  }
}

TEST_F(PreviewerTest, AFileThatCannotBeLoadedShowsNothing) {
  IMAGEPREVIEWER p;
  // A good picture goes in first, so the null image further down proves that a failed load drops
  // the old one rather than leaving it on show.
  p.load(picture(20, 10), state);
  ASSERT_NE(p.image(), nullptr);
  testkit::write_file(dir.file("bad.png"), std::string("not a picture"));
  p.load(dir.file("bad.png"), state);
  EXPECT_EQ(p.image(), nullptr);
  EXPECT_EQ(p.info_text(), "");
  // Nothing to compare: drawing with no picture loaded just has to return.
  p.draw();
}

TEST_F(PreviewerTest, TheModeSwitchSaysWhichModeAndAResizeReloadsOnlyFullColour) {
  IMAGEPREVIEWER p;
  p.switch_8bit_mode();
  EXPECT_TRUE(p.eight_bit_mode());
  EXPECT_EQ(overlay_message().text, "8-bit preview (converted to master palette)");
  p.switch_8bit_mode();
  EXPECT_EQ(overlay_message().text, "32-bit preview (original color)");

  for (bool eight_bit : {false, true}) {
    IMAGEPREVIEWER q;
    if (eight_bit) q.switch_8bit_mode();
    // Cleared for both modes, so a nonzero value afterwards comes from the calls below.
    state.menu.need_update = 0;
    q.resized(state);
    EXPECT_EQ(state.menu.need_update, 0) << "nothing loaded";
    q.load(picture(40, 20), state);
    q.resized(state);
    // A full-colour picture was scaled to the area and must be made again when the area changes,
    // which is requested through need_update. The 8-bit picture doesn't depend on the area, so no
    // update is asked for.
    EXPECT_EQ(state.menu.need_update != 0, !eight_bit);
  }
}

TEST_F(PreviewerTest, ThePictureStandsInABoxRightOfTheList) {
  IMAGEPREVIEWER p;
  // In 8-bit mode the picture keeps its 40 by 20 size and its colour index, so 77 can be looked up
  // directly on the page.
  p.switch_8bit_mode();
  p.load(picture(40, 20), state);
  frame_clear(page_frame(vpage), 0);
  p.draw();
  const Frame* page = page_frame(vpage);
  // The outline box, 42 by 22 at (320, 0), around the picture at (321, 1).
  for (auto [x, y] : {std::pair{320, 0}, {361, 0}, {320, 21}, {361, 21}})
    EXPECT_EQ(gfxtest::pix(page, x, y), kText) << x << "," << y;
  // Opposite corners of the picture: it starts at (321, 1), so its last pixel is at 321 + 39 = 360
  // and 1 + 19 = 20.
  EXPECT_EQ(gfxtest::pix(page, 321, 1), 77);
  EXPECT_EQ(gfxtest::pix(page, 360, 20), 77);
  // One column past the outline, which ends at x 361, the page must still have the 0 it was
  // cleared to.
  EXPECT_EQ(gfxtest::pix(page, 362, 5), 0);
  // "100% scale" ends at the right edge, under the box.
  int rightmost = -1;
  // Searches the eight rows from 23 to 30, below the box's last row 21, for the caption's colour
  // and keeps the largest x found.
  for (int x = 0; x < page->w; x++)
    for (int y = 23; y < 31; y++)
      if (gfxtest::pix(page, x, y) == kDisabled) rightmost = std::max(rightmost, x);
  EXPECT_EQ(rightmost, 640 - 2);  // the block font leaves each cell's last column empty
}

TEST_F(PreviewerTest, SongsAndEffectsWithoutABackendCannotBePreviewed) {
  testkit::write_file(dir.file("song.ogg"), std::string("OggS"));
  MUSICPREVIEWER music;
  music.load(dir.file("song.ogg"), state);
  EXPECT_EQ(state.alert, "Cannot preview this file type");
  // Cleared so that the second check can't pass on the alert left by the music previewer.
  state.alert.clear();
  SFXPREVIEWER sfx;
  sfx.load(dir.file("song.ogg"), state);
  EXPECT_EQ(state.alert, "Cannot preview this file type");
  // -1 means that no sound slot is held.
  EXPECT_EQ(sfx.slot(), -1);
}

}  // namespace

namespace {

// A mixer that opens at once and records what is done to its channels; no
// sample is decoded.
std::vector<std::string> g_mixer_log;
// Number of the next chunk that load_wav hands out. Successive loads get different numbers, so the
// log shows which load was played or freed.
int g_next_chunk = 0;
// Just the addresses are used, as stand-alone handles that chunk() and chunk_index() convert both
// ways. One test can load at most 16 effects before the handles run past the array.
char g_chunks[16];
char g_stream;

Mix_Chunk* chunk(int i) { return reinterpret_cast<Mix_Chunk*>(&g_chunks[i]); }
int chunk_index(Mix_Chunk* c) { return int(reinterpret_cast<char*>(c) - g_chunks); }
void note(const std::string& s) { g_mixer_log.push_back(s); }

// Builds a table of mixer calls that succeed without any audio device. Playing, halting, freeing
// and setting a volume leave a line in g_mixer_log, which the effect test compares in order.
MixerProcs recorded_mixer() {
  MixerProcs p;
  p.was_init = [](std::uint32_t) { return MIXER_SDL_INIT_EVERYTHING; };
  p.open_audio = [](int, std::uint16_t, int, int) { return 0; };
  p.close_audio = [] {};
  // Returning the requested flags unchanged reports every requested decoder as started.
  p.init_decoders = [](int flags) { return flags; };
  p.clear_error = [] {};
  p.get_error = [] { return "injected"; };
  p.sdl_version = [] { return MixerVersion{1, 2, 60}; };
  p.mixer_version = [] { return MixerVersion{1, 2, 12}; };
  p.query_spec = [](int* f, std::uint16_t* fmt, int* ch) {
    *f = 22050;
    *fmt = MIXER_AUDIO_S16LSB;
    *ch = 2;
    // A nonzero result tells the caller that the device is open, so the three values written above
    // count.
    return 1;
  };
  p.decoder_queries = [] { return DecoderQueries{}; };
  p.allocate_channels = [](int n) { return n; };
  // The callback is dropped, which is why halt_channel below has to call sound_channel_finished
  // itself.
  p.channel_finished = [](void (*)(int)) {};
  // The path is ignored; a non-null stream is enough for loading to go on to load_wav.
  p.rw_from_file = [](const char*, const char*) { return reinterpret_cast<SDL_RWops*>(&g_stream); };
  p.load_wav = [](SDL_RWops*, int) { return chunk(g_next_chunk++); };
  p.free_chunk = [](Mix_Chunk* c) { note("free " + std::to_string(chunk_index(c))); };
  p.play_channel = [](int ch, Mix_Chunk* c, int loops, int) {
    note("play " + std::to_string(ch) + " chunk " + std::to_string(chunk_index(c)) + " loops " +
         std::to_string(loops));
    return ch;
  };
  p.paused = [](int) { return 0; };
  p.halt_channel = [](int ch) {
    note("halt " + std::to_string(ch));
    // The real mixer reports a halted channel as finished, so the sound code must hear of it here
    // as well.
    sound_channel_finished(ch);
    return 0;
  };
  p.channel_volume = [](int ch, int v) {
    // A negative volume is a query in SDL_mixer and changes nothing, so it is left out of the log.
    if (v >= 0) note("volume " + std::to_string(ch) + " " + std::to_string(v));
    return v;
  };
  return p;
}

class SfxPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::reset_through_platform();
    g_mixer_log.clear();
    // Numbering restarts with each test, since the expected logs name chunks from 0.
    g_next_chunk = 0;
    // The recorded calls must be in place before music_init, or it would start with whatever mixer
    // the reset left.
    set_mixer_procs(recorded_mixer());
    music_init();
    refresh_music_backend_info();
    // A few bytes will do, because the fake mixer never reads the file.
    testkit::write_file(dir.file("beep.wav"), std::string("RIFF"));
    testkit::write_file(dir.file("beep.mp3"), std::string("ID3"));
  }
  void TearDown() override { backend_test::reset_through_platform(); }
  testkit::TempDir dir;
  BrowseState state;
};

TEST_F(SfxPreviewTest, AnEffectPlaysOnceFromASlotThatUnloadingFrees) {
  // The steps below rest on this: the mixer takes WAV and refuses MP3. If either fails, the logs
  // would mean nothing, so the test stops.
  ASSERT_NE(sound_formats_supported() & FORMAT_WAV, 0);
  ASSERT_EQ(sound_formats_supported() & FORMAT_MP3, 0);
  {
    // The inner block ends the previewer's life before the last checks, so they see what its
    // destructor did.
    SFXPREVIEWER p;
    p.load(dir.file("beep.wav"), state);
    EXPECT_EQ(p.slot(), 0);
    EXPECT_EQ(state.alert, "");
    // The next file first gives the slot back.
    p.load(dir.file("beep.wav"), state);
    EXPECT_EQ(p.slot(), 0);
    // The second load halts channel 0 and frees chunk 0 before it plays chunk 1, so the same slot
    // 0 comes back. In SDL_mixer, loops 0 means played once.
    EXPECT_EQ(g_mixer_log, (std::vector<std::string>{"play 0 chunk 0 loops 0", "volume 0 128", "halt 0", "free 0",
                                                      "play 0 chunk 1 loops 0", "volume 0 128"}));
    g_mixer_log.clear();
    // A format the mixer does not decode plays nothing, the old slot freed.
    p.load(dir.file("beep.mp3"), state);
    EXPECT_EQ(state.alert, "Cannot preview this file type");
    EXPECT_EQ(p.slot(), -1);
    EXPECT_EQ(g_mixer_log, (std::vector<std::string>{"halt 0", "free 1"}));
    g_mixer_log.clear();
    // Becomes chunk 2, as the refused MP3 never reached load_wav and used up no number.
    p.load(dir.file("beep.wav"), state);
  }
  // Deleting the previewer unloads it.
  EXPECT_EQ(g_mixer_log, (std::vector<std::string>{"play 0 chunk 2 loops 0", "volume 0 128", "halt 0", "free 2"}));
  // The slot itself must be empty too, not just its channel halted.
  EXPECT_EQ(sound_slot_data(0), nullptr);
}

}  // namespace
