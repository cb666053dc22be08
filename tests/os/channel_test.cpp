#include "os/channel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/message_sink.h"
#include "os/support.h"
#include "platform/channel_peer.h"

namespace {

// Sends bytes from a thread of its own, as a busy editor would; the end of
// the scope frees a send the channel never took, then waits for it.
class Sender {
 public:
  Sender(channel_test::Peer& peer, std::string bytes)
      : peer_(peer), thread_([this, bytes = std::move(bytes)] {
          peer_.send(bytes);
          done_ = true;
        }) {}
  ~Sender() {
    if (!done_) shutdown(peer_.connection(), SHUT_RDWR);
    thread_.join();
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

 private:
  channel_test::Peer& peer_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

constexpr auto kPatience = std::chrono::seconds(20);

class Channel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dying of SIGPIPE must stay possible, so that a write that raises it shows.
    signal(SIGPIPE, SIG_DFL);
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(channel_open_client(channel, peer.path()));
    ASSERT_TRUE(peer.accept_client());
  }
  void TearDown() override { channel_close(channel); }
  std::int32_t read() { return channel_read_line(channel, line); }
  // Polls as the player does until the line want arrives (or the channel
  // ends, or patience runs out); every line read, in order.
  std::vector<std::string> read_until(const std::string& want) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (channel && std::chrono::steady_clock::now() < deadline && (lines.empty() || lines.back() != want)) {
      if (read() == 1)
        lines.push_back(line);
      else
        usleep(100);
    }
    return lines;
  }

  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  channel_test::Peer peer;
  IPCChannel* channel = nullptr;
  std::string line = "stale";
};

TEST_F(Channel, LinesThatArriveTogetherNeedOnePeek) {
  ASSERT_TRUE(peer.send("one\ntwo\n"));
  ASSERT_EQ(read(), 1);
  EXPECT_EQ(line, "one");
  const std::int64_t after_first = channel->bytes_available;
  EXPECT_EQ(after_first, 8);
  // Arrives before the second call, which must not look at the socket.
  ASSERT_TRUE(peer.send("three\n"));
  ASSERT_EQ(read(), 1);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(channel->bytes_available, after_first);
  ASSERT_EQ(read(), 1);
  EXPECT_EQ(line, "three");
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(line, "");
  EXPECT_EQ(channel->bytes_consumed, channel->bytes_available);
  EXPECT_TRUE(sink.empty());
}

