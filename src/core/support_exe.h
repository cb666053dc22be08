// Finding the helper programs the player hands work to (jpegtran for
// progressive JPEGs, gifsicle for recorded GIFs, zip, unzip, curl), the
// folder of the helpers it keeps itself, their version files, and moving a
// file or folder into place.
#pragma once

#include <string>

// The path of program's executable: the one beside our own executable when
// there is one, else find_support_tool. Only absolute PATH entries are
// searched, so a game's folder as the current directory can never supply
// the program. "" when not found.
std::string find_support_exe(const std::string& program, bool allow_download = false,
                             const std::string& download_location = "");

// The support folder in the program's folder, else the one in the settings
// folder, each created when missing; "" (after an error) when neither can
// be had. No trailing slash.
std::string support_dir();

// The version a helper in the support folder declares in the file beside
// it, the tool's path without its extension + "-version.txt": line 1 the
// number, line 2 the text. Fewer than two lines: 0 and "<unknown>".
int tool_version(const std::string& tool_path, std::string& version_text);

// A usable helper: the support folder's copy when its version reaches the
// tool's minimum; else, for a tool with no minimum, the first on PATH; else
// with download, what the download hook fetched, provided its version
// reaches the minimum (a tool below it is never used). "" otherwise.
std::string find_support_tool(const std::string& name, bool download, const std::string& url);

// Moves a file or a folder to destination, replacing what is there. The
// source is checked first, so a missing source never costs the
// destination. No shell is involved.
bool os_shell_move(const std::string& source, const std::string& destination);

// What find_support_tool calls in the tools floor.
struct SupportToolHooks {
  // Fetches and unpacks a helper into the support folder; its path or "".
  // Default: nothing is downloaded, "".
  std::string (*download_support_tool)(const std::string& name, const std::string& url) = nullptr;
};
const SupportToolHooks& default_support_tool_hooks();
const SupportToolHooks& support_tool_hooks();
void set_support_tool_hooks(const SupportToolHooks& hooks);
void reset_support_tool_hooks();
