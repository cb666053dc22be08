/*
 * Runs helper programs while showing a wait box, and fetches missing support tools. A download is
 * only made for a tool in the pinned list, which has to be set beforehand and is the state kept
 * here. After the user agrees, the pinned address goes to wget, or to curl where wget isn't
 * installed, and the file's SHA-256 must match before it is made executable or unpacked. Other
 * code reaches the download through the support tool hooks.
 */
#include "tools/external_tools.h"

#include <sys/stat.h>

#include <cstdint>

#include "core/digest.h"
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "core/support_exe.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/boxes.h"
#include "os/process.h"
#include "script/engine_hooks.h"
#include "tools/tools_floor.h"

namespace {

constexpr std::int32_t kControlCancel = -9;
constexpr std::int32_t kCentred = 40400000;  // the relative position "centre"

std::vector<PinnedTool> g_pinned;

// The pointer leads into the pinned list, so it holds only until the list is next set or cleared.
const PinnedTool* pinned_tool(const std::string& name) {
  for (const PinnedTool& t : g_pinned)
    if (t.name == name) return &t;
  return nullptr;
}

// One entry of the folder, never the folder itself or its parent.
bool is_own_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && is_plain_filename(name);
}

// The prefix alone is 8 characters long, so the length test asks for something after it.
bool is_https(const std::string& url) { return url.rfind("https://", 0) == 0 && url.size() > 8; }

// Tries one downloader; false (with nothing said) when it isn't installed.
bool try_downloader(const std::string& tool, const std::vector<std::string>& options, const std::string& output,
                    const std::string& url, bool& done) {
  // The return value says whether the tool was found, and done whether it succeeded. A wget that
  // runs and fails therefore ends the attempt, and curl isn't tried.
  std::string program = find_support_exe(tool, false, "");
  if (program.empty()) return false;
  std::vector<std::string> args = options;
  // The output path must come directly after the options, whose last one is "-O" or "-o" and takes
  // it as its value. The "--" keeps the URL from being read as an option.
  args.push_back(file_argument(output));
  args.push_back("--");
  args.push_back(url);
  std::string error = spawn_and_wait(program, args, true);
  done = error.empty();
  if (!done) debug_and_notify("ERROR: " + tool + " download failed: " + error);
  return true;
}

}  // namespace

void set_pinned_tools(const std::vector<PinnedTool>& tools) { g_pinned = tools; }

// Returns "" on success and otherwise a message for the user. With report_exit_code false, a
// program that ran and failed also gives "".
std::string spawn_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                           bool report_exit_code) {
  std::string shown = add_quotes(program);
  for (const std::string& a : arguments) shown += " " + add_quotes(a);
  debug_at_errlvl(ErrorLevel::LogOnly, "spawn_and_wait " + shown);
  wait_for_key_release();
  // A bare name would be looked up on PATH; only a path names the program.
  ProcessHandle* process = program.find('/') == std::string::npos ? nullptr : open_process(program, arguments, false);
  if (!process) return "Could not run " + program;
  std::string name = filename_of_path(program);
  int dots = 0;
  for (;;) {
    int exit_code = 0;
    if (!process_running(process, &exit_code, 400)) {
      cleanup_process(process);
      if (report_exit_code && exit_code != 0) return name + " reported failure, errorcode " + std::to_string(exit_code);
      return "";
    }
    SETKEYS(false);
    // The end of a headless run counts as a cancel too, so the loop can't go on waiting there. The
    // process is killed before its handle is given up.
    if (keyval(kControlCancel) > 1 || tools_headless_end()) {
      kill_process(process);
      cleanup_process(process);
      return "User cancelled.";
    }
    std::string row(static_cast<std::size_t>(dots), '.');
    // Padded to five characters while the dots run from 0 to 4, so the text keeps its length as
    // they change.
    row.resize(5, ' ');
    centered_message_box("Please wait, running " + name + row + "\nPress ESC to cancel", -1, vpage, kCentred, -1,
                         true, false, 1);
    setvispage(vpage, false);
    dots = (dots + 1) % 5;
  }
}

