/*
 * Tells song formats apart, finds the sample rate of MP3 files and keeps a run-long cache of BAM
 * songs converted to MIDI. The format comes from the extension alone; the header checks and the
 * MP3 scan read the file's first bytes through read_head. The cache is g_converted, which pairs
 * each output path with the digest of its source. converted_song_for consults and extends it, and
 * delete_converted_songs needs it to know which files to remove.
 */
#include "core/musicformats.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "core/debuglog.h"
#include "core/digest.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "core/strings.h"

namespace {

// ext must be lower case and without a dot, as it is compared with the lower-cased extension.
struct ExtensionFormat {
  const char* ext;
  std::int32_t id;
};
// In the order the lookup tries them.
constexpr ExtensionFormat kExtensions[] = {
    {"bam", FORMAT_BAM}, {"mid", FORMAT_MIDI}, {"bmd", FORMAT_MIDI}, {"xm", FORMAT_XM},   {"it", FORMAT_IT},
    {"wav", FORMAT_WAV}, {"ogg", FORMAT_OGG},  {"mp3", FORMAT_MP3},  {"s3m", FORMAT_S3M}, {"mod", FORMAT_MOD},
};

// "0" and "12" are numbered songs; "", "012", "1a" and "+1" are not.
bool is_plain_decimal(const std::string& ext) {
  // The number is turned back into text and compared: "012" parses as 12 and fails, "1a" stops
  // before the end. A number too large for 64 bits sets ec and fails as well.
  std::int64_t n = 0;
  const char* end = ext.data() + ext.size();
  auto [p, ec] = std::from_chars(ext.data(), end, n);
  return !ext.empty() && ec == std::errc() && p == end && std::to_string(n) == ext;
}

// Up to limit bytes from the start of the file; false when it can't be opened.
bool read_head(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  int fnum;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile held(fnum);
  bytes.resize(limit);
  // Cut to what was really read. A short file still returns true, so callers must check the size.
  bytes.resize(file_read(fnum, bytes.data(), limit));
  return true;
}

}  // namespace

std::int32_t music_format_of_file(const std::string& path) {
  if (!real_isfile(path)) return 0;
  std::string ext = ascii_lowercase(file_extension(path));
  if (is_plain_decimal(ext)) return FORMAT_BAM;
  for (const ExtensionFormat& f : kExtensions)
    if (ext == f.ext) return f.id;
  debug("unknown format: " + path + " - " + ext);
  return 0;
}

bool audio_file_header_ok(const std::string& path) {
  const char* magic = nullptr;
  switch (music_format_of_file(path)) {
    case FORMAT_BAM: magic = "CBMF"; break;
    case FORMAT_MIDI: magic = "MThd"; break;
    case FORMAT_XM: magic = "Extended Module: "; break;
    // Also reached for format 0, a missing or unknown file, so true doesn't prove that the file is
    // a song.
    default: return true;
  }
  std::size_t n = std::strlen(magic);
  std::vector<std::uint8_t> head;
  return read_head(path, n, head) && head.size() == n && std::memcmp(head.data(), magic, n) == 0;
}

bool audio_file_valid(const std::string& path, std::int32_t mask) {
  // Format 0 shares no bit with any mask, so missing and unknown files fail here.
  if ((music_format_of_file(path) & mask) == 0) return false;
  return audio_file_header_ok(path);
}

// ---- MP3 frames ---------------------------------------------------------------

namespace {

// length counts the whole frame, header included, so it is the distance to the next header.
struct MpegFrame {
  std::int32_t rate = 0;
  std::size_t length = 0;
};

// The frame header at p (4 bytes), or rate 0 when it is none.
MpegFrame mpeg_frame_at(const std::uint8_t* p) {
  // MPEG 1 rates; version 2 halves them and 2.5 quarters them, as 44100, 22050, 11025.
  static constexpr std::int32_t kRates[3] = {44100, 48000, 32000};
  // In kbit/s, with rows for layers I, II and III, hence row = 3 - layer.
  static constexpr std::int32_t kBitratesV1[3][16] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
  static constexpr std::int32_t kBitratesV2[3][16] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  MpegFrame f;
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return f;
  const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  const int bitrate_index = p[2] >> 4;
  const int rate_index = (p[2] >> 2) & 3;
  // Besides rejecting reserved values, this keeps the table lookups in range: layer 0 would give
  // row 3, and rate index 3 lies past kRates.
  if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return f;
  const int row = 3 - layer;
  const std::int32_t kbps = (version == 3 ? kBitratesV1 : kBitratesV2)[row][bitrate_index];
  std::int32_t rate = kRates[rate_index];
  if (version == 2) rate /= 2;
  if (version == 0) rate /= 4;
  const int padding = (p[2] >> 1) & 1;
  if (layer == 3)
    f.length = static_cast<std::size_t>((12 * kbps * 1000 / rate + padding) * 4);
  else if (layer == 1 && version != 3)
    f.length = static_cast<std::size_t>(72 * kbps * 1000 / rate + padding);
  else
    f.length = static_cast<std::size_t>(144 * kbps * 1000 / rate + padding);
  f.rate = rate;
  return f;
}

}  // namespace

