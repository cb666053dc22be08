// Lumped archives: a game's files concatenated one after another with no
// header and no index. Each entry is the lump's name (1 to 50 bytes), a 0
// byte, its size in 4 bytes and its data. The size is two 16-bit
// little-endian halves, high half first: bytes B0 B1 B2 B3 give
// B1*2^24 + B0*2^16 + B3*2^8 + B2. Lumps are extracted under their
// lower-cased names; a name that could leave the target folder is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The archive as the lump walker reads it, from its first byte on. The
// archive routines read files opened through the file layer; tests and the
// fuzzer hand over bytes held in memory.
struct LumpSource {
  void* context = nullptr;
  // Copies up to count bytes from the current position and moves past
  // them; the number copied, 0 at the end.
  std::size_t (*read)(void* context, void* data, std::size_t count) = nullptr;
  // Moves to a byte offset from the start (0 .. length); false when it can't.
  bool (*seek)(void* context, std::int64_t position) = nullptr;
  std::int64_t length = 0;
};

// Bytes in memory as a LumpSource; position starts at 0.
struct LumpBytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
};
LumpSource memory_lump_source(LumpBytes& bytes);

// Where an extracted lump's bytes go: 0 when all count bytes were taken.
using LumpWrite = int (*)(void* context, const void* data, std::size_t count);
// Copies the next size bytes of the archive to write, in 64 KiB pieces
// through one buffer. Stops at the end of the archive and after a failed
// write. Returns the bytes written.
std::int64_t copy_lump_data(LumpSource& archive, std::int64_t size, LumpWrite write, void* write_context);

// Called for each lump the walk extracts, with the archive positioned at its
// data: the lower-cased name (checked: a plain file name, not "." or "..")
// and the data's size (0 .. the archive's length; the data of an archive cut
// short ends at its end). True when extracted.
using LumpExtract = bool (*)(void* context, LumpSource& archive, const std::string& name, std::int32_t size);
// The walk of unlumpfile_internal over any source: "" when the archive was
// read to its end (or an exact mask found its lump), else the first fault.
// verbose prints each entry on standard output.
std::string walk_lumps(LumpSource& archive, const std::string& mask, bool verbose, LumpExtract extract,
                       void* extract_context);

// The size of the 4 size bytes in file order, as a signed 32-bit value.
std::int32_t lump_size_from_bytes(const std::uint8_t bytes[4]);

// The wildcard match of a lower-cased lump name: "?" one character, "*" a
// run; a "*" followed by more of the mask stands for at least one character.
// The empty mask matches every name.
bool lumpname_matches(const std::string& name, const std::string& mask);

// The archive routines. Archives and lump files are opened through the file
// layer (core/filelayer.h); faults are reported, not returned, by all but
// unlumpfile_internal.

// Extracts every lump whose lower-cased name matches the mask (lower-cased)
// into the folder. A fault is "<archive> appears to be corrupt: <fault>",
// on the error screen with show_errors, else a debug line.
void unlumpfile(const std::string& archive, const std::string& mask, const std::string& destination_folder,
                bool show_errors, bool verbose);
// unlumpfile with the empty mask; always true.
bool unlump(const std::string& archive, const std::string& destination_folder, bool show_errors, bool verbose);
// The walk itself: "" on success, else the first fault.
std::string unlumpfile_internal(const std::string& archive, const std::string& mask,
                                const std::string& destination_folder, bool show_errors, bool verbose);
// Copies the next size bytes of the open archive into a new file. A
// destination that can't be opened (or is a symbolic link), or whose write
// or close fails, is reported and left out (deleted when written in part);
// an archive that ends first leaves the bytes it had. False in both cases.
bool extract_lump(int archive, const std::string& archive_name, const std::string& destination, std::int32_t size,
                  bool show_errors);
// The 4 size bytes at the archive's position; missing bytes count as 0.
std::int32_t read_lump_size(int archive);
// One lump of a game that is an archive file or an unpacked game folder,
// into the folder under its lower-cased name. The lump name must be a plain
// file name; in a game folder it is found case-insensitively and must not
// lead out of that folder.
void extract_game_lump(const std::string& game, const std::string& lump_name, const std::string& destination_folder,
                       bool only_if_present);
