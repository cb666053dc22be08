// What each browse kind lists, and the checks that say what a file found is
// and whether it can be chosen.
#include <array>
#include <cstdint>

#include "core/filelayer.h"
#include "core/fileio.h"
#include "core/filesys.h"
#include "core/musicformats.h"
#include "core/paths.h"
#include "core/strings.h"
#include "core/xypair.h"
#include "gamedata/datapaths.h"
#include "gamedata/tilemaps.h"
#include "graphics/images/image_import.h"
#include "storage/lumps.h"
#include "storage/reload.h"
#include "tools/browse_list.h"

namespace {

constexpr std::int32_t kMusicFormats = FORMAT_BAM | FORMAT_MIDI | FORMAT_XM | FORMAT_IT | FORMAT_MOD | FORMAT_S3M |
                                       FORMAT_OGG | FORMAT_MP3 | FORMAT_WAV;
constexpr std::int32_t kSoundFormats = FORMAT_WAV | FORMAT_OGG | FORMAT_MP3;
// Compared with "greater than", so a compressed sound of exactly 1048576 bytes still passes and
// one of 1048577 is refused.
constexpr std::int64_t kLargestSound = 1048576;
// Lines that count towards the look for script source.
constexpr int kScriptLinesRead = 50;

// How a check refuses a file: the row stays in the list, where the user can see it, and the reason
// becomes its about text.
void fail(BrowseMenuEntry& entry, const std::string& about) {
  entry.kind = kEntryUnselectable;
  entry.about = about;
}

bool extension_is(const std::string& path, const char* ext) {
  return ascii_lowercase(file_extension(path)) == ext;
}

// The file's first bytes (as many as it has, up to count) and its length;
// false when it can't be opened.
bool read_head(const std::string& path, std::size_t count, std::string& head, std::int64_t& length) {
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile held(fnum);
  length = file_length(fnum);
  // The buffer is sized to the request first, as file_read writes straight into it, then cut to
  // what was read: a 3-byte file asked for 7 gives a head of 3 bytes, so comparing it with a
  // longer signature fails without a length test.
  head.assign(count, '\0');
  head.resize(file_read(fnum, head.data(), count));
  return true;
}

std::string image_about(const ImageFileInfo& info) {
  return info.error.empty() ? info.info : info.info + " (" + info.error + ")";
}

void check_image(BrowseMenuEntry& entry, std::int32_t kind, const std::string& path) {
  const ImageFileInfo info = image_file_info(path);
  entry.about = image_about(info);
  if (!info.supported) {
    entry.kind = kEntryUnselectable;
  } else if (kind == kBrowseScreen && !(info.size.x == 320 && info.size.y == 200)) {
    entry.kind = kEntryUnselectable;
  } else if (kind == kBrowsePalettedImage && !info.paletted) {
    fail(entry, "Not paletted: " + entry.about);
  }
}

// Sets the about text and refuses what can't serve as a master palette. Files without the "mas"
// extension are judged as images, and the rest by their first seven bytes alone.
void check_master_palette(BrowseMenuEntry& entry, const std::string& path) {
  if (!extension_is(path, "mas")) {
    const ImageFileInfo info = image_file_info(path);
    entry.about = image_about(info);
    if (!info.supported) {
      entry.kind = kEntryUnselectable;
    } else if (!(info.size.x == 16 && info.size.y == 16)) {
      if (info.bpp <= 8)
        entry.about = std::to_string(info.bpp) + "-bit color " + info.imagetype_name;
      else
        entry.kind = kEntryUnselectable;
    }
    return;
  }
  // The lengths are given because the signatures contain zero bytes; built from the bare literal,
  // each string would end at its first zero and keep three bytes.
  static const std::string kMas("\xFD\x0D\x9E\x00\x00\x00\x06", 7);
  static const std::string kPalEdit("\xFD\xD9\x9E\x00\x00\x07\x06", 7);
  std::string head;
  std::int64_t length = 0;
  // An unreadable file ends with an empty head, which matches neither signature and so is refused
  // below like a damaged one.
  if (!read_head(path, 7, head, length)) head.clear();
  if (head == kMas)
    entry.about = "MAS format";
  else if (head == kPalEdit)
    entry.about = "MAS format (PalEdit)";
  else
    fail(entry, "Not a valid MAS file");
}

// The game's browse.txt, taken out into the temporary folder, names it and
// says what it is; without one the file name stands.
void check_game(BrowseMenuEntry& entry, const std::string& path) {
  const std::string& folder = tmpdir_path();
  if (folder.empty()) return;
  const std::string text = add_trailing_slash(folder) + "browse.txt";
  // A browse.txt left from another game must go first. If this game has none, the file test below
  // would otherwise find the old one and show the wrong name.
  delete_file_if_present(text);
  extract_game_lump(path, "browse.txt", folder, true);
  if (!real_isfile(text)) return;
  entry.caption = read_game_long_name(text);
  entry.about = read_browse_txt(text, 1);
  delete_file_if_present(text);
}

// Whether a text file holds script source: one of the first 50 lines that
// are neither empty nor comments, spaces and tabs left out, begins with a
// keyword. Read a block at a time, keeping no more of a line than a
// keyword's length, so a huge line costs no memory.
bool looks_like_script_source(const std::string& path) {
  // Written in lower case without blanks, because the lines are reduced the same way before the
  // comparison: "Plot Script, 5" is kept as "plotscript,5" and matches "plotscript,".
  static const std::array<std::string, 5> kKeywords = {"include,", "script,", "plotscript,", "globalvariable",
                                                       "defineconstant"};
  constexpr std::size_t kKept = 14;  // the longest keyword
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile held(fnum);
  int counted = 0;
  std::string line;
  // Judges the line gathered so far and clears it for the next. It runs at "\r" and at "\n", so a
  // line ended by both calls it twice; the second call sees an empty line and doesn't count it.
  auto line_ends = [&]() {
    bool source = false;
    if (!line.empty() && line[0] != '#') {
      counted++;
      for (const std::string& k : kKeywords)
        if (line.compare(0, k.size(), k) == 0) source = true;
    }
    line.clear();
    return source;
  };
  char block[4096];
  for (std::size_t n; counted < kScriptLinesRead && (n = file_read(fnum, block, sizeof block)) > 0;) {
    // The limit is tested here as well as per block, since one block of 4096 bytes can hold far
    // more than 50 lines.
    for (std::size_t k = 0; k < n && counted < kScriptLinesRead; k++) {
      const char c = block[k];
      if (c == '\n' || c == '\r') {
        if (line_ends()) return true;
      } else if (c != ' ' && c != '\t' && line.size() < kKept) {
        line += ascii_lower(c);
      }
    }
  }
  // The last line may have no line break and is still waiting to be judged. Once 50 lines have
  // counted, what was gathered after them is left out.
  return counted < kScriptLinesRead && line_ends();
}

void check_tilemap(BrowseMenuEntry& entry, const std::string& path) {
  TilemapInfo info;
  if (!GetTilemapInfo(path, info)) {
    fail(entry, info.error);
    return;
  }
  entry.about = "Size " + xypair_size_str(XYPair{info.width, info.height}) + " tilemap with " +
                std::to_string(info.layer_count) + " layers";
}

// The about text, and whether the file is a RELOAD document that loads.
std::string reload_about(const std::string& path, bool& loadable) {
  loadable = false;
  std::string head;
  std::int64_t length = 0;
  // The four-byte header is tested before the loader is called, so a file of another format gets
  // its own message and isn't parsed at all.
  if (!read_head(path, 4, head, length) || head != "RELD") return "Has no RELOAD file header.";
  RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(path, 0));
  if (!doc) return "Reload document not loadable.";
  RELOAD::ReloadNode* root = RELOAD::DocumentRoot(doc.get());
  if (!root) return "Reload document has broken root node";
  // Set only once there is a root node. The returns above leave it false, which is how the caller
  // tells a reason for refusal from a description.
  loadable = true;
  const std::string name = RELOAD::NodeName(root);
  if (name == "rsav") return "MAVERLIN Save-game";
  if (name == "editor") return "MAVERLIN editor definition file";
  if (!name.empty()) return "RELOAD document (" + name + ")";
  // Reached only when the root node has no name; the file's own name is then the one clue left.
  if (extension_is(path, "slice") || starts_with(filename_of_path(path), "slicetree_"))
    return "Saved slice collection";
  return "RELOAD document";
}

}  // namespace

