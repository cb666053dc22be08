// libFuzzer target for the RELD loader: every input is loaded whole and
// delayed and everything reachable is looked at; a tree loaded whole is
// saved, loaded back and saved again, which must give the same bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/messages.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

void discard(void*, ErrorLevel, const std::string&) {}

struct Setup {
  int fd = -1;
  std::string input;
  std::string saved;
  std::string saved_again;
  Setup() {
    set_message_sink(discard, nullptr);
    // The input lives in memory; the loader opens it by name like any file.
    fd = memfd_create("reld_fuzz", 0);
    if (fd < 0) std::abort();
    input = "/proc/self/fd/" + std::to_string(fd);
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    saved = std::string(shm ? shm : "/tmp") + "/reld_fuzz." + std::to_string(getpid()) + ".reld";
    saved_again = saved + "2";
  }
  ~Setup() {
    unlink(saved.c_str());
    unlink(saved_again.c_str());
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint64_t walk(ReloadNode* node, int depth) {
  std::uint64_t sum = static_cast<std::uint64_t>(NodeType(node)) + NodeName(node).size();
  sum += static_cast<std::uint64_t>(NodeInteger(node)) + NodeValueString(node).size();
  if (depth < 64 && NodeType(node) == NODE_STRING) sum += EXT::NodePath(node).size();
  for (ReloadNode* c = FirstChildNode(node); c; c = NextSiblingNode(c)) sum += walk(c, depth + 1);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& s = setup();
  if (ftruncate(s.fd, 0) != 0 || pwrite(s.fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  volatile std::uint64_t sink = 0;
  ReloadDocument* delayed = LOADDOCUMENT(s.input, 0);
  if (delayed) sink = sink + walk(DocumentRoot(delayed), 0);
  ReloadDocument* whole = LOADDOCUMENT(s.input, LOAD_WHOLE_TREE);
  if (whole) {
    sink = sink + walk(DocumentRoot(whole), 0);
    if (SerializeBin(s.saved, whole)) {
      ReloadDocument* again = LOADDOCUMENT(s.saved, LOAD_WHOLE_TREE);
      if (!again || !SerializeBin(s.saved_again, again) || contents(s.saved) != contents(s.saved_again)) std::abort();
      FreeDocument(again);
    }
  }
  FreeDocument(whole);
  FreeDocument(delayed);
  return 0;
}
