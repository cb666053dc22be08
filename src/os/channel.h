// A line channel to another program (the editor): the client end of a Unix
// domain stream socket whose path that program gives on the command line.
// Lines end in one line feed; a line longer than kChannelMaxLine is dropped
// with a log line. Polled once a tick on the main thread; nothing here ever
// waits for data to arrive, and a write waits for the peer to take it at
// most kChannelWriteTimeoutMs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kChannelMaxLine = 1 << 20;  // bytes, line feed not counted
inline constexpr int kChannelWriteTimeoutMs = 5000;

// Owned by the caller through one pointer variable, null when there is no
// channel: every failure closes the channel and nulls the variable.
struct IPCChannel {
  int fd = -1;
  // Bytes received so far and bytes handed out or dropped so far (line
  // feeds included). Received bytes not yet handed out wait in the buffer, so a
  // poll only goes to the socket once they hold no complete line.
  std::int64_t bytes_available = 0;
  std::int64_t bytes_consumed = 0;
  char* buffer = nullptr;  // unconsumed bytes are [start, end)
  std::size_t capacity = 0;
  std::size_t start = 0, end = 0;
  std::size_t scanned = 0;  // [start, scanned) holds no line feed
  bool dropping = false;    // the bytes up to the next line feed are dropped
};

// Opens the client end of the socket at path name. A channel already in the
// variable is closed first ("forgot to close"). The peer must run under our
// own uid, else the channel is refused.
bool channel_open_client(IPCChannel*& channel, const std::string& name);
// 1 with one complete line (without its line feed) in line, else 0 with
// line empty; a partial line stays buffered for a later call. Takes from
// the socket at most what was waiting when the call began.
std::int32_t channel_read_line(IPCChannel*& channel, std::string& line);
// Writes all length bytes in one write; a peer that has not taken them
// within the write time-out ends the channel.
bool channel_write(IPCChannel*& channel, const void* bytes, std::size_t length);
// text and one line feed, in one write.
bool channel_write_line(IPCChannel*& channel, const std::string& text);
void channel_close(IPCChannel*& channel);

// The uid of the program at the other end of a connected socket; false when
// it cannot be learnt. The default asks the kernel (SO_PEERCRED); tests put
// in their own, null restores it.
using ChannelPeerUidReader = bool (*)(int fd, uid_t& uid);
void set_channel_peer_uid_reader(ChannelPeerUidReader reader);
// Test seam: the write time-out of channels opened from now on; 0 restores
// kChannelWriteTimeoutMs.
void set_channel_write_timeout_ms(int ms);
