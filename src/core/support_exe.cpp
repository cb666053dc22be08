/*
 * Finds helper programs and moves files or folders into place. A search goes from our own folder
 * to the support folder, then PATH, then the download hook, and stops at the first copy it
 * accepts. A table of minimum versions decides whether a support copy or a download is good enough
 * and whether PATH is tried. Failures come back as an empty path or false, most with a log line or
 * message. The hooks are the one piece of state that changes, and they should be set before a
 * search that may download.
 */
#include "core/support_exe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_dir.h"
#include "os/files.h"

namespace {

const SupportToolHooks kDefaultHooks{
    [](const std::string&, const std::string&) { return std::string(); },
};
SupportToolHooks g_hooks = kDefaultHooks;

struct ToolMinimum {
  const char* name;
  int version;
  const char* text;
};
constexpr ToolMinimum kMinimums[] = {{"zip", 300, "3.0"}, {"rcedit", 10101, "1.1.1"}};

const ToolMinimum* minimum_of(const std::string& name) {
  for (const ToolMinimum& m : kMinimums)
    if (name == m.name) return &m;
  return nullptr;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  // The regular-file test matters because folders usually have the execute permission too. stat
  // follows links, so a link to a program is accepted.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_on_path(const std::string& program) {
  const char* search = std::getenv("PATH");
  if (!search) return "";
  std::string entries = search;
  std::size_t start = 0;
  // The last entry ends at the end of the string, which sets start one past it and ends the loop.
  // An empty PATH gives one empty entry, which is skipped.
  while (start <= entries.size()) {
    std::size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    std::string dir = entries.substr(start, end - start);
    // An empty or relative entry would be looked up from the current directory.
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = add_trailing_slash(dir) + program;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

bool usable_folder(const std::string& dir, bool create) {
  return is_directory(dir) || (create && makedir(dir) == 0 && is_directory(dir));
}

// Looking a tool up never creates the folder; only a download does.
std::string support_folder(bool create) {
  if (!program_dir_path().empty()) {
    std::string here = program_dir_path() + "support";
    if (usable_folder(here, create)) return here;
  }
  std::string there = settings_dir() + "/support";
  return usable_folder(there, create) ? there : "";
}

// A name beside destination that nothing else uses, for the old folder
// while the new one moves in.
std::string aside_name(const std::string& destination) {
  for (int n = 0;; ++n) {
    std::string candidate = destination + ".old" + std::to_string(getpid()) + "-" + std::to_string(n);
    if (get_file_type(candidate) == FILE_TYPE_NONEXISTENT) return candidate;
  }
}

// Uses the form of rename that reports through an error code instead of throwing. The error text
// is changed only on failure.
bool rename_path(const std::string& from, const std::string& to, std::string& error) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) error = ec.message();
  return !ec;
}

}  // namespace

const SupportToolHooks& default_support_tool_hooks() { return kDefaultHooks; }
const SupportToolHooks& support_tool_hooks() { return g_hooks; }
// find_support_tool calls the hook without testing it for null, so the defaults are applied
// straight after the copy.
void set_support_tool_hooks(const SupportToolHooks& hooks) {
  g_hooks = hooks;
  hooks::fill_defaults(g_hooks, kDefaultHooks, &SupportToolHooks::download_support_tool);
}
void reset_support_tool_hooks() { g_hooks = kDefaultHooks; }

// The copy beside our own executable is accepted whatever its version; the minimums apply only
// once the search reaches find_support_tool.
std::string find_support_exe(const std::string& program, bool allow_download,
                             const std::string& download_location) {
  if (!is_plain_filename(program)) return "";
  if (!program_dir_path().empty()) {
    std::string beside = program_dir_path() + program;
    if (is_executable_file(beside)) return beside;
  }
  return find_support_tool(program, allow_download, download_location);
}

std::string support_dir() {
  std::string folder = support_folder(true);
  if (!folder.empty()) return folder;
  showerror_at_caller("Could not find or create a directory for support utilities", false, false);
  return "";
}

