/*
 * Finds the file holding a numbered song or sound effect in the game's working folder, trying
 * extensions in a fixed order and ignoring case. Songs have a second, older-looking name form
 * built from the archinym hook; a result of "" means nothing was found.
 */
#include "graphics/audio/audiofiles.h"

#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/paths.h"
#include "graphics/sprites/spritefiles.h"

namespace {

std::string no_archinym() { return ""; }

constexpr AudioFileHooks kDefaultHooks{no_archinym};
constinit AudioFileHooks g_hooks = kDefaultHooks;

// The file as it is spelt on disk, or "" when no regular file has the name.
std::string existing_file(const std::string& path) {
  const std::string found = find_path_anycase(path, fileTypeFile);
  return real_isfile(found) ? found : "";
}

std::string first_existing(const std::string& base, std::initializer_list<const char*> extensions) {
  // The order of the list decides between several files: song3.mp3 is taken before song3.ogg.
  for (const char* ext : extensions) {
    std::string found = existing_file(base + ext);
    if (!found.empty()) return found;
  }
  return "";
}

std::string working_folder() { return strip_trailing_slashes(game_file_hooks().working_dir()); }

}  // namespace

std::string find_song_file(std::int32_t song) {
  const std::string folder = working_folder();
  // Without this check an empty folder would turn the search to "/song..." at the root of the file
  // system.
  if (folder.empty()) return "";
  const std::string n = std::to_string(song);
  std::string found =
      first_existing(folder + "/song" + n, {".mp3", ".ogg", ".mod", ".xm", ".s3m", ".it", ".mid", ".bam"});
  if (!found.empty()) return found;
  // The default hook returns "", which turns this fallback off. With archinym "abc", song 3 is
  // looked for as abc.3.
  const std::string archinym = g_hooks.archinym();
  if (archinym.empty()) return "";
  return existing_file(folder + "/" + archinym + "." + n);
}

std::string find_sfx_file(std::int32_t effect) {
  const std::string folder = working_folder();
  if (folder.empty()) return "";
  return first_existing(folder + "/sfx" + std::to_string(effect), {".ogg", ".mp3", ".wav"});
}

void set_audio_file_hooks(const AudioFileHooks& hooks) {
  // Defaults are filled into a copy, leaving the caller's hooks unchanged.
  AudioFileHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &AudioFileHooks::archinym);
  g_hooks = h;
}
const AudioFileHooks& audio_file_hooks() { return g_hooks; }
void reset_audio_file_hooks() { g_hooks = kDefaultHooks; }