bool download_with_wget_or_curl(const std::string& url, const std::string& folder, const std::string& file_name) {
  // The name must be a single plain one, so that joining it to the folder can't lead to a file
  // elsewhere.
  if (!is_own_file_name(file_name) || !is_https(url)) {
    debug_at_errlvl(ErrorLevel::LogOnly, "download_with_wget_or_curl: refused " + url + " to " + file_name);
    return false;
  }
  std::string output = add_trailing_slash(folder) + file_name;
  bool done = false;
  if (try_downloader("wget", {"-q", "--https-only", "-O"}, output, url, done)) return done;
  // Redirects are held to https as well. With "-f" an HTTP error makes curl fail; without it the
  // server's error page would be saved as the download.
  if (try_downloader("curl", {"-s", "-f", "-L", "--proto", "=https", "--proto-redir", "=https", "-o"}, output, url,
                     done))
    return done;
  debug_and_notify("Download failed (tried both wget and curl)");
  return false;
}

std::string download_win_support_util(const std::string& name, const std::string& url) {
  const PinnedTool* pin = pinned_tool(name);
  // An empty url means the pinned one; any other must equal it exactly.
  if (!pin || !is_https(pin->url) || (!url.empty() && url != pin->url)) {
    debug_at_errlvl(ErrorLevel::LogOnly, "download_win_support_util: no pinned download for " + name);
    return "";
  }
  std::string folder = support_dir();
  if (folder.empty()) return "";
  std::string tool = folder + "/" + name;
  // unzip comes as the program itself; everything else inside a zip.
  std::string file_name = name == "unzip" ? name : name + ".zip";
  std::string downloaded = folder + "/" + file_name;
  std::string question = name + " was not found (or incorrect version). Would you like to automatically download it from " +
                         url_hostname(pin->url) + "?";
  if (script_engine_hooks().two_choice_prompt(question, "Yes", "No") != 0) return "";
  if (!download_with_wget_or_curl(pin->url, folder, file_name) || !real_isfile(downloaded)) {
    debug_and_notify("Unable to download " + file_name);
    return "";
  }
  // Checked before anything runs or unpacks the file. A mismatch deletes it, so it can't be picked
  // up later.
  if (file_sha256_hex(downloaded) != pin->sha256) {
    delete_file(downloaded);
    debug_and_notify("Unable to download " + file_name + ": its SHA-256 is not the pinned one");
    return "";
  }
  if (name == "unzip") {
    // A freshly downloaded file normally has no execute permission; this gives its owner full
    // access and others none.
    chmod(tool.c_str(), 0700);
    return tool;
  }
  std::string unzip = find_support_exe("unzip", true, "");
  if (unzip.empty()) {
    debug_and_notify("Can't find unzip tool");
    return "";
  }
  // The old copy goes first because the result of the unzip run is ignored: finding the tool
  // afterwards is what shows that it was unpacked.
  delete_file_if_present(tool);
  delete_file_if_present(tool + "-version.txt");
  // "-o" overwrites without asking, as a prompt would leave the run waiting, and "-j" drops the
  // archive's folders so the tool lands directly in the support folder.
  spawn_and_wait(unzip, {"-qoCLj", downloaded, "-d", folder}, true);
  if (!real_isfile(tool)) {
    debug_and_notify("Unable to unzip " + name + " from " + name + ".zip");
    return "";
  }
  delete_file(downloaded);
  return tool;
}

void install_external_tools_hooks() {
  // Starts from the current hooks, so the others are set back as they were.
  SupportToolHooks h = support_tool_hooks();
  hooks::fill_if_default(h, default_support_tool_hooks(), &SupportToolHooks::download_support_tool,
                         download_win_support_util);
  set_support_tool_hooks(h);
}

void reset_external_tools_state() {
  // With no pins left, further downloads are refused until tools are pinned again.
  g_pinned.clear();
  reset_support_tool_hooks();
}
