// The engine's own data files and folders, the asset folder, and the short
// descriptions that come with a game: browse.txt, distrib.reld and the
// engine-version node; also writing a list of text lines to a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

// The first of name, "data/" + name, the program's folder + name and the
// program's folder + "data/" + name that is a file (or a folder); "" when
// none is, announced with report. An absolute name or one with a ".."
// component is never tried.
std::string find_data_file_or_dir(const std::string& name, bool folder, bool report);
std::string finddatafile(const std::string& name, bool report);
std::string finddatadir(const std::string& name, bool report);
// The program's "data" folder, else "data" in the current folder (made when
// missing); "" when it can't be made.
std::string asset_data_dir();
// The chosen file relative to the asset folder ("/" separated); "" with a
// notification when it does not resolve to a path inside that folder, or
// with the same text in the log alone when not notify (while a document
// loads, nothing pops up).
std::string check_asset_path(const std::string& path, bool notify = true);

// Record n of a browse.txt (path "": the working folder's), at most 38
// characters; "" when missing.
std::string read_browse_txt(const std::string& path, std::int32_t record);
std::string read_game_long_name(const std::string& path);
std::string game_display_name(const std::string& default_name);
void write_browse_record(const std::string& path, std::int32_t record, const std::string& text);

struct DistribState {
  std::string pkgname, gamename, author, email, website, description, more_description, license,
      copyright_year;
};
// The distribution record of the game in the working folder, defaults
// filled in.
void distrib_reld_path(DistribState& state);
void load_distrib_state(DistribState& state, RELOAD::ReloadNode* root);

// Sets the child name of parent to "MAVERLIN" with this build's details,
// unless the node was written by a newer build.
void write_version_info_node(RELOAD::ReloadNode* parent, const std::string& name);
// This build's revisions as write_version_info_node stores them.
constexpr std::int64_t kBuildDate = 20210909;
constexpr std::int64_t kBuildRevision = 12407;
constexpr std::int64_t kBuildBranchRevision = 12407;

// Each text with backslash escapes (\\, \n, \r) and a single line feed.
bool write_lines_to_file(const std::vector<std::string>& lines, const std::string& file);
