#include "os/channel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kit/message_sink.h"
#include "platform/channel_peer.h"
#include "os/support.h"

namespace {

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
