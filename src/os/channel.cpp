#include "os/channel.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "os/oslog.h"

namespace {

// Big enough that a burst of lines costs few receives.
constexpr std::size_t kFirstCapacity = 65536;

bool kernel_peer_uid(int fd, uid_t& uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  uid = cred.uid;
  return true;
}

ChannelPeerUidReader g_peer_uid_reader = kernel_peer_uid;
int g_write_timeout_ms = kChannelWriteTimeoutMs;

bool open_failed(const std::string& why) {
  os_log(OS_ERROR_LINE, "channel_open_client: " + why);
  return false;
}

// A socket connected to a peer of ours, or -1 after logging why not.
int connect_socket(const std::string& name) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A shorter address would silently name another socket.
  if (name.size() >= sizeof addr.sun_path || name.find('\0') != std::string::npos) {
    open_failed("could not open: " + os_error_text(name.size() >= sizeof addr.sun_path ? ENAMETOOLONG : EINVAL));
    return -1;
  }
  std::memcpy(addr.sun_path, name.data(), name.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    open_failed("could not open: " + os_error_text(errno));
    return -1;
  }
  int rc;
  do rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    open_failed("could not open: " + os_error_text(errno));
    close(fd);
    return -1;
  }
  // Another user's program must not drive the player through our channel.
  uid_t peer = 0;
  if (!g_peer_uid_reader(fd, peer)) {
    open_failed("refused: could not learn the uid of the other end: " + os_error_text(errno));
    close(fd);
    return -1;
  }
  if (peer != geteuid()) {
    open_failed("refused: the other end runs as uid " + std::to_string(peer) + ", not as ours (" +
                std::to_string(geteuid()) + ")");
    close(fd);
    return -1;
  }
  // An editor that stopped reading must not hold the player for ever.
  timeval limit{g_write_timeout_ms / 1000, (g_write_timeout_ms % 1000) * 1000};
  if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
    open_failed("could not open: " + os_error_text(errno));
    close(fd);
    return -1;
  }
  return fd;
}

void close_with(IPCChannel*& channel, const std::string& line) {
  os_log(OS_LOG_LINE, line);
  channel_close(channel);
}

// Room after end: moves the unconsumed bytes to the front, else grows. The
// unconsumed bytes are at most one line of kChannelMaxLine, so the buffer
// stays below twice that.
bool make_room(IPCChannel*& channel) {
  IPCChannel& c = *channel;
  if (c.end < c.capacity) return true;
  if (c.start > 0) {
    std::memmove(c.buffer, c.buffer + c.start, c.end - c.start);
    c.end -= c.start;
    c.scanned -= c.start;
    c.start = 0;
    return true;
  }
  char* grown = static_cast<char*>(std::realloc(c.buffer, c.capacity * 2));
  if (!grown) {
    close_with(channel, "channel_read_line: out of memory for a line of " + std::to_string(c.end) + " bytes (closing)");
    return false;
  }
  c.buffer = grown;
  c.capacity *= 2;
  return true;
}

// The poll of the socket, which never waits: the bytes that arrived (at
// most limit), 0 when none did. The peer closing or an error closes the
// channel.
std::size_t receive(IPCChannel*& channel, std::size_t limit) {
  IPCChannel& c = *channel;
  if (c.start == c.end) c.start = c.end = c.scanned = 0;
  if (!make_room(channel)) return 0;
  ssize_t n;
  do n = recv(c.fd, c.buffer + c.end, std::min(c.capacity - c.end, limit), MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n > 0) {
    c.end += static_cast<std::size_t>(n);
    c.bytes_available += n;
    return static_cast<std::size_t>(n);
  }
  if (n < 0 && errno == EAGAIN) return 0;  // EWOULDBLOCK is the same number here
  close_with(channel, "PeekNamedPipe error (closing) : " + os_error_text(n == 0 ? EPIPE : errno));
  return 0;
}

// Hands the bytes before at (a line feed, or the end when at is end) to
// nobody.
void consume(IPCChannel& c, std::size_t at) {
  const std::size_t past = at < c.end ? at + 1 : at;
  c.bytes_consumed += static_cast<std::int64_t>(past - c.start);
  c.start = c.scanned = past;
}

