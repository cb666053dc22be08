// Drawing a wrapped, marked-up text in the edged font against drawing the
// same glyphs of both layers at places worked out beforehand: what the
// layout, markup and line walk cost on top of the glyph drawing itself.
// Prints "ratio render_text <ours/glyphs>".
#include <benchmark/benchmark.h>

#include <string>
#include <tuple>
#include <vector>

#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/primitives.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"
#include "ratio_reporter.h"

namespace {

constexpr int kLines = 25, kColumns = 40;

// About 25 lines of 40 characters at a wrap width of 40 cells, a colour tag
// every few words.
std::string paragraph() {
  const char* words[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "and", "runs"};
  std::string text;
  int visible = 0;
  for (int i = 0; visible < kLines * kColumns - 60; i++) {
    if (i % 4 == 0) text += "${K" + std::to_string(1 + i % 15) + "}";
    std::string w = words[i % 10];
    text += w + " ";
    visible += int(w.size()) + 1;
  }
  return text;
}

struct Scene {
  std::string text = paragraph();
  FramePtr page{frame_new(kColumns * 8 + 20, kLines * 10 + 40, 1, true)};
  Scene() {
    std::vector<std::int32_t> bitmap(FONT_BITMAP_WORDS);
    get_default_font(bitmap.data());
    rebuild_fonts(bitmap.data());
  }
  ~Scene() { reset_fonts(); }
  void render() {
    PrintState state;
    state.font = get_font(1);
    state.fgcolor = 7;
    RENDER_TEXT(page.get(), state, text, 999999, 0, 0, kColumns * 8 + 1, true, true);
  }
};

std::vector<std::tuple<int, int, int>> g_places;

void ours_render_text(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.render();
    benchmark::ClobberMemory();
  }
}

void peer_render_text(benchmark::State& state) {
  Scene scene;
  // The pen of every main-layer character, as the backend is told of it.
  BackendProcs procs = installed_backend_procs();
  procs.gfx_printchar = [](std::int32_t c, std::int32_t x, std::int32_t y, std::int32_t) {
    g_places.emplace_back(c, x, y);
  };
  install_backend_procs(procs);
  g_places.clear();
  scene.render();
  procs.gfx_printchar = nullptr;
  install_backend_procs(procs);
  const Font* font = get_font(1);
  struct Glyph {
    Frame frame;
    int x, y;
    bool trans;
  };
  std::vector<Glyph> glyphs;
  for (int layer = 0; layer < 2; layer++)
    for (auto [c, x, y] : g_places) {
      const FontLayer* l = font->layers[layer];
      const FontChar& ch = l->chdata[c];
      Frame g = font_glyph(l, c);
      glyphs.push_back(Glyph{g, x + ch.offx, y + ch.offy - font->line_h, true});
    }
  Palette16* pal = palette16_new(16);
  pal->col[1] = 7;
  pal->col[2] = 15;
  Frame* page = scene.page.get();
  for (auto _ : state) {
    get_cliprect(page);
    for (Glyph& g : glyphs) FRAME_DRAW_INTERNAL(&g.frame, library_master_palette(), pal, g.x, g.y, g.trans, page);
    benchmark::ClobberMemory();
  }
  palette16_unload(&pal);
  state.counters["glyphs"] = double(glyphs.size());
}

BENCHMARK(ours_render_text);
BENCHMARK(peer_render_text);

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
