/*
 * Gives tests small helpers for files, byte vectors, outside programs and build paths. Fixtures
 * are built by appending little-endian pieces to a byte vector, written to disk, and handed to a
 * tool whose output and exit status come back together.
 */
#include "kit/fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace testkit {

bool write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

bool write_file(const std::string& path, const std::string& text) { return write_file(path, bytes_of(text)); }

Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
  Bytes b = read_file(path);
  return std::string(b.begin(), b.end());
}

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // gone.
  return ::lstat(path.c_str(), &st) == 0;
}

void put_u8(Bytes& b, std::uint8_t v) { b.push_back(v); }
void put_le16(Bytes& b, std::uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void put_le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void put_text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string hex(const Bytes& b) {
  std::string out;
  // Holds exactly a space, two digits and the closing zero.
  char buf[4];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", b[i]);
    out += buf;
  }
  return out;
}

Bytes random_bytes(std::size_t n, std::uint32_t seed) {
  Bytes out(n);
  // The shifts and xors would keep a zero state at zero for good, so seed 0 is replaced by 1 and
  // gives the same bytes as seed 1.
  std::uint32_t x = seed ? seed : 1;
  for (auto& v : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = static_cast<std::uint8_t>(x >> 24);
  }
  return out;
}

ToolResult run_tool(const std::vector<std::string>& argv, const std::string& input) {
  ToolResult result;
  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the child from inheriting the parent's pipe ends; a write end of its own
  // input would keep it from ever seeing the end. The copies made onto 0 and 1 do not carry the
  // flag.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which outlive the spawn.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  // While the parent held this write end, its read loop below would never reach the end of the
  // output.
  close(out_pipe[1]);
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return result;
  }
  // Inputs are small fixtures; write them all before reading.
  std::size_t done = 0;
  while (done < input.size()) {
    ssize_t n = write(in_pipe[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(in_pipe[1]);
  char buf[65536];
  ssize_t n;
  while ((n = read(out_pipe[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<std::size_t>(n));
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal maps to 128 plus its number, as shells do, so signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool have_tool(const std::string& name) {
  // The name is passed as $0 and not pasted into the script, so the shell does not parse it as
  // code.
  return run_tool({"sh", "-c", "command -v \"$0\" >/dev/null", name}).status == 0;
}

std::string test_source_dir() {
  const char* env = std::getenv("MVL_TEST_DIR");
  // A variable that is set but empty counts as unset, and the path built in is used.
  return env && *env ? env : MVL_TEST_DIR;
}

std::string helper_program(const std::string& name) {
  const char* env = std::getenv("MVL_BUILD_DIR");
  std::string build = env && *env ? env : MVL_BUILD_DIR;
  return build + "/helpers/" + name;
}

int open_descriptor_count() {
  std::error_code error;
  int count = 0;
  // The listing itself holds a descriptor and counts it too, so compare two counts rather than
  // reading one as exact.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++count;
  return count;
}

}  // namespace testkit