int tool_version(const std::string& tool_path, std::string& version_text) {
  std::vector<std::string> lines;
  lines_from_file(lines, strip_extension(tool_path) + "-version.txt", false);
  // A missing or short version file counts as version 0, and so does a first line that isn't a
  // number. That is enough for a tool without a minimum but fails one that has it.
  if (lines.size() < 2) {
    version_text = "<unknown>";
    return 0;
  }
  version_text = lines[1];
  return std::atoi(lines[0].c_str());
}

std::string find_support_tool(const std::string& name, bool download, const std::string& url) {
  if (!is_plain_filename(name)) return "";
  const ToolMinimum* minimum = minimum_of(name);
  // With no minimum the bar is 0, so a tool without a version file still passes. zip needs 300: a
  // copy that declares 232 is logged and ignored, and the search goes on.
  int least = minimum ? minimum->version : 0;
  std::string folder = support_folder(false);
  if (!folder.empty()) {
    std::string candidate = folder + "/" + name;
    if (is_executable_file(candidate)) {
      std::string text;
      int version = tool_version(candidate, text);
      if (version >= least) return candidate;
      char line[1024];
      std::snprintf(line, sizeof line, "Ignoring %s which is version %d, need version %d", candidate.c_str(),
                    version, least);
      debug_at_errlvl(ErrorLevel::LogOnly, line);
    }
  }
  // A PATH copy's version can't be known, so a tool with a minimum never
  // comes from there.
  if (!minimum) {
    std::string found = find_on_path(name);
    if (!found.empty()) return found;
  }
  if (!download) return "";
  std::string fetched = g_hooks.download_support_tool(name, url);
  if (fetched.empty()) return "";
  std::string text;
  int version = tool_version(fetched, text);
  char line[1024];
  std::snprintf(line, sizeof line, "Downloaded %s version %s (%d)", fetched.c_str(), text.c_str(), version);
  debug_at_errlvl(ErrorLevel::LogOnly, line);
  // The fetched copy goes through the same version test as an installed one. It isn't deleted when
  // it fails, just not returned.
  if (version < least) {
    report_engine_bug("Downloaded a fresh copy of " + name + " but it was only version " + text + ", expected >= " +
                      minimum->text);
    return "";
  }
  return fetched;
}

// Three cases: a file onto a file or a free name, a folder onto a free name, and the rest, where
// the destination must first be cleared. The last is needed because a rename can't put a file over
// a folder, or a folder over a file or a filled folder.
bool os_shell_move(const std::string& source, const std::string& destination) {
  int kind = get_file_type(source);
  if (kind != FILE_TYPE_FILE && kind != FILE_TYPE_DIRECTORY) {
    debug_at_errlvl(ErrorLevel::LogOnly, "os_shell_move: src file " + source + " does not exist");
    return false;
  }
  int there = get_file_type(destination);
  std::string error;
  bool moved;
  if (kind == FILE_TYPE_FILE && there != FILE_TYPE_DIRECTORY) {
    // rename replaces an existing file in one step.
    moved = move_file_once(source, destination);
    if (!moved) error = "could not move " + source;
  } else if (there == FILE_TYPE_NONEXISTENT) {
    moved = rename_path(source, destination, error);
  } else {
    // The old one steps aside and is deleted only once the new one is in
    // place; a failed move puts it back.
    std::string aside = aside_name(destination);
    moved = rename_path(destination, aside, error);
    if (moved) {
      moved = kind == FILE_TYPE_FILE ? move_file_once(source, destination) : rename_path(source, destination, error);
      if (!moved) {
        if (error.empty()) error = "could not move " + source;
        // The outcome of putting the old one back goes into a separate string, so the message
        // below still gives the first cause.
        std::string ignored;
        rename_path(aside, destination, ignored);
      } else {
        // A failed clean-up leaves the old copy under its aside name but doesn't fail the move,
        // since the new one is already in place.
        std::error_code ec;
        std::filesystem::remove_all(aside, ec);
      }
    }
  }
  if (!moved) {
    debug_and_notify("os_shell_move: move failed: " + error);
    return false;
  }
  // The move counts only if the destination now has the source's kind.
  if (get_file_type(destination) != kind) {
    debug_at_errlvl(ErrorLevel::LogOnly, "os_shell_move: dest file not created: " + destination);
    return false;
  }
  return true;
}
