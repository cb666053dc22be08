// What the backends and their selection call in the floors above the
// platform library (the game loop and the built-in tools), which fill these
// when they land. Everything of the graphics library below is called
// directly, its print_message_and_exit hook and the tools' menu
// (graphics/screens/hosttools.h) among it.
#pragma once

#include <cstdint>
#include <string>

struct BackendHostHooks {
  // Whether the player runs under the editor (running_under_editor).
  // Default: false.
  bool (*running_under_editor)() = nullptr;
  // The system clipboard of a window (its X Display and window id), for the
  // backends' clipboard calls. Defaults: the X11 CLIPBOARD selection
  // (platform/clipboard.h).
  char* (*clipboard_get_text)(void* display, unsigned long window) = nullptr;
  std::int32_t (*clipboard_set_text)(void* display, unsigned long window, const char* text) = nullptr;
};
// Replaces all hooks; empty ones take their defaults. Fill one with:
// h = backend_host_hooks(); h.x = ...; set.
void set_backend_host_hooks(const BackendHostHooks& hooks);
const BackendHostHooks& backend_host_hooks();
void reset_backend_host_hooks();
