// BAM songs and MP3 headers from arbitrary bytes: the input is what follows
// "CBMF" in a song. The conversion must end, write a whole MIDI file whose
// track length field is what the track holds and which ends with the
// end-of-track event, and stay within its output cap; the same bytes read as
// an MP3 give 0 or one of the MPEG sample rates. Every delta time of the
// track has at most four bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/musicformats.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzfiles::check;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  const std::string in = dir.file("song.bam");
  const std::string out = dir.file("song.bmd");
  std::string song = "CBMF" + std::string(reinterpret_cast<const char*>(data), size);
  dir.write(in, reinterpret_cast<const std::uint8_t*>(song.data()), song.size());
  check(bam2mid(in, out));
  const std::string midi = fuzzfiles::contents(out);
  check(midi.size() >= 33 && midi.size() < (2u << 20));
  check(std::memcmp(midi.data(), "MThd\0\0\0\x06\0\0\0\x01\0\x25MTrk", 18) == 0);
  const auto* b = reinterpret_cast<const std::uint8_t*>(midi.data());
  const std::uint32_t length = std::uint32_t(b[18]) << 24 | b[19] << 16 | b[20] << 8 | b[21];
  check(length == midi.size() - 22);
  check(midi.compare(midi.size() - 3, 3, "\xFF\x2F\x00", 3) == 0);
  // Every delta time fits the four bytes MIDI allows, walking the events by
  // the layouts the converter writes (no running status).
  for (std::size_t at = 22; at < midi.size();) {
    std::size_t bytes = 0;
    while (at < midi.size() && (b[at] & 0x80)) ++at, ++bytes;
    check(++bytes <= 4 && ++at < midi.size());
    const std::uint8_t status = b[at++];
    if (status == 0xFF) {
      check(at + 2 <= midi.size());
      at += 2 + b[at + 1];  // type and a one-byte length
    } else {
      at += (status >> 4) == 0xC ? 1 : 2;
    }
  }

  const std::string mp3 = dir.file("song.mp3");
  dir.write(mp3, data, size);
  (void)begins_as_mp3(mp3);
  const std::int32_t rate = mp3_sample_rate(mp3);
  bool known = rate == 0;
  for (std::int32_t r : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) known = known || rate == r;
  check(known);
  return 0;
}
