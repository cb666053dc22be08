// What the fuzz targets of the loaders that read named files share. Every
// message goes to a sink that drops it, so fatal levels do not end the run.
// Inputs become files of one private folder made once per process (0700,
// in /dev/shm when it is writable, so the many writes and syncs stay in
// memory) and removed when the process ends normally; a target whose
// program writes into its current folder runs each input inside it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/filelayer.h"
#include "core/messages.h"

namespace fuzzfiles {

inline void check(bool ok) {
  if (!ok) std::abort();
}

class Folder {
 public:
  Folder() {
    set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
    const char* tmp = std::getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    std::string pattern = base + "/mvl_fuzz.XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~Folder() {
    close_lazyclosed_files();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Makes the file hold exactly these bytes. The file layer keeps files
  // lazily closed with what it read ahead, so they are released first: the
  // input must be what the next open reads.
  void write(const std::string& path, const std::uint8_t* data, std::size_t size) const {
    close_lazyclosed_files();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    check(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(fd, data + done, size - done);
      check(n > 0);
      done += static_cast<std::size_t>(n);
    }
    check(close(fd) == 0);
  }

 private:
  std::string path_;
};

// The bytes a file holds now, read past the file layer.
inline std::string contents(const std::string& path) {
  std::string s;
  int fd = open(path.c_str(), O_RDONLY);
  check(fd >= 0);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, std::size_t(n));
  close(fd);
  return s;
}

inline Folder& folder() {
  static Folder f;
  return f;
}

// The current folder of the program while an input runs: a folder inside
// the private one, made once. The program writes some files into its
// current folder (screenshots, the asset folder), which must not land in
// the folder the fuzzer was started from.
inline const std::string& current_folder() {
  static const std::string path = [] {
    const std::string p = folder().file("current");
    check(mkdir(p.c_str(), 0700) == 0);
    return p;
  }();
  return path;
}

// Enters current_folder() for one input and goes back to the start folder
// after it, so that the fuzzer's own relative paths (the corpus, the
// artifacts) keep their meaning between inputs.
class InCurrentFolder {
 public:
  InCurrentFolder() {
    std::error_code ec;
    started_ = std::filesystem::current_path(ec);
    check(!ec && chdir(current_folder().c_str()) == 0);
  }
  ~InCurrentFolder() { check(chdir(started_.c_str()) == 0); }
  InCurrentFolder(const InCurrentFolder&) = delete;
  InCurrentFolder& operator=(const InCurrentFolder&) = delete;

 private:
  std::filesystem::path started_;
};

}  // namespace fuzzfiles