void log_dropped() {
  os_log(OS_LOG_LINE, "channel_read_line: dropped a line longer than " + std::to_string(kChannelMaxLine) + " bytes");
}

// The next whole line in the buffer; a line past the limit is dropped on
// the way, whether its line feed has come or not.
bool next_line(IPCChannel& c, std::string& line) {
  while (c.scanned < c.end) {
    const void* lf = std::memchr(c.buffer + c.scanned, '\n', c.end - c.scanned);
    const std::size_t at = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - c.buffer) : c.end;
    const bool too_long = !c.dropping && at - c.start > kChannelMaxLine;
    if (too_long) log_dropped();
    if (c.dropping || too_long) {
      consume(c, at);
      c.dropping = !lf;
      continue;
    }
    if (!lf) {
      c.scanned = c.end;
      return false;
    }
    line.assign(c.buffer + c.start, at - c.start);
    consume(c, at);
    return true;
  }
  return false;
}

bool send_all(IPCChannel*& channel, iovec* parts, int count, std::size_t length) {
  msghdr msg{};
  msg.msg_iov = parts;
  msg.msg_iovlen = static_cast<std::size_t>(count);
  ssize_t n;
  do n = sendmsg(channel->fd, &msg, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n >= 0 && static_cast<std::size_t>(n) == length) return true;
  const std::string why = n < 0 ? os_error_text(errno) : std::string("short write");
  close_with(channel, "channel_write error (closing) (wrote " + std::to_string(n < 0 ? 0 : n) + " of " +
                          std::to_string(length) + "): " + why);
  return false;
}

}  // namespace

bool channel_open_client(IPCChannel*& channel, const std::string& name) {
  if (channel) {
    os_log(OS_ERROR_LINE, "channel_open_client: forgot to close");
    channel_close(channel);
  }
  const int fd = connect_socket(name);
  if (fd < 0) return false;
  IPCChannel* c = new (std::nothrow) IPCChannel;
  char* buffer = static_cast<char*>(std::malloc(kFirstCapacity));
  if (!c || !buffer) {
    delete c;
    std::free(buffer);
    close(fd);
    return open_failed("out of memory");
  }
  c->fd = fd;
  c->buffer = buffer;
  c->capacity = kFirstCapacity;
  channel = c;
  return true;
}

std::int32_t channel_read_line(IPCChannel*& channel, std::string& line) {
  line.clear();
  // A peer that keeps sending must not keep the caller here: the call takes
  // what was waiting when it first looked (at least one byte's poll, which
  // also tells a closed peer from silence).
  bool looked = false;
  std::size_t left = 0;
  while (channel) {
    if (next_line(*channel, line)) return 1;
    if (!looked) {
      looked = true;
      int waiting = 0;
      if (ioctl(channel->fd, FIONREAD, &waiting) != 0 || waiting < 1) waiting = 1;
      left = static_cast<std::size_t>(waiting);
    }
    if (left == 0) break;
    const std::size_t got = receive(channel, left);
    if (got == 0) break;
    left -= got;
  }
  return 0;
}

bool channel_write(IPCChannel*& channel, const void* bytes, std::size_t length) {
  if (!channel) return false;
  iovec part{const_cast<void*>(bytes), length};
  return send_all(channel, &part, 1, length);
}

bool channel_write_line(IPCChannel*& channel, const std::string& text) {
  if (!channel) return false;
  char lf = '\n';
  iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {&lf, 1}};
  return send_all(channel, parts, 2, text.size() + 1);
}

void channel_close(IPCChannel*& channel) {
  if (!channel) return;
  close(channel->fd);
  std::free(channel->buffer);
  delete channel;
  channel = nullptr;
}

void set_channel_write_timeout_ms(int ms) { g_write_timeout_ms = ms > 0 ? ms : kChannelWriteTimeoutMs; }

void set_channel_peer_uid_reader(ChannelPeerUidReader reader) {
  g_peer_uid_reader = reader ? reader : kernel_peer_uid;
}
