// The platform library as a whole.
#pragma once

// Puts every module of the platform library back to its start: audio
// closed, the music backend and the sound slots empty, no backend
// list, nothing current, no library loaded (a loaded one is released, not
// closed), the graphics library's table and backend selection at their
// defaults, the host hooks at their defaults, SDL stopped, the fb backend's
// screen closed, the framebuffer library back to the Xlib one and the
// in-memory one fresh. The program's start-up (and every test after this)
// then calls register_gfx_backends (platform/backends.h).
void reset_platform_library();
