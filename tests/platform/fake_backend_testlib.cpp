// A graphics backend built as a separate library file, as a third party
// would build one: it knows the table's operations only by their exported
// names and C types. MVL_FAKE_GFX_VERSION sets the interface version it
// answers (default 2); MVL_FAKE_GFX_INIT=0 makes gfx_init fail.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
using DebugFunc = void (*)(std::int32_t, const char*);
DebugFunc debug_func = nullptr;
std::int32_t window_state[8] = {8, -1, 0, 0, -1, 640, 400, 2};

void write_text(char* buf, std::int32_t size, const char* text) {
  std::strncpy(buf, text, static_cast<std::size_t>(size));
  buf[size] = 0;
}
}  // namespace

extern "C" {

std::int32_t gfx_getversion() {
  const char* v = std::getenv("MVL_FAKE_GFX_VERSION");
  return v ? std::atoi(v) : 2;
}

void gfx_setdebugfunc(DebugFunc f) { debug_func = f; }

std::int32_t gfx_init(void (*)(), const char*, char* info, std::int32_t size) {
  const char* ok = std::getenv("MVL_FAKE_GFX_INIT");
  if (ok && std::strcmp(ok, "0") == 0) {
    write_text(info, size, "fake refused");
    return 0;
  }
  if (debug_func) debug_func(3, "fake backend: debug callback reached");
  write_text(info, size, "fake backend");
  return 1;
}

void gfx_close() {}
void gfx_setpal(const void*) {}
std::int32_t gfx_screenshot(const char*) { return 0; }
void gfx_setwindowed(std::int32_t) {}
void gfx_windowtitle(const char*) {}
void* gfx_getwindowstate() { return window_state; }
std::int32_t gfx_setoption(const char*, const char*) { return 0; }
const char* gfx_describe_options() { return ""; }
void gfx_printchar(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
#ifndef FAKE_BACKEND_WITHOUT_PRESENT
std::int32_t gfx_present(void*, void*) { return 0; }
#endif
void io_init() {}
void io_setmousevisibility(std::int32_t) {}
void io_setmouse(std::int32_t, std::int32_t) {}
void io_mouserect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
}
