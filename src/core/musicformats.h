// The audio formats the player knows: a file's format from its extension,
// the check of its first bytes, the sample rate of an MP3, the conversion
// of the engine's BAM songs ("CBMF" files) into standard MIDI files, and the
// run's list of songs converted that way in the temporary folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Format ids: single bits, so that sets of formats are masks.
constexpr std::int32_t FORMAT_BAM = 0x001;
constexpr std::int32_t FORMAT_MIDI = 0x002;
constexpr std::int32_t FORMAT_MOD = 0x004;
constexpr std::int32_t FORMAT_OGG = 0x008;
constexpr std::int32_t FORMAT_MP3 = 0x010;
constexpr std::int32_t FORMAT_XM = 0x020;
constexpr std::int32_t FORMAT_IT = 0x040;
constexpr std::int32_t FORMAT_S3M = 0x080;
constexpr std::int32_t FORMAT_WAV = 0x100;
constexpr std::int32_t FORMAT_FLAC = 0x200;
constexpr std::int32_t FORMATS_TRACKER = FORMAT_MOD | FORMAT_XM | FORMAT_IT | FORMAT_S3M;
constexpr std::int32_t FORMATS_SEQUENCED = FORMAT_BAM | FORMAT_MIDI;

// The format id of an existing regular file by its extension (lower-cased;
// a whole number in plain decimal is a numbered BAM song); 0 when the path
// is not a regular file, or, logged as "unknown format: ", when the
// extension is unknown.
std::int32_t music_format_of_file(const std::string& path);
// Whether the file begins with its format's magic ("CBMF", "MThd",
// "Extended Module: "); true for formats without one.
bool audio_file_header_ok(const std::string& path);
// False when the file's format is not in mask, else audio_file_header_ok.
bool audio_file_valid(const std::string& path, std::int32_t mask);

// Whether the file begins as an MP3 does, whatever its name: an ID3v2 tag or
// an MPEG audio frame sync. The mixer recognises songs by these bytes.
bool begins_as_mp3(const std::string& path);
// The sample rate in Hz of the first MPEG audio frame (one whose successor,
// where the file goes on, is a frame too), after an ID3v2 tag; 0 when none
// is found in the file's first 256 KiB.
std::int32_t mp3_sample_rate(const std::string& path);

// Converts a BAM song into a format-0 MIDI file (an empty out: in + ".mid").
// The file is written to out + ".tmp" and renamed over out only when whole,
// so a failed conversion leaves no out behind. False when it could not be
// converted (reported: not a BAM, or the output could not be written).
bool bam2mid(const std::string& in, std::string out);
// The General MIDI program an 11-byte FM patch stands for: the standard
// table first, then the alternate one; 0 when the patch is unknown.
std::int32_t bam_instrument_to_program(const std::uint8_t* patch);
// The tables it searches: rows of an FM patch and the program it stands
// for. The built-in ones hold only the rows known here (standard programs
// 0 to 2, alternate entries 0, 4 and 8), so other patches give program 0.
struct BamPatch {
  std::uint8_t bytes[11];
  std::int32_t program;
};
struct BamPatchTables {
  std::span<const BamPatch> standard;  // in program order
  std::span<const BamPatch> alternate;
};
// Test seam: null puts the built-in tables back.
void set_bam_patch_tables(const BamPatchTables* tables);

// The MIDI file to play for a BAM song: the temporary folder + the song's
// file name + "-" + (its length AND 0xFFF in lower-case hex) + ".bmd". It is
// reused only when this run converted it from the same bytes; otherwise the
// song is converted (again) and listed. "" when the conversion failed.
std::string converted_song_for(const std::string& bam_path);
// Deletes every listed converted song that exists and empties the list.
void delete_converted_songs();
// The number of listed converted songs.
std::int32_t converted_song_count();
// Forgets the list without deleting anything.
void reset_converted_songs();
