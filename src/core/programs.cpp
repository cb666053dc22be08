#include "core/programs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/filesys.h"
#include "core/messages.h"
#include "core/random.h"
#include "os/oslog.h"
#include "os/process.h"

namespace {

std::string capture_folder() {
  std::string folder = tmpdir_path();
  if (folder.empty()) {
    const char* env = std::getenv("TMPDIR");
    folder = env && *env ? env : "/tmp";
  }
  if (folder.back() != '/') folder += '/';
  return folder;
}

// The command as one would type it, for log lines only.
std::string command_text(const std::string& program, const std::vector<std::string>& args) {
  std::string out;
  auto add = [&out](const std::string& word) {
    if (!out.empty()) out += ' ';
    if (word.empty() || word.find_first_of(" \t\"'") != std::string::npos)
      out += '"' + word + '"';
    else
      out += word;
  };
  add(program);
  for (const std::string& a : args) add(a);
  return out;
}

struct Capture {
  std::string path;
  int fd = -1;
};

// Creates prefix + a number + ".tmp" in the temporary folder. The name must
// be new: in a shared folder someone else may have put a file or a link
// there first, so a taken name means another number.
bool create_capture(const std::string& prefix, Capture& capture) {
  std::string folder = capture_folder();
  std::string path;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + prefix + std::to_string(random_int_below(1000000)) + ".tmp";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      capture = {path, fd};
      return true;
    }
    if (errno != EEXIST) break;
  }
  debug_at_errlvl(ErrorLevel::DebugLine, "safe_shell: couldn't create " + path + ": " + os_error_text(errno));
  return false;
}

// The child wrote through its own descriptor; the text is read back by name
// once it has ended.
bool read_capture(const Capture& capture, std::string& text) {
  if (!fileisreadable(capture.path)) return false;
  text = read_whole_text_file(capture.path);
  return true;
}

void remove_capture(Capture& capture) {
  if (capture.fd < 0) return;
  close(capture.fd);
  unlink(capture.path.c_str());
  capture.fd = -1;
}

int run_program(const std::string& program, const std::vector<std::string>& args, double time_limit, bool log,
                const Capture* out, const Capture* err) {
  if (log) debug_at_errlvl(ErrorLevel::LogOnly, command_text(program, args));
  ProcessHandle* process = out ? open_process_redirected(program, args, out->fd, err ? err->fd : -1)
                               : start_process(program, args, false);
  if (!process) return -1;
  double ms = std::nearbyint(time_limit * 1000);
  int limit = ms <= 0 ? 0 : ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
  return wait_and_close_process(process, limit);
}

}  // namespace

bool is_windows_9x() { return false; }

int run_via_shell(const std::string& program, const std::vector<std::string>& args, double time_limit, bool log) {
  return run_program(program, args, time_limit, log, nullptr, nullptr);
}

int safe_shell(const std::string& program, const std::vector<std::string>& args, std::string& output,
               std::string& errors, bool log) {
  const bool ignore = errors == "<ignore>";
  Capture out, err;
  const bool out_made = create_capture("temp_stdout.", out);
  const bool err_made = ignore || create_capture("temp_stderr.", err);
  // Without its capture files the program is not run: its output would be lost.
  const bool run = out_made && err_made;
  int result = run ? run_program(program, args, 5.0, log, &out, ignore ? nullptr : &err) : -1;
  if (!ignore && !(err_made && read_capture(err, errors))) {
    result = -4445;
    errors = "(redirection failed)";
  }
  if (!(out_made && read_capture(out, output))) {
    result += 4000;
    output.clear();
  }
  remove_capture(out);
  remove_capture(err);
  if (result != 0 || (!ignore && !errors.empty()))
    debug_at_errlvl(ErrorLevel::LogOnly, "safe_shell(" + (log && run ? std::string() : command_text(program, args)) +
                                             ")=" + std::to_string(result) + " stderr:" + errors);
  return result;
}
