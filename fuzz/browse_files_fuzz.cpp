// One file of arbitrary bytes through everything the file browser and the
// help viewer read from files the user points them at: the browser's checks
// of games (.rpg), RELOAD documents, script sources (.txt), master palettes
// (.mas and images) and tile maps, the file as a help page of the documents
// folder, and its bytes through the backslash decoder. Each check leaves a
// listed entry selectable or not, the extracted game lump never outlives
// its check, a page loads as at most its own bytes and one line feed, and
// decoding gives at most four characters per input character.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/filesys.h"
#include "fuzz_files.h"
#include "graphics/text/fonts.h"
#include "tools/browse_list.h"
#include "tools/help_viewer.h"
#include "tools/text_editing.h"

using fuzzfiles::check;

namespace {

// The folder stands in for the user's home: its Documents/mvlhelp is the
// first help folder, its tmp/ the run's temporary folder.
struct Home {
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  std::string help_page = dir.file("Documents/mvlhelp/fuzzpage.txt");
  std::string tmp = dir.file("tmp");
  Home() {
    ::setenv("HOME", dir.file("").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    check(::mkdir(dir.file("Documents").c_str(), 0700) == 0);
    check(::mkdir(dir.file("Documents/mvlhelp").c_str(), 0700) == 0);
    check(::mkdir(tmp.c_str(), 0700) == 0);
    set_tmpdir_path(tmp + "/");
  }
};

struct KindFile {
  std::int32_t kind;
  const char* name;
};
const KindFile kKindFiles[] = {
    {kBrowseRpg, "game.rpg"},       {kBrowseReload, "doc.reld"},      {kBrowseScripts, "source.txt"},
    {kBrowseMasterPal, "pal.mas"},  {kBrowseMasterPal, "pal.bmp"},    {kBrowseTilemap, "map.tilemap"},
};

bool folder_empty(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_empty(path, ec) && !ec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Home home;
  for (const KindFile& k : kKindFiles) {
    const std::string path = home.dir.file(k.name);
    home.dir.write(path, data, size);
    BrowseMenuEntry entry;
    entry.kind = kEntrySelectable;
    entry.filename = k.name;
    if (check_browse_file(entry, k.kind, path))
      check(entry.kind == kEntrySelectable || entry.kind == kEntryUnselectable);
    check(folder_empty(home.tmp));
  }

  home.dir.write(home.help_page, data, size);
  const std::string page = load_help_file("fuzzpage");
  check(page.size() <= size + 1);

  current_font_bitmap()[0] = size > 0 ? data[0] & 1 : 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool warnings = false;
  check(decode_backslash_codes(text, "fuzz", warnings).size() <= 4 * size);
  close_lazyclosed_files();
  return 0;
}