bool begins_as_mp3(const std::string& path) {
  std::vector<std::uint8_t> b;
  if (!read_head(path, 3, b) || b.size() < 2) return false;
  if (b.size() == 3 && std::memcmp(b.data(), "ID3", 3) == 0) return true;
  // 11 set bits: the sync of MPEG 1, 2 and 2.5 alike.
  return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
}

std::int32_t mp3_sample_rate(const std::string& path) {
  std::vector<std::uint8_t> b;
  if (!read_head(path, 256 * 1024, b)) return 0;
  std::size_t at = 0;
  // The tag size holds 7 bits per byte and leaves out the 10-byte tag header. Size bytes 0, 0, 2,
  // 1 mean 2 * 128 + 1 = 257, so the scan starts at 267.
  if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0)
    at = 10 + ((std::size_t(b[6] & 0x7F) << 21) | (std::size_t(b[7] & 0x7F) << 14) |
               (std::size_t(b[8] & 0x7F) << 7) | std::size_t(b[9] & 0x7F));
  for (; at + 4 <= b.size(); ++at) {
    const MpegFrame f = mpeg_frame_at(&b[at]);
    if (f.rate == 0) continue;
    const std::size_t next = at + f.length;
    // Sync bits also turn up by chance in other data, so the next header must agree on the rate.
    // Where the bytes read end before it, the frame is accepted alone.
    if (next + 4 > b.size() || mpeg_frame_at(&b[next]).rate == f.rate) return f.rate;
  }
  return 0;
}

// ---- Converted songs ----------------------------------------------------------

namespace {

struct ConvertedSong {
  std::string path;
  SHA1Digest source;
};
std::vector<ConvertedSong> g_converted;

std::string hex_lower(std::uint64_t v) {
  // 64 bits need at most 16 hex digits. to_chars writes no terminator, so the string is built from
  // the range.
  char buf[20];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
  return std::string(buf, p);
}

}  // namespace

std::string converted_song_for(const std::string& bam_path) {
  std::int64_t length = 0;
  {
    int fnum;
    if (OPENFILE(bam_path, FOR_BINARY | ACCESS_READ, fnum) == 0) {
      OpenedFile held(fnum);
      length = file_length(fnum);
    }
  }
  // A length of 5000 is 0x1388, and 0x388 after the mask, so "song.bam" becomes
  // "song.bam-388.bmd".
  const std::string out = tmpdir_path() + filename_of_path(bam_path) + "-" +
                          hex_lower(static_cast<std::uint64_t>(length) & 0xFFF) + ".bmd";
  SHA1Digest digest;
  file_hash(bam_path, digest);
  ConvertedSong* listed = nullptr;
  for (ConvertedSong& song : g_converted)
    if (song.path == out) listed = &song;
  // Songs with equal file names and equal low length bits share one output path, so the digest
  // decides whether the file there belongs to this song.
  if (listed && listed->source == digest && real_isfile(out)) return out;
  // A failure leaves the list untouched; a digest is stored only after its conversion succeeded.
  if (!bam2mid(bam_path, out)) return "";
  if (listed)
    listed->source = digest;
  else
    g_converted.push_back({out, digest});
  return out;
}

void delete_converted_songs() {
  // Files go before the list is cleared, since their paths are kept nowhere else.
  for (const ConvertedSong& song : g_converted) delete_file_if_present(song.path);
  g_converted.clear();
  g_converted.shrink_to_fit();
}

std::int32_t converted_song_count() { return static_cast<std::int32_t>(g_converted.size()); }
void reset_converted_songs() { g_converted.clear(); }
