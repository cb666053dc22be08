#include "core/build_info.h"

#include <cstddef>  // brings in the standard library's configuration macros

#define MVL_STR2(x) #x
#define MVL_STR(x) MVL_STR2(x)

#if defined(__clang__)
#define MVL_COMPILER "clang++ " __clang_version__
#elif defined(__GNUC__)
#define MVL_COMPILER "g++ " __VERSION__
#else
#define MVL_COMPILER "c++"
#endif

// The standard library's release date identifies it better than any number.
#if defined(__GLIBCXX__)
#define MVL_STDLIB " libstdc++ " MVL_STR(__GLIBCXX__)
#elif defined(_LIBCPP_VERSION)
#define MVL_STDLIB " libc++ " MVL_STR(_LIBCPP_VERSION)
#else
#define MVL_STDLIB ""
#endif

// The backend list is the engine's full one (directx, sdl, fb) on every
// platform: saved version descriptions and the editor compare these texts.
const char version_string[] = "MAVERLIN wip 20210909";
const char editor_version_string[] = "MAVERLIN Editor version wip";
const char version_build[] = "20210909.12407 gfx_directx+sdl+fb music_sdl";
const char version_branch[] = "wip";
// A placeholder under the reserved example domain until the project has a
// site of its own.
const char engine_web_address[] = "https://maverlin.example.org";
const char long_version_string[] =
    "MAVERLIN wip 20210909.12407 gfx_directx+sdl+fb/music_sdl " MVL_COMPILER MVL_STDLIB " x86_64";
const char supported_gfx_backends[] = "directx sdl fb ";
