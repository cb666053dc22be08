// The other end of a line channel, as the editor holds it: a listening Unix
// domain socket (mode 0600) in a folder of its own (mode 0700), accepting
// one client. Optionally served by a child process running under another
// uid (needs root), so that the player's side sees a stranger.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kit/temp_dir.h"

namespace channel_test {

class Peer {
 public:
  // uid < 0: this process listens. Otherwise a child that has become uid
  // listens (and only waits to be ended).
  explicit Peer(int uid = -1) : folder_(dir_.file("link")), path_(folder_ + "/editor.sock") {
    mkdir(folder_.c_str(), 0700);
    if (uid < 0) {
      listen_fd_ = listen_at(path_);
      return;
    }
    // The stranger must pass through the temporary folder to reach its own.
    if (chmod(dir_.path().c_str(), 0711) != 0) return;
    if (chown(folder_.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0) return;
    int ready[2];
    if (pipe(ready) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      if (setgid(static_cast<gid_t>(uid)) != 0 || setuid(static_cast<uid_t>(uid)) != 0) _exit(1);
      const int fd = listen_at(path_);
      const char ok = fd >= 0 ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char ok = 'n';
    if (child_ > 0 && read(ready[0], &ok, 1) != 1) ok = 'n';
    close(ready[0]);
    child_ready_ = ok == 'y';
  }
  ~Peer() {
    close_connection();
    if (listen_fd_ >= 0) close(listen_fd_);
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }
  // Listening (by this process or its child).
  bool ready() const { return listen_fd_ >= 0 || child_ready_; }

  // Takes the client that connected; false when none did within a second.
  bool accept_client() {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return false;
    conn_fd_ = accept(listen_fd_, nullptr, nullptr);
    return conn_fd_ >= 0;
  }
  // One write of the bytes.
  bool send(const std::string& bytes) {
    return ::send(conn_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // What the client wrote within timeout_ms, stopping early at want bytes.
  std::string receive(std::size_t want, int timeout_ms = 1000) {
    std::string got;
    char chunk[4096];
    pollfd p{conn_fd_, POLLIN, 0};
    while (got.size() < want && poll(&p, 1, timeout_ms) == 1) {
      const ssize_t n = recv(conn_fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }
  void close_connection() {
    if (conn_fd_ >= 0) close(conn_fd_);
    conn_fd_ = -1;
  }
  int connection() const { return conn_fd_; }

 private:
  static int listen_at(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Inside the 0700 folder nobody else can reach the socket before chmod.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(fd, 4) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  testkit::TempDir dir_;
  std::string folder_, path_;
  int listen_fd_ = -1, conn_fd_ = -1;
  pid_t child_ = 0;
  bool child_ready_ = false;
};

}  // namespace channel_test
