// Who enlarges the picture: the backend, or SDL's renderer in the window.
// sdl12-compat shows the SDL 1.2 screen through an SDL 2 renderer; one that
// draws with the graphics card (OpenGL, OpenGL ES) enlarges a texture for
// next to nothing, so handing it the unzoomed picture saves uploading zoom²
// times the pixels. The software renderer enlarges slower than the backend
// does, and so does the dummy driver's, so there the backend zooms.
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_internal.h"

namespace {

// SDL 2's SDL_RendererInfo as its ABI lays it out; SDL 2 is sdl12-compat's
// own library, whose header this program does not see.
struct Sdl2RendererInfo {
  const char* name;
  Uint32 flags;
  Uint32 num_texture_formats;
  Uint32 texture_formats[16];
  int max_texture_width;
  int max_texture_height;
};
constexpr Uint32 kSdl2RendererAccelerated = 0x2;

bool set_to(const char* name, const char* a, const char* b = nullptr) {
  const char* v = std::getenv(name);
  return v && (std::strcmp(v, a) == 0 || (b && std::strcmp(v, b) == 0));
}

// Sets a variable for the one SDL call that reads it, unless the user set
// it: theirs stays, and ours never reaches a program the player starts.
class EnvForCall {
 public:
  EnvForCall(const char* name, const std::string& value) : name_(name) {
    if (value.empty() || std::getenv(name)) return;
    setenv(name, value.c_str(), 1);
    set_ = true;
  }
  ~EnvForCall() {
    if (set_) unsetenv(name_);
  }
  EnvForCall(const EnvForCall&) = delete;
  EnvForCall& operator=(const EnvForCall&) = delete;

 private:
  const char* name_;
  bool set_ = false;
};

}  // namespace

bool sdl_renderer_is_accelerated() {
  // Only an SDL 2 that sdl12-compat has loaded already is asked.
  void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (!sdl2) return false;
  using GetRenderer = void* (*)(SDL_Window*);
  using GetRendererInfo = int (*)(void*, Sdl2RendererInfo*);
  const auto get_renderer = reinterpret_cast<GetRenderer>(dlsym(sdl2, "SDL_GetRenderer"));
  const auto get_info = reinterpret_cast<GetRendererInfo>(dlsym(sdl2, "SDL_GetRendererInfo"));
  SDL_Window* window = SDL12COMPAT_GetWindow();
  void* renderer = get_renderer && window ? get_renderer(window) : nullptr;
  Sdl2RendererInfo info{};
  const bool accelerated = renderer && get_info && get_info(renderer, &info) == 0 &&
                           (info.flags & kSdl2RendererAccelerated) != 0;
  dlclose(sdl2);
  return accelerated;
}

bool sdl_user_env_keeps_backend_zoom() {
  // A scaling of the user's own applies on top of the backend's zoom, and a
  // filter other than the nearest pixel would show another picture.
  if (std::getenv("SDL12COMPAT_WINDOW_SCALING")) return true;
  if (std::getenv("SDL12COMPAT_SCALE_METHOD") && !set_to("SDL12COMPAT_SCALE_METHOD", "nearest")) return true;
  return std::getenv("SDL_RENDER_SCALE_QUALITY") && !set_to("SDL_RENDER_SCALE_QUALITY", "nearest", "0");
}

std::int32_t sdl_wanted_window_scale() {
  // sdl12-compat scales no resizable window and fills a fullscreen display
  // its own way; smoothing is the backend's own filter.
  const bool sdl_scales = sdl.renderer_scales && !sdl.user_env_keeps_zoom && sdl.windowed && !sdl.resizable &&
                          (sdl.smooth != 1 || sdl.zoom == 1);
  return sdl_scales ? sdl.zoom : 1;
}

SDL_Surface* sdl_set_video_mode(int w, int h, int bpp, Uint32 flags, std::int32_t window_scale) {
  // sdl12-compat reads the window's scaling at every mode it sets, and its
  // texture takes the filter when the mode makes it.
  const bool scaled = window_scale > 1;
  EnvForCall scaling("SDL12COMPAT_WINDOW_SCALING", scaled ? std::to_string(window_scale) : "");
  EnvForCall filter("SDL_RENDER_SCALE_QUALITY", scaled ? "nearest" : "");
  return SDL_SetVideoMode(w, h, bpp, flags);
}

void sdl_warp_mouse(XYPair screen_point) {
  SDL_WarpMouse(static_cast<Uint16>(screen_point.x * sdl.window_scale),
                static_cast<Uint16>(screen_point.y * sdl.window_scale));
}