// The list builder goes through the folder once per mask, so a name that matched two masks of its
// kind would be listed twice. Keep the masks of a kind from overlapping.
std::vector<std::string> browse_kind_masks(std::int32_t kind) {
  switch (kind) {
    case kBrowseMusic:
      return {"*.bam", "*.mid", "*.xm", "*.it", "*.mod", "*.s3m", "*.ogg", "*.mp3", "*.wav"};
    case kBrowseSfx:
      return {"*.wav", "*.ogg", "*.mp3"};
    case kBrowseRpg:
      return {"*.rpg", "*.rpgdir"};
    case kBrowseReload:
      return {"*.reld", "*.reload", "*.slice", "*.rsav", "*.editor", "*.rgfx"};
    case kBrowseScripts:
      return {"*.qs", "*.qsp", "*.qss", "*.txt"};
    case kBrowseImage:
    case kBrowseScreen:
      return {"*.bmp", "*.jpeg", "*.jpg", "*.png"};
    case kBrowseMasterPal:
      return {"*.mas", "*.bmp", "*.png"};
    case kBrowsePalettedImage:
      return {"*.bmp", "*.png"};
    case kBrowseTilemap:
      return {"*.tilemap"};
    default:
      return {};
  }
}

std::string reload_document_about(const std::string& path) {
  bool loadable = false;
  return reload_about(path, loadable);
}

