/*
 * Takes path texts apart, joins, simplifies and compares them, largely without touching the file
 * system. Much of it rests on path_root_part: the absolute test, slash stripping and simplifying
 * all rely on the root it finds. The start folder and the program folder are shared state, the
 * first filled during static initialisation and the second empty until it is set.
 */
#include "core/paths.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/strings.h"

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

std::string current_dir() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return buf.data();
    // ERANGE means the buffer was too small, so it doubles, up to a last try with 2 MiB. Any other
    // error gives an empty text at once.
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::string start_dir = current_dir();

namespace {
std::string program_dir;
// Must stay below start_dir: within one file, statics are initialised in order of definition, and
// this copy is what reset_paths restores.
const std::string g_start_dir_at_load = start_dir;
}  // namespace

const std::string& program_dir_path() { return program_dir; }
void set_program_dir_path(const std::string& folder) { program_dir = folder; }

void reset_paths() {
  start_dir = g_start_dir_at_load;
  program_dir.clear();
}

std::string path_root_part(const std::string& path) {
  // A drive counts only with its separator: "C:/x" has the root "C:/", while "C:x" has none and is
  // relative.
  if (path.size() >= 3 && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
      path[1] == ':' && is_sep(path[2]))
    return path.substr(0, 3);
  if (!path.empty() && is_sep(path[0])) return path.substr(0, 1);
  return std::string();
}

std::string path_drive_part(const std::string& path) {
  std::string root = path_root_part(path);
  return root.size() == 3 ? root : std::string();
}

bool is_absolute_path(const std::string& path) { return !path_root_part(path).empty(); }

std::string normalize_slashes(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string add_trailing_slash(const std::string& path) {
  if (path.empty() || is_sep(path.back())) return path;
  return path + "/";
}

std::string strip_trailing_slashes(const std::string& path) {
  // Stops the stripping at the root, so "/" and "C:/" keep their slash while "a//" becomes "a".
  std::size_t keep = path_root_part(path).size();
  std::size_t end = path.size();
  while (end > keep && is_sep(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string filename_of_path(const std::string& path) {
  std::string p = strip_trailing_slashes(path);
  std::size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::string directory_of_path(const std::string& path) {
  std::string p = strip_trailing_slashes(normalize_slashes(path));
  std::size_t cut = p.rfind('/');
  std::string result = cut == std::string::npos ? std::string() : p.substr(0, cut);
  // The cut takes the root's slash when the name lies directly below it: "/a" leaves "" and "C:/a"
  // leaves "C:", neither of them absolute, so the root is put back.
  if (is_absolute_path(path) && !is_absolute_path(result)) result = normalize_slashes(path_root_part(path));
  return result;
}

namespace {
// Position (from 1) of the dot that starts the extension, or 0.
std::size_t extension_dot(const std::string& path) {
  std::size_t d = path.rfind('.');
  std::size_t s = path.find_last_of("/\\");
  std::size_t d1 = d == std::string::npos ? 0 : d + 1;
  std::size_t s1 = s == std::string::npos ? 0 : s + 1;
  // Asks for at least one character between the separator and the dot. In "a/b.c" s1 is 2 and d1
  // is 4, so the dot counts; ".b" and "a.d/c" have no extension.
  return s1 + 1 < d1 ? d1 : 0;
}
}  // namespace

std::string file_extension(const std::string& path) {
  std::size_t d = extension_dot(path);
  return d ? path.substr(d) : std::string();
}

std::string strip_extension(const std::string& path) {
  std::size_t d = extension_dot(path);
  return d ? path.substr(0, d - 1) : path;
}

std::string absolute_path(const std::string& path) {
  if (is_absolute_path(path)) return path;
  return add_trailing_slash(current_dir()) + path;
}

std::string absolute_path_from(const std::string& path, bool add_slash) {
  // Counts from start_dir, where absolute_path uses the present current directory, so changing
  // directory later doesn't alter this result.
  std::string result = is_absolute_path(path) ? path : add_trailing_slash(start_dir) + path;
  return add_slash ? add_trailing_slash(result) : result;
}

std::string simplify_path(const std::string& path) {
  std::string p = normalize_slashes(path);
  std::string root = path_root_part(p);
  // Cuts off a drive's letter and colon but keeps the slash, whose empty first part the loop
  // skips.
  if (!root.empty()) p = p.substr(root.size() - 1);
  std::vector<std::string> kept;
  std::size_t kept_up = 0;  // leading ".." components among kept
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string comp = p.substr(start, end - start);
    start = end + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      // Only a real name can be cancelled, not an earlier "..". In "../a/../../b" the first ".."
      // is kept, a is added and removed, and the next ".." is kept too, giving "../../b".
      if (kept.size() > kept_up) {
        kept.pop_back();
      } else if (kept.empty() && !root.empty()) {
        // nothing lies above a root
      } else {
        kept.push_back(comp);
        ++kept_up;
      }
      continue;
    }
    kept.push_back(comp);
  }
  std::string out = normalize_slashes(root);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  return out.empty() ? "." : out;
}

bool path_is_inside(const std::string& path, const std::string& folder) {
  std::string prefix = add_trailing_slash(folder);
  return path == folder || path.compare(0, prefix.size(), prefix) == 0;
}

std::string ancestor_dir(const std::string& path, int levels) {
  std::string p = path + "/";
  // Leaves the climbing to simplify_path: "/a/b/c" with 2 levels becomes "/a/b/c/../../" and then
  // "/a/".
  for (int i = 0; i < levels; ++i) p += "../";
  return add_trailing_slash(simplify_path(p));
}

std::string relative_path(const std::string& path, const std::string& base) {
  std::string p = simplify_path(path);
  std::string b = simplify_path(base.empty() ? current_dir() : base);
  std::size_t i = 0;
  while (i < p.size() && i < b.size() && ascii_lower(p[i]) == ascii_lower(b[i])) ++i;
  // The base must match in full and end where a component ends: from "/a/b", "/a/b/c" gives "c",
  // while "/a/bc" comes back whole. No "../" is ever built to reach a path outside the base.
  if (i == b.size()) {
    if (p.size() == i) return ".";
    if (p[i] == '/') return p.substr(i + 1);
  }
  return p;
}

void init_program_dir() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string exe = n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
  // If the link can't be read, exe is empty and so is program_dir, since add_trailing_slash leaves
  // an empty text alone.
  program_dir = add_trailing_slash(directory_of_path(exe));
}

std::string sanitize_filename(const std::string& name) {
  static const std::string forbidden = "/\\:*?[]<>";
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Characters are dropped, not replaced, so "a:b" and "ab" give the same name and a name may
    // end up empty. Bytes above 127 go too, which removes non-ASCII UTF-8 letters.
    if (u < 32 || u > 127 || forbidden.find(c) != std::string::npos) continue;
    out += c;
  }
  return out;
}

// The cast to unsigned matters where char is signed: UTF-8 bytes above 127 would be negative there
// and be refused as control characters.
bool is_plain_filename(const std::string& name) {
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}
