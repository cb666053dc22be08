// The line channel against the bare socket calls it wraps: a poll that
// finds nothing against one FIONREAD ioctl on the same socket, and reading
// 100,000 lines of 80 bytes against read() of the same bytes. The empty
// poll's allocations are counted through the global operator new
// ("allocs_per_poll", expected 0).
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "os/channel.h"
#include "ratio_reporter.h"

namespace {

std::atomic<long> g_allocations{0};

constexpr int kLines = 100000;
constexpr std::size_t kLineBytes = 80;  // line feed included

// A listening socket in a fresh folder, the client channel on it and the
// accepted server end.
struct Link {
  std::string folder, path;
  int listener = -1, server = -1;
  IPCChannel* channel = nullptr;

  Link() {
    char tmpl[] = "/tmp/mvl_channel_bench_XXXXXX";
    folder = mkdtemp(tmpl);
    path = folder + "/s";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 1) != 0)
      std::abort();
    if (!channel_open_client(channel, path)) std::abort();
    server = accept(listener, nullptr, nullptr);
  }
  ~Link() {
    channel_close(channel);
    close(server);
    close(listener);
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
};

std::string all_lines() {
  std::string line(kLineBytes - 1, 'x');
  line += '\n';
  std::string all;
  all.reserve(kLines * kLineBytes);
  for (int i = 0; i < kLines; ++i) all += line;
  return all;
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}

void ours_empty_poll(benchmark::State& state) {
  Link link;
  std::string line;
  line.reserve(128);
  const long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(channel_read_line(link.channel, line));
  state.counters["allocs_per_poll"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(ours_empty_poll);

void peer_empty_poll(benchmark::State& state) {
  Link link;
  for (auto _ : state) {
    int n = 0;
    benchmark::DoNotOptimize(ioctl(link.channel->fd, FIONREAD, &n));
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(peer_empty_poll);

void ours_read_lines(benchmark::State& state) {
  const std::string bytes = all_lines();
  Link link;
  std::string line;
  for (auto _ : state) {
    std::thread writer(write_all, link.server, std::cref(bytes));
    for (int got = 0; got < kLines;) got += channel_read_line(link.channel, line);
    writer.join();
  }
  state.SetBytesProcessed(state.iterations() * kLines * static_cast<std::int64_t>(kLineBytes));
}
BENCHMARK(ours_read_lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void peer_read_lines(benchmark::State& state) {
  const std::string bytes = all_lines();
  Link link;
  static char chunk[65536];
  for (auto _ : state) {
    std::thread writer(write_all, link.server, std::cref(bytes));
    for (std::size_t got = 0; got < bytes.size();) {
      const ssize_t n = read(link.channel->fd, chunk, sizeof chunk);
      if (n <= 0) std::abort();
      got += static_cast<std::size_t>(n);
    }
    writer.join();
  }
  state.SetBytesProcessed(state.iterations() * kLines * static_cast<std::int64_t>(kLineBytes));
}
BENCHMARK(peer_read_lines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// g++ takes the malloc inside the replaced operator new for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
