// What this build is: the texts that version screens, crash reports, saved
// documents and the editor link show. Fixed at compile time.
#pragma once

extern const char version_string[];
extern const char editor_version_string[];
// Build date, a dot, the source revision, the graphics backends built in
// joined by "+" with the "gfx_" prefix, a space and the music backend.
extern const char version_build[];
extern const char version_branch[];
// The engine's web address, with no slash at the end: the help and download
// pages that messages point to lie under it.
extern const char engine_web_address[];
// version_string's build with the music backend after a "/", then the build
// tools and the processor family.
extern const char long_version_string[];
// The graphics backend names known to this build, each followed by a space.
extern const char supported_gfx_backends[];
