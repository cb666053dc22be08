// A graphics document of 500 walkabout sets (8 frames of 20 by 20, one
// animation each, and default animations) opened and every set read with
// its animations, the defaults through the sprite cache as the game loads
// them, against the document loader alone reading the same file whole.
// Prints "ratio rgfx_500_sets <ours/peer>".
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

constexpr std::int32_t kSets = 500;
constexpr std::int32_t kWalkabout = 4;
std::string g_path;

bool write_document(const std::string& path) {
  RELOAD::DocPtr doc(create_rgfx_document());
  if (!doc) return false;
  RELOAD::ReloadNode* defaults = RELOAD::AppendChildNode(RELOAD::DocumentRoot(doc.get()), "animations");
  RELOAD::ReloadNode* idle = RELOAD::AppendChildNode(defaults, "anim");
  RELOAD::AppendChildString(idle, "name", "idle");
  RELOAD::AppendChildNode(RELOAD::AppendChildNode(idle, "ops"), "frame");
  for (std::int32_t n = 0; n < kSets; n++) {
    FramePtr frames(frame_new(20, 20, 8, true));
    for (std::int32_t f = 0; f < 8; f++)
      for (std::int32_t i = 0; i < 400; i++) frames.get()[f].image[i] = std::uint8_t((n + f * 7 + i) % 16);
    SPRITESET* set = spriteset_for_frame(frames.get());
    set->animations.push_back(
        Animation{"walk", "left", {{animOpFrame, 0, 0}, {animOpWait, 110, 0}, {animOpFrame, 1, 0}, {animOpRepeat, 0, 0}}});
    store_spriteset_in_rgfx(doc.get(), frames.get(), kWalkabout, n, n % 16);
  }
  return RELOAD::SerializeBin(path, doc.get());
}

void ours_rgfx_500_sets(benchmark::State& state) {
  for (auto _ : state) {
    RELOAD::DocPtr doc(load_rgfx_document(g_path, true, RELOAD::LOAD_WHOLE_TREE));
    for (std::int32_t n = 0; n < kSets; n++) {
      FramePtr frames(load_spriteset_from_rgfx(doc.get(), kWalkabout, n, true));
      benchmark::DoNotOptimize(frames.get());
    }
    sprite_empty_cache();
  }
}

void peer_rgfx_500_sets(benchmark::State& state) {
  for (auto _ : state) {
    RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(g_path, RELOAD::LOAD_WHOLE_TREE));
    benchmark::DoNotOptimize(doc.get());
  }
}

BENCHMARK(ours_rgfx_500_sets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_rgfx_500_sets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  install_sprite_cache_hooks();
  std::string folder = (std::filesystem::temp_directory_path() / "mvl_rgfx_bench.XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  g_path = folder + "/walkabouts.rgfx";
  int status = write_document(g_path) ? run_ratio_benchmarks(argc, argv) : 1;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
