// Running helper programs while the player waits (Esc cancels), and
// fetching missing helpers over HTTPS, only those pinned by digest.
#pragma once

#include <string>
#include <vector>

// Runs program (an absolute path) with arguments, never through a shell,
// showing a "Please wait" box until it ends. "" on success; else "Could
// not run <program>", "User cancelled." (the child is killed and reaped)
// or, with report_exit_code, "<name> reported failure, errorcode <n>".
std::string spawn_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                           bool report_exit_code);

// A helper that may be downloaded: where from (HTTPS), the version it
// should declare, and the SHA-256 (lower-case hex) the downloaded file must
// have before it is unpacked or run.
struct PinnedTool {
  std::string name;
  std::string url;
  std::string version;
  std::string sha256;
};
// Empty in this build: nothing can be downloaded until an entry is added.
void set_pinned_tools(const std::vector<PinnedTool>& tools);

// Fetches url into folder/file_name with wget, else curl. file_name is the
// caller's and must be a plain name; only HTTPS urls are fetched.
bool download_with_wget_or_curl(const std::string& url, const std::string& folder, const std::string& file_name);
// Asks, downloads name's pinned file into the support folder, checks its
// digest and unpacks it; the tool's path or "".
std::string download_win_support_util(const std::string& name, const std::string& url);

// Fills SupportToolHooks::download_support_tool.
void install_external_tools_hooks();
// Empties the pinned table and takes the support-tool hook back.
void reset_external_tools_state();