// The editor's socket is reachable by its user alone.
TEST_F(Channel, ThePeerListensPrivately) {
  struct stat folder {}, socket_file {};
  ASSERT_EQ(stat(peer.folder().c_str(), &folder), 0);
  ASSERT_EQ(stat(peer.path().c_str(), &socket_file), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_TRUE(S_ISSOCK(socket_file.st_mode));
  EXPECT_EQ(socket_file.st_mode & 0777, 0600u);
}

// A carriage return before the line feed is the line's own byte; the
// counts still match the bytes taken.
TEST_F(Channel, ACarriageReturnStaysInTheLine) {
  ASSERT_TRUE(peer.send("dos\r\n\r\n"));
  ASSERT_EQ(read(), 1);
  EXPECT_EQ(line, "dos\r");
  ASSERT_EQ(read(), 1);
  EXPECT_EQ(line, "\r");
  EXPECT_EQ(channel->bytes_consumed, 7);
  EXPECT_EQ(channel->bytes_available, 7);
}

struct PieceCase {
  std::size_t length, piece;
};

class ChannelPieces : public Channel, public ::testing::WithParamInterface<PieceCase> {};

// A line arriving in pieces: every call before the last piece answers 0 at
// once (a blocking read would hang here), the last gives the line whole.
TEST_P(ChannelPieces, PartialLinesWaitInTheBufferUntilComplete) {
  std::string text;
  for (std::size_t i = 0; i < GetParam().length; ++i) text += static_cast<char>('a' + i % 26);
  const std::string sent = text + "\n";
  for (std::size_t at = 0; at < sent.size(); at += GetParam().piece) {
    const bool last = at + GetParam().piece >= sent.size();
    ASSERT_TRUE(peer.send(sent.substr(at, GetParam().piece)));
    ASSERT_EQ(read(), last ? 1 : 0) << "after " << at + GetParam().piece << " bytes";
    if (!last) {
      ASSERT_EQ(line, "");
    }
  }
  EXPECT_EQ(line, text);
  EXPECT_EQ(channel->bytes_consumed, static_cast<std::int64_t>(sent.size()));
  EXPECT_EQ(channel->bytes_available, channel->bytes_consumed);
  EXPECT_EQ(read(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChannelPieces,
                         ::testing::Values(PieceCase{1200, 511}, PieceCase{10, 5}, PieceCase{0, 1},
                                           PieceCase{150000, 40000}, PieceCase{9000, 1}),
                         [](const auto& c) {
                           return std::to_string(c.param.length) + "_in_" + std::to_string(c.param.piece);
                         });

// A line feed that long in coming, streamed while the player polls: no call
// takes more than the socket held when it began, the buffer stays within
// twice the limit, and the line is dropped once it passes the limit.
TEST_F(Channel, AnEndlessLineCostsNoCallMoreThanWasWaiting) {
  int queue = 0;
  socklen_t size = sizeof queue;
  ASSERT_EQ(getsockopt(peer.connection(), SOL_SOCKET, SO_SNDBUF, &queue, &size), 0);
  const std::size_t streamed = 8 * kChannelMaxLine;
  Sender sender(peer, std::string(streamed, 'x') + "\nnext\n");
  std::int64_t most_in_one_call = 0;
  std::size_t most_capacity = 0;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::int32_t got = 0;
  while (channel && got == 0 && std::chrono::steady_clock::now() < deadline) {
    const std::int64_t before = channel->bytes_available;
    got = read();
    if (!channel) break;
    most_in_one_call = std::max(most_in_one_call, channel->bytes_available - before);
    most_capacity = std::max(most_capacity, channel->capacity);
    if (got == 0) usleep(100);
  }
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(got, 1);
  EXPECT_EQ(line, "next");
  // The queue may pass its size by the last piece it took in.
  EXPECT_LE(most_in_one_call, 2 * queue);
  EXPECT_LE(most_capacity, 2 * kChannelMaxLine);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"channel_read_line: dropped a line longer than 1048576 bytes"});
  EXPECT_EQ(channel->bytes_consumed, static_cast<std::int64_t>(streamed + 6));
  EXPECT_EQ(channel->bytes_available, channel->bytes_consumed);
}

TEST_F(Channel, ALineOverTheLimitIsDroppedAndTheNextOneRead) {
  for (const std::size_t length : {kChannelMaxLine, kChannelMaxLine + 1}) {
    SCOPED_TRACE(length);
    sink.clear();
    const bool kept = length <= kChannelMaxLine;
    Sender sender(peer, std::string(length, 'y') + "\nafter\n");
    const std::vector<std::string> lines = read_until("after");
    ASSERT_EQ(lines.size(), kept ? 2u : 1u);
    EXPECT_EQ(lines.back(), "after");
    if (kept) {
      EXPECT_EQ(lines[0], std::string(length, 'y'));
    }
    EXPECT_EQ(sink.has(ErrorLevel::LogOnly, "channel_read_line: dropped a line longer than 1048576 bytes"), !kept);
  }
}

TEST_F(Channel, WritesGoOutWholeWithOneLineFeed) {
  EXPECT_TRUE(channel_write_line(channel, ""));
  EXPECT_EQ(peer.receive(1), "\n");
  const std::string text(70000, 'x');
  EXPECT_TRUE(channel_write_line(channel, text));
  EXPECT_EQ(peer.receive(text.size() + 1), text + "\n");
  EXPECT_TRUE(channel_write(channel, "a\0b", 3));
  EXPECT_EQ(peer.receive(3), std::string("a\0b", 3));
  EXPECT_TRUE(sink.empty());
}

TEST_F(Channel, ThePeerClosingEndsTheChannelAndDropsAHalfLine) {
  ASSERT_TRUE(peer.send("whole\nhalf"));
  ASSERT_EQ(read(), 1);
  peer.close_connection();
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(line, "");
  EXPECT_EQ(channel, nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "PeekNamedPipe error (closing) : " + os_error_text(EPIPE)));
  sink.clear();
  EXPECT_EQ(read(), 0);
  EXPECT_FALSE(channel_write_line(channel, "x"));
  EXPECT_TRUE(sink.empty());
}

