// The path routines that look at the file system.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/filesys.h"
#include "core/filesys_internal.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"

namespace {

std::vector<std::string> split_slash(const std::string& path) {
  std::vector<std::string> out;
  split_string(path, out, "/");
  return out;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return add_trailing_slash(folder) + name;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

}  // namespace

std::string find_path_anycase(const std::string& path, int kind) {
  if (path.empty()) return path;
  std::string norm = normalize_slashes(path);
  std::string root = path_root_part(norm);
  // The root is kept apart and never searched for. Empty parts at the end are dropped next, so
  // that the last real name is the one checked against kind.
  std::vector<std::string> comps = split_slash(norm.substr(root.size()));
  while (!comps.empty() && comps.back().empty()) comps.pop_back();
  std::string current = root;
  bool ambiguous = false;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    const std::string& comp = comps[i];
    if (comp.empty()) continue;
    if (comp == "." || comp == "..") {
      current = join(current, comp);
      continue;
    }
    bool last = i + 1 == comps.size();
    // Parts before the last must be directories, since the walk continues inside them.
    int want = last ? kind : fileTypeDirectory;
    bool wild = last && has_wildcard(comp);
    // An exact name is taken without a search, so other spellings beside it don't count as
    // ambiguous.
    if (!wild && is_listing_kind(join(current, comp), want)) {
      current = join(current, comp);
      continue;
    }
    std::vector<std::string> found;
    findfiles(current.empty() ? "." : current, comp, want, true, found);
    // One part without a match drops the corrections made so far and returns the caller's own
    // text.
    if (found.empty()) return path;
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
      if (wild) {
        // The case-insensitive matches that also match the exact spelling first.
        bool ea = wild_match(comp.c_str(), a.c_str(), false), eb = wild_match(comp.c_str(), b.c_str(), false);
        if (ea != eb) return ea;
      }
      return a < b;
    });
    if (found.size() > 1) ambiguous = true;
    current = join(current, found[0]);
  }
  if (ambiguous)
    debug_at_errlvl(ErrorLevel::DebugLine, "find_path_anycase: multiple files case-insensitively match " + path);
  return current;
}

std::string canonical_path(const std::string& path) {
  std::string start = path.empty() ? std::string(".") : path;
  if (start[0] != '/') {
    std::vector<char> buf(4096);
    // Without a current directory only the text can be simplified, and the result stays relative.
    if (!::getcwd(buf.data(), buf.size())) return simplify_path(start);
    start = std::string(buf.data()) + "/" + start;
  }
  // Components still to walk, the next one last.
  std::vector<std::string> todo = split_slash(start);
  std::reverse(todo.begin(), todo.end());
  std::vector<std::string> done;
  int links = 0;
  while (!todo.empty()) {
    std::string comp = std::move(todo.back());
    todo.pop_back();
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      // Links before the ".." are already resolved here, so it climbs from the real folder: if
      // /a/l links to /x/y, "/a/l/.." is /x and not /a. At the root it does nothing.
      if (!done.empty()) done.pop_back();
      continue;
    }
    std::string here;
    for (const std::string& d : done) here += "/" + d;
    here += "/" + comp;
    struct stat st;
    // The system gives up after 40 links; so do we, keeping the rest as written.
    if (links < 40 && ::lstat(here.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::vector<char> buf(4096);
      ssize_t n = ::readlink(here.c_str(), buf.data(), buf.size() - 1);
      if (n > 0) {
        ++links;
        // readlink writes no terminating zero, so the length must come from n.
        std::string target(buf.data(), static_cast<std::size_t>(n));
        // An absolute target starts again from the root; a relative one continues from the folder
        // holding the link, which is what done holds.
        if (target[0] == '/') done.clear();
        std::vector<std::string> parts = split_slash(target);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(*it);
        continue;
      }
    }
    done.push_back(comp);
  }
  std::string out;
  for (const std::string& d : done) out += "/" + d;
  return out.empty() ? "/" : out;
}

std::string check_relative_path(const std::string& path) {
  if (is_absolute_path(path)) return "Absolute path not allowed: " + path;
  std::string p = simplify_path(path);
  std::string refusal = "Path outside the current folder not allowed: " + path;
  // Simplifying leaves any climb at the front, so checking the start is enough: "a/../../b" has
  // become "../b".
  if (p == ".." || p.compare(0, 3, "../") == 0) return refusal;
  std::string base = canonical_path(".");
  std::string target = canonical_path(p);
  // The text test above can't see links: a plain folder name may link to a place outside base,
  // which shows only once both paths are resolved.
  if (!path_is_inside(target, base)) return refusal;
  if (fileisreadable(p) || is_directory(p)) return p;
  return "Can't find " + p;
}
