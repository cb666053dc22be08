// Graphics documents of 500, 2,000 and 8,000 walkabout sets (8 frames of
// 20 by 20, one animation each, and default animations) opened and every
// set read with its animations, the defaults through the sprite cache as
// the game loads them, against the document loader alone reading the same
// file whole. Prints "ratio rgfx_sets/<sets> <ours/peer>".
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/messages.h"
#include "gamedata/spritesets.h"
#include "graphics/draw/frame.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spriteset.h"
#include "ratio_reporter.h"
#include "storage/reload.h"

namespace {

// Sets up its input in main: one document for each size is written to a fresh temporary folder
// before any benchmark runs. Both benchmarks then find their file through path_of, which needs
// g_folder set first, and they only read it. Each timed pass opens the document and frees it
// again, so both sides pay for the teardown too.
constexpr std::int32_t kSizes[] = {500, 2000, 8000};
// Used for storing and for loading alike, so the sets asked for are those written.
constexpr std::int32_t kWalkabout = 4;
std::string g_folder;

std::string path_of(std::int32_t sets) { return g_folder + "/walkabouts" + std::to_string(sets) + ".rgfx"; }

bool write_document(std::int32_t sets) {
  RELOAD::DocPtr doc(create_rgfx_document());
  if (!doc) return false;
  RELOAD::ReloadNode* defaults = RELOAD::AppendChildNode(RELOAD::DocumentRoot(doc.get()), "animations");
  RELOAD::ReloadNode* idle = RELOAD::AppendChildNode(defaults, "anim");
  RELOAD::AppendChildString(idle, "name", "idle");
  RELOAD::AppendChildNode(RELOAD::AppendChildNode(idle, "ops"), "frame");
  for (std::int32_t n = 0; n < sets; n++) {
    FramePtr frames(frame_new(20, 20, 8, true));
    for (std::int32_t f = 0; f < 8; f++)
      for (std::int32_t i = 0; i < 400; i++) frames.get()[f].image[i] = std::uint8_t((n + f * 7 + i) % 16);
    SPRITESET* set = spriteset_for_frame(frames.get());
    set->animations.push_back(
        Animation{"walk", "left", {{animOpFrame, 0, 0}, {animOpWait, 110, 0}, {animOpFrame, 1, 0}, {animOpRepeat, 0, 0}}});
    store_spriteset_in_rgfx(doc.get(), frames.get(), kWalkabout, n, n % 16);
  }
  return RELOAD::SerializeBin(path_of(sets), doc.get());
}

void ours_rgfx_sets(benchmark::State& state) {
  auto sets = static_cast<std::int32_t>(state.range(0));
  std::string path = path_of(sets);
  for (auto _ : state) {
    RELOAD::DocPtr doc(load_rgfx_document(path, true, RELOAD::LOAD_WHOLE_TREE));
    for (std::int32_t n = 0; n < sets; n++) {
      FramePtr frames(load_spriteset_from_rgfx(doc.get(), kWalkabout, n, true));
      benchmark::DoNotOptimize(frames.get());
    }
    // Emptied within the timed pass, so the next pass can't reuse what this one cached; the frames
    // are already released by then.
    sprite_empty_cache();
  }
}

void peer_rgfx_sets(benchmark::State& state) {
  std::string path = path_of(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(path, RELOAD::LOAD_WHOLE_TREE));
    benchmark::DoNotOptimize(doc.get());
  }
}

// The sizes must be among kSizes, as no other files are written.
BENCHMARK(ours_rgfx_sets)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_rgfx_sets)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  install_sprite_cache_hooks();
  std::string folder = (std::filesystem::temp_directory_path() / "mvl_rgfx_bench.XXXXXX").string();
  // mkdtemp fills in the X's in place, so folder holds the real name only after this.
  if (!mkdtemp(folder.data())) return 1;
  g_folder = folder;
  bool written = true;
  // After one failure the && skips the remaining sizes, and the benchmarks don't run.
  for (std::int32_t sets : kSizes) written = written && write_document(sets);
  int status = written ? run_ratio_benchmarks(argc, argv) : 1;
  std::error_code ignored;
  // Reached after a failed write as well; the error_code overload keeps a failed removal from
  // throwing or changing the exit status.
  std::filesystem::remove_all(folder, ignored);
  return status;
}