// The row arrives as selectable with its filename set. The checks can only lower it to
// unselectable, and false tells the caller to take the row out again. Kinds without a case here
// are accepted unchanged.
bool check_browse_file(BrowseMenuEntry& entry, std::int32_t kind, const std::string& path) {
  switch (kind) {
    case kBrowseMusic:
      if (!audio_file_valid(path, kMusicFormats)) fail(entry, "Not a valid music file");
      break;
    case kBrowseSfx: {
      std::string head;
      std::int64_t length = 0;
      if (!audio_file_valid(path, kSoundFormats))
        fail(entry, "Not a valid sound file");
      else if (!extension_is(path, "wav") && read_head(path, 0, head, length) && length > kLargestSound)
        fail(entry, "File is too large (limit 1MB)");
      break;
    }
    case kBrowseRpg:
      check_game(entry, path);
      break;
    case kBrowseReload: {
      bool loadable = false;
      entry.about = reload_about(path, loadable);
      if (!loadable) entry.kind = kEntryUnselectable;
      break;
    }
    case kBrowseScripts:
      // Only .txt files are searched for keywords, as the extension is shared with ordinary text.
      // The other script extensions are taken at their word.
      if (extension_is(path, "txt") && !looks_like_script_source(path)) return false;
      entry.about = extension_is(path, "qs") ? "Compiled QuillSpindle scripts" : "QuillSpindle scripts";
      break;
    case kBrowseImage:
    case kBrowseScreen:
    case kBrowsePalettedImage:
      check_image(entry, kind, path);
      break;
    case kBrowseMasterPal:
      check_master_palette(entry, path);
      break;
    case kBrowseTilemap:
      check_tilemap(entry, path);
      break;
    default:
      break;
  }
  return true;
}
