// The system clipboard: the CLIPBOARD selection of the X display a window is
// on. The selection is reached through a connection of its own to that
// display (the backend's connection and event queue stay the backend's), and
// while the player holds the selection, other programs' requests for it are
// answered from clipboard_serve_requests, which the backends call from their
// event pumps.
#pragma once

#include <cstdint>

// display: the X Display of the window; window: the window's X id. Either
// missing means there is no clipboard.

// A new UTF-8 text (std::free it), "" when there is none or on any failure.
char* clipboard_get_text(void* display, unsigned long window);
// True when the clipboard holds non-empty text.
bool clipboard_has_text(void* display, unsigned long window);
// Puts UTF-8 text on the clipboard: 0 on success, -1 on failure.
std::int32_t clipboard_set_text(void* display, unsigned long window, const char* text);
// The backends' io_get_clipboard_text and io_set_clipboard_text, through
// BackendHostHooks, for the window a backend's handle routine gives (false
// or a null display: no window, which is logged, gives null and sets nothing).
using WindowHandleFn = bool (*)(void** display, unsigned long* window);
char* window_clipboard_get_text(WindowHandleFn handle);
void window_clipboard_set_text(WindowHandleFn handle, const char* text);
// Answers pending requests for the selection we hold; never waits.
void clipboard_serve_requests();
// Gives up the selection and closes the connection.
void reset_clipboard_state();
