// BAM songs to standard MIDI files.
#include <cstring>
#include <string_view>
#include <vector>

#include "core/debuglog.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/musicformats.h"

namespace {

// clang-format off
constexpr BamPatch kStandardPatches[] = {
    {{0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06}, 0},
    {{0x01, 0x01, 0x4B, 0x83, 0xF2, 0x92, 0x50, 0x76, 0x00, 0x00, 0x06}, 1},
    {{0x13, 0x11, 0xC6, 0x05, 0xF2, 0xF1, 0xF5, 0xF5, 0x01, 0x00, 0x00}, 2},
};
constexpr BamPatch kAlternatePatches[] = {
    {{0x02, 0x01, 0x50, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x06}, 1},   // entry 0
    {{0x32, 0x01, 0x92, 0x8B, 0xFF, 0xFF, 0x11, 0x13, 0x00, 0x00, 0x0A}, 5},   // entry 4
    {{0x28, 0x21, 0xCF, 0x0B, 0xF8, 0xC0, 0xE5, 0xFF, 0x00, 0x00, 0x00}, 16},  // entry 8
};
// clang-format on
constexpr BamPatchTables kBuiltInTables{kStandardPatches, kAlternatePatches};
const BamPatchTables* g_tables = &kBuiltInTables;

// A song whose counted jumps keep resetting each other's counter would
// repeat for ever; past these the track is ended.
constexpr std::int64_t kMaxCommands = 1 << 20;
constexpr std::size_t kMaxTrackBytes = 1u << 20;

constexpr std::size_t kLengthField = 18;  // offset of the track length
constexpr std::uint32_t kMaxDelta = 0x0FFFFFFF;

void put_be(std::string& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The delta time (at most kMaxDelta) as a variable-length quantity, most
// significant 7 bits first.
void put_delta(std::string& out, std::uint32_t wait) {
  char bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<char>(wait & 0x7F);
    wait >>= 7;
  } while (wait);
  while (n > 1) out.push_back(static_cast<char>(bytes[--n] | 0x80));
  out.push_back(bytes[0]);
}

struct Converter {
  const std::vector<std::uint8_t>& in;
  std::string out;
  std::size_t pos = 4;
  std::uint32_t wait = 0;
  std::uint8_t last_note[16] = {};
  std::int64_t label[16];
  std::int32_t counter[16];
  std::int64_t return_pos = -1;

  explicit Converter(const std::vector<std::uint8_t>& bytes) : in(bytes) {
    for (int i = 0; i < 16; ++i) label[i] = -1, counter[i] = -1;
    label[0] = 4;
  }

  // Writes the pending wait and then the event's bytes. A delta time has
  // at most four bytes, so a longer wait is spent on empty text events.
  void event(std::initializer_list<std::uint8_t> bytes) {
    for (; wait > kMaxDelta; wait -= kMaxDelta) {
      put_delta(out, kMaxDelta);
      out.append("\xFF\x01\x00", 3);
    }
    put_delta(out, wait);
    wait = 0;
    for (std::uint8_t b : bytes) out.push_back(static_cast<char>(b));
  }

  bool operand(std::size_t n) const { return pos + n <= in.size(); }

  // Carries out one command; false when the song ends here (an end jump, or
  // a command whose operands the file cuts off).
  bool command(std::uint8_t b) {
    const int n = b & 0x0F;
    switch (b >> 4) {
      case 0x1:
        if (!operand(1)) return false;
        last_note[n] = in[pos++];
        event({static_cast<std::uint8_t>(0x90 + n), last_note[n], 96});
        return true;
      case 0x2: event({static_cast<std::uint8_t>(0x80 + n), last_note[n], 64}); return true;
      case 0x3:
        if (!operand(11)) return false;
        event({static_cast<std::uint8_t>(0xC0 + n), static_cast<std::uint8_t>(bam_instrument_to_program(&in[pos]))});
        pos += 11;
        return true;
      case 0x5:
        if (n == 0) event({0xB0, 111, 127});
        label[n] = static_cast<std::int64_t>(pos);
        return true;
      case 0x6: {
        if (!operand(1)) return false;
        const std::uint8_t count = in[pos++];
        if (label[n] <= 0) return true;
        if (count == 255) {
          if (return_pos == -1) {
            return_pos = static_cast<std::int64_t>(pos);
            pos = static_cast<std::size_t>(label[n]);
          }
          return true;
        }
        if (count == 254) return false;
        if (counter[n] == -1) counter[n] = count;
        if (counter[n] != 0) {
          --counter[n];
          pos = static_cast<std::size_t>(label[n]);
        } else {
          counter[n] = -1;
        }
        return true;
      }
      case 0x7:
        if (return_pos != -1) {
          pos = static_cast<std::size_t>(return_pos);
          return_pos = -1;
        }
        return true;
      default:
        if (b >= 0x80) wait += (b - 127u) * 4u;
        return true;
    }
  }

  // Every command to the end of the file (the final byte too); false when
  // the song was cut off by the caps.
  bool run() {
    std::int64_t commands = 0;
    while (pos < in.size()) {
      if (++commands > kMaxCommands || out.size() > kMaxTrackBytes) return false;
      if (!command(in[pos++])) break;
    }
    return true;
  }
};

bool read_all(const std::string& path, std::vector<std::uint8_t>& bytes) {
  int fnum;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile held(fnum);
  const std::int64_t length = file_length(fnum);
  bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  bytes.resize(file_read(fnum, bytes.data(), bytes.size()));
  return true;
}

}  // namespace

std::int32_t bam_instrument_to_program(const std::uint8_t* patch) {
  for (const BamPatch& row : g_tables->standard)
    if (std::memcmp(row.bytes, patch, 11) == 0) return row.program;
  for (const BamPatch& row : g_tables->alternate)
    if (std::memcmp(row.bytes, patch, 11) == 0) return row.program;
  return 0;
}

void set_bam_patch_tables(const BamPatchTables* tables) { g_tables = tables ? tables : &kBuiltInTables; }

bool bam2mid(const std::string& in, std::string out) {
  if (out.empty()) out = in + ".mid";
  std::vector<std::uint8_t> bytes;
  if (!read_all(in, bytes)) return false;
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "CBMF", 4) != 0) {
    debug("File " + in + " is not a BAM.");
    return false;
  }
  Converter c(bytes);
  c.out = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x25MTrk\0\0\0\0\0\xFF\x51\x03\x07\xA1\x20", 29);
  if (!c.run())
    debug("bam2mid: the jumps of " + in + " repeat without end; its track ends after " +
          std::to_string(c.out.size() - kLengthField - 4) + " bytes");
  c.event({0xFF, 0x2F, 0x00});
  std::string length;
  put_be(length, static_cast<std::uint32_t>(c.out.size() - kLengthField - 4), 4);
  c.out.replace(kLengthField, 4, length);
  delete_file_if_present(out);
  if (replace_whole_file(out, c.out) != WholeFileWrite::Written) {
    debug("bam2mid: could not write " + out);
    return false;
  }
  return true;
}