TEST_F(Channel, WritingToAClosedPeerFailsWithoutSigpipe) {
  peer.close_connection();
  EXPECT_FALSE(channel_write_line(channel, "hi"));
  EXPECT_EQ(channel, nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "channel_write error (closing) (wrote 0 of 3): " + os_error_text(EPIPE)));
}

TEST_F(Channel, OpeningOverAnOpenChannelClosesItFirst) {
  ASSERT_TRUE(channel_open_client(channel, peer.path()));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "channel_open_client: forgot to close"));
  EXPECT_NE(channel, nullptr);
  // The first connection is gone: the peer reads its end.
  EXPECT_EQ(peer.receive(1), "");
  peer.close_connection();
  ASSERT_TRUE(peer.accept_client());
  ASSERT_TRUE(peer.send("again\n"));
  ASSERT_EQ(read(), 1);
  EXPECT_EQ(line, "again");
}

class ChannelOpen : public ::testing::Test {
 protected:
  void TearDown() override {
    channel_close(channel);
    reset_os_state();
  }
  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  IPCChannel* channel = nullptr;
};

TEST_F(ChannelOpen, BadNamesAreRefusedWithTheSystemsText) {
  testkit::TempDir dir;
  const struct {
    std::string name;
    int err;
  } cases[] = {
      {dir.file("missing.sock"), ENOENT},
      {dir.path() + "/" + std::string(120, 'n'), ENAMETOOLONG},
      {dir.path() + std::string("/a\0b", 4), EINVAL},
  };
  for (const auto& c : cases) {
    sink.clear();
    EXPECT_FALSE(channel_open_client(channel, c.name));
    EXPECT_EQ(channel, nullptr);
    EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "channel_open_client: could not open: " + os_error_text(c.err)))
        << c.name;
  }
}

// An editor that stopped reading: the write gives up after the time-out
// and ends the channel rather than holding the player for ever.
TEST_F(ChannelOpen, AWriteThePeerNeverTakesTimesOut) {
  channel_test::Peer peer;
  set_channel_write_timeout_ms(200);
  ASSERT_TRUE(channel_open_client(channel, peer.path()));
  ASSERT_TRUE(peer.accept_client());
  const std::string text(4 << 20, 'w');
  std::atomic<bool> done{false};
  bool written = true;
  std::thread writer([&] {
    written = channel_write_line(channel, text);
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done && std::chrono::steady_clock::now() < deadline) usleep(1000);
  // A write that never ends is freed by ending the peer's side, and fails.
  const bool hung = !done;
  if (hung) shutdown(peer.connection(), SHUT_RDWR);
  writer.join();
  EXPECT_FALSE(hung);
  EXPECT_FALSE(written);
  EXPECT_EQ(channel, nullptr);
  ASSERT_EQ(sink.texts().size(), 1u);
  const std::string logged = sink.texts()[0];
  EXPECT_EQ(logged.rfind("channel_write error (closing) (wrote ", 0), 0u) << logged;
  EXPECT_NE(logged.find(" of 4194305): "), std::string::npos) << logged;
}

bool reports_a_stranger(int, uid_t& uid) {
  uid = geteuid() + 1;
  return true;
}

TEST_F(ChannelOpen, APeerOfAnotherUserIsRefused) {
  const std::string ours = std::to_string(geteuid());
  const std::string refused = "channel_open_client: refused: the other end runs as uid ";
  {
    channel_test::Peer peer;
    set_channel_peer_uid_reader(reports_a_stranger);
    EXPECT_FALSE(channel_open_client(channel, peer.path()));
    EXPECT_EQ(channel, nullptr);
    EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine,
                         refused + std::to_string(geteuid() + 1) + ", not as ours (" + ours + ")"));
    set_channel_peer_uid_reader(nullptr);
  }
  if (geteuid() != 0) GTEST_SKIP() << "a peer of another uid needs root; the kernel's answer was not tried";
  constexpr int kNobody = 65534;
  channel_test::Peer stranger(kNobody);
  ASSERT_TRUE(stranger.ready());
  sink.clear();
  EXPECT_FALSE(channel_open_client(channel, stranger.path()));
  EXPECT_EQ(channel, nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, refused + std::to_string(kNobody) + ", not as ours (0)"));
}

}  // namespace
