// Audio formats by extension and magic, MP3 sample rates, BAM songs to MIDI
// (checked byte for byte and with python3-mido), and the run's converted
// songs.
#include "core/musicformats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filesys.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

using testkit::Bytes;

// Core state is reset on both sides of each test because the temporary folder setting and the list
// of converted songs are global. Files made by put land in the same folder that converted songs
// are written to, so a test can place a file where a conversion will want to write.
class MusicFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::reset_through_core();
    set_tmpdir_path(dir_.path() + "/");
  }
  void TearDown() override { testkit::reset_through_core(); }
  std::string put(const std::string& name, const Bytes& bytes) {
    // A failed write is reported but does not stop the test; the path is returned either way.
    EXPECT_TRUE(testkit::write_file(dir_.file(name), bytes));
    return dir_.file(name);
  }
  std::string put(const std::string& name, const std::string& text) { return put(name, testkit::bytes_of(text)); }

  testkit::TempDir dir_;
};

// An id of 0 means that the name has no known format and that exactly one report is expected.
struct FormatCase {
  const char* name;
  std::int32_t id;
};

// GoogleTest picks this overload to print the parameter, so a failing case shows its name and not
// raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatOfFileTest : public MusicFormatsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatOfFileTest, ByExtension) {
  const FormatCase c = GetParam();
  // The content is the same single letter for each case, so only the name can decide the format.
  const std::string path = put(c.name, "x");
  testkit::MessageSinkScope sink;
  EXPECT_EQ(music_format_of_file(path), c.id);
  if (c.id != 0) {
    EXPECT_TRUE(sink.empty());
    return;
  }
  ASSERT_EQ(sink.texts().size(), 1u) << c.name;
  // rfind from position 0 can match only at the start, so this checks how the text begins and
  // leaves open what follows the dash.
  EXPECT_EQ(sink.texts()[0].rfind("unknown format: " + path + " - ", 0), 0u);
}

// Letter case does not matter. An extension that is a number means BAM, as in game.12 and game.0,
// but not with a leading zero as in game.012 or with a letter behind it as in game.1a.
INSTANTIATE_TEST_SUITE_P(Names, FormatOfFileTest,
                         ::testing::Values(FormatCase{"song3.OGG", FORMAT_OGG}, FormatCase{"game.12", FORMAT_BAM},
                                           FormatCase{"game.0", FORMAT_BAM}, FormatCase{"x.bam", FORMAT_BAM},
                                           FormatCase{"x.Mid", FORMAT_MIDI}, FormatCase{"x.bmd", FORMAT_MIDI},
                                           FormatCase{"x.xm", FORMAT_XM}, FormatCase{"x.it", FORMAT_IT},
                                           FormatCase{"x.wav", FORMAT_WAV}, FormatCase{"x.mp3", FORMAT_MP3},
                                           FormatCase{"x.s3m", FORMAT_S3M}, FormatCase{"x.MOD", FORMAT_MOD},
                                           FormatCase{"game.012", 0}, FormatCase{"noextension", 0},
                                           FormatCase{"game.1a", 0}, FormatCase{"x.flac", 0}));

TEST_F(MusicFormatsTest, AFolderOrMissingFileHasNoFormat) {
  // Only the result 0 is checked here; the sink keeps a possible report out of the log.
  testkit::MessageSinkScope sink;
  EXPECT_EQ(music_format_of_file(dir_.file("missing.ogg")), 0);
  EXPECT_EQ(music_format_of_file(dir_.path()), 0);
}

struct HeaderCase {
  const char* name;
  const char* bytes;
  bool ok;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderTest : public MusicFormatsTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderTest, MagicOfItsFormat) {
  const HeaderCase c = GetParam();
  // A std::string built from a C string ends at the first NUL, so the file a.bmd holds just the
  // four letters MThd.
  EXPECT_EQ(audio_file_header_ok(put(c.name, std::string(c.bytes))), c.ok) << c.name;
}

// MIDI needs all four letters, so MTh fails. A file ending in .7 counts as a BAM and has to start
// with CBMF. The bare words Extended Module: are refused, while the same words with a title behind
// them pass. The OGG and WAV rows pass with arbitrary or no content.
INSTANTIATE_TEST_SUITE_P(
    Magics, HeaderTest,
    ::testing::Values(HeaderCase{"a.bmd", "MThd\0\0\0\x06", true}, HeaderCase{"b.bmd", "CBMF....", false},
                      HeaderCase{"c.mid", "MTh", false}, HeaderCase{"d.bam", "CBMF", true},
                      HeaderCase{"song.7", "MThd", false}, HeaderCase{"e.xm", "Extended Module: tune", true},
                      HeaderCase{"f.xm", "Extended Module:", false}, HeaderCase{"g.ogg", "anything", true},
                      HeaderCase{"h.wav", "", true}));

TEST_F(MusicFormatsTest, ValidNeedsTheFormatInTheMask) {
  const std::string bmd = put("a.bmd", "MThd");
  EXPECT_TRUE(audio_file_valid(bmd, FORMAT_MIDI));
  EXPECT_FALSE(audio_file_valid(bmd, FORMAT_BAM | FORMAT_OGG));
  // Here the mask fits and the content does not, so a matching extension alone is not enough.
  EXPECT_FALSE(audio_file_valid(put("b.mid", "RIFF"), FORMAT_MIDI));
}

TEST_F(MusicFormatsTest, Mp3SampleRates) {
  const std::string audio = testkit::test_source_dir() + "/core/audio/";
  EXPECT_EQ(mp3_sample_rate(audio + "tone44100.mp3"), 44100);
  EXPECT_EQ(mp3_sample_rate(audio + "tone22050.mp3"), 22050);
  // Behind an ID3v2 tag whose body holds a false frame sync.
  Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 0xFF, 0xFB, 0x90, 0x64};
  // The tag is a ten-byte header giving a length of 4, then four bytes that read as a 44100 Hz
  // frame header. The expected 22050 shows that the tag is skipped by its length, since a plain
  // search for a frame sync would stop inside it.
  Bytes frames = testkit::read_file(audio + "tone22050.mp3");
  tagged.insert(tagged.end(), frames.begin(), frames.end());
  EXPECT_EQ(mp3_sample_rate(put("tagged.mp3", tagged)), 22050);
  EXPECT_EQ(mp3_sample_rate(put("text.mp3", "no frames here")), 0);
  EXPECT_EQ(mp3_sample_rate(dir_.file("missing.mp3")), 0);
}

// ---- BAM to MIDI ---------------------------------------------------------------

Bytes bam(const Bytes& commands) {
  Bytes b = testkit::bytes_of("CBMF");
  b.insert(b.end(), commands.begin(), commands.end());
  return b;
}

// Builds the expected file around the given events: a format 0 header with one track and 37 ticks
// per quarter note, then the track with its tempo event first. The events start at byte 29, after
// 14 bytes of file header, 8 of track header and 7 of tempo.
Bytes midi_with_track(const Bytes& events) {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 37, 'M', 'T', 'r', 'k'};
  // The seven extra bytes are the tempo event added below, which the track length has to include.
  const std::uint32_t length = static_cast<std::uint32_t>(events.size() + 7);
  // MIDI stores the length with its highest byte first, so the shifts run 24, 16, 8, 0.
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  // The last three bytes, 0x07A120, are 500000 microseconds per quarter note.
  Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  b.insert(b.end(), tempo.begin(), tempo.end());
  b.insert(b.end(), events.begin(), events.end());
  return b;
}

// The text in what also becomes the end of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct BamCase {
  const char* what;
  Bytes commands;
  Bytes events;  // after the tempo event
};

void PrintTo(const BamCase& c, std::ostream* os) { *os << c.what; }

// python3-mido's reading of a converted song against bam_midi.py's own
// reading of its commands: "ok\n" when they agree.
std::string mido_verdict(const std::string& bam_path, const std::string& midi_path) {
  const std::string python = "/usr/bin/python3";
  // If mido cannot be imported, the returned text differs from ok, so the caller's comparison
  // fails and shows the reason instead of passing unchecked.
  if (testkit::run_tool({python, "-c", "import mido"}).status != 0)
    return python + " lacks mido (Debian's python3-mido)";
  return testkit::run_tool({python, testkit::test_source_dir() + "/core/bam_midi.py", bam_path, midi_path}).out;
}

class Bam2MidTest : public MusicFormatsTest, public ::testing::WithParamInterface<BamCase> {};

TEST_P(Bam2MidTest, WritesTheEvents) {
  const BamCase& c = GetParam();
  const std::string in = put("song.bam", bam(c.commands));
  ASSERT_TRUE(bam2mid(in, dir_.file("song.bmd")));
  EXPECT_EQ(testkit::hex(testkit::read_file(dir_.file("song.bmd"))), testkit::hex(midi_with_track(c.events)));
  // After a successful conversion no temporary file may remain beside the finished one.
  EXPECT_FALSE(testkit::file_exists(dir_.file("song.bmd.tmp")));
  EXPECT_EQ(mido_verdict(in, dir_.file("song.bmd")), "ok\n");
}

// With the default patch tables these eleven bytes map to program 5, which is the 0x05 in the
// alternate_patch row below.
const Bytes kAltPatch4 = {0x32, 0x01, 0x92, 0x8B, 0xFF, 0xFF, 0x11, 0x13, 0x00, 0x00, 0x0A};
// The first argument is taken by value, so appending to it leaves the caller's bytes alone.
Bytes with(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A wait byte n lasts (n - 0x7F) * 4 ticks: 0x80 gives 4, 0x84 gives 20 and 0x9F gives 128, which
// takes two delta bytes, 0x81 0x00. 0x10 0x3C starts note 0x3C on channel 0 and 0x20 stops it. A
// jump to a label that was never set is passed over, while 0x60 0xFE ends the track, so the 0x20
// behind it writes nothing. In cut_patch the wait before the cut command still counts, as 0x24
// ticks before the end marker.
INSTANTIATE_TEST_SUITE_P(
    Songs, Bam2MidTest,
    ::testing::Values(
        BamCase{"example", {0x80, 0x10, 0x3C, 0x84, 0x20, 0x00},
                {0x04, 0x90, 0x3C, 0x60, 0x14, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
        BamCase{"wait128", {0x9F, 0x10, 0x3C}, {0x81, 0x00, 0x90, 0x3C, 0x60, 0x00, 0xFF, 0x2F, 0x00}},
        BamCase{"unset_label", {0x10, 0x3C, 0x63, 0x02, 0x20},
                {0x00, 0x90, 0x3C, 0x60, 0x00, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
        BamCase{"label0_and_off_of_silent_channel", {0x50, 0x25},
                {0x00, 0xB0, 0x6F, 0x7F, 0x00, 0x85, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
        BamCase{"alternate_patch", with({0x32}, kAltPatch4), {0x00, 0xC2, 0x05, 0x00, 0xFF, 0x2F, 0x00}},
        BamCase{"unknown_patch", with({0x31}, Bytes(11, 0x77)), {0x00, 0xC1, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        // The final command is carried out; one its file cuts off ends the
        // track.
        BamCase{"final_note_off", {0x10, 0x3C, 0x20},
                {0x00, 0x90, 0x3C, 0x60, 0x00, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
        BamCase{"cut_patch", {0x10, 0x3C, 0x88, 0x30, 0x01, 0x02}, {0x00, 0x90, 0x3C, 0x60, 0x24, 0xFF, 0x2F, 0x00}},
        BamCase{"cut_note", {0x10}, {0x00, 0xFF, 0x2F, 0x00}},
        BamCase{"end_jump", {0x10, 0x3C, 0x60, 0xFE, 0x20}, {0x00, 0x90, 0x3C, 0x60, 0x00, 0xFF, 0x2F, 0x00}}),
    [](const ::testing::TestParamInfo<BamCase>& p) { return std::string(p.param.what); });

// 0x10000200 ticks of silence: one delta time of 0x0FFFFFFF, an empty text
// event, and the rest before the note.
TEST_F(MusicFormatsTest, BamWaitsBeyondOneDeltaTimeAreSplit) {
  // A wait byte of 0xFF lasts 128 * 4 = 512 ticks, the longest single wait, so this makes 0x80001
  // of them.
  constexpr std::size_t kWaits = 0x10000200 / 512;
  Bytes commands(kWaits + 3, 0xFF);
  // The last three bytes of the filler become a note on and its note off.
  commands[kWaits] = 0x10;
  commands[kWaits + 1] = 0x3C;
  commands[kWaits + 2] = 0x20;
  const std::string in = put("long.bam", bam(commands));
  ASSERT_TRUE(bam2mid(in, dir_.file("long.bmd")));
  // A delta time has four bytes of seven bits, so it ends at 0x0FFFFFFF, written FF FF FF 7F.
  // Taking that from 0x10000200 leaves 0x201, or 513 ticks, written 84 01 before the note.
  EXPECT_EQ(testkit::hex(testkit::read_file(dir_.file("long.bmd"))),
            testkit::hex(midi_with_track({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00, 0x84, 0x01, 0x90, 0x3C, 0x60,
                                          0x00, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})));
  EXPECT_EQ(mido_verdict(in, dir_.file("long.bmd")), "ok\n");
}

TEST_F(MusicFormatsTest, NotABamIsRefused) {
  testkit::MessageSinkScope sink;
  const std::string in = put("fake.bam", "MThd....");
  EXPECT_FALSE(bam2mid(in, ""));
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"File " + in + " is not a BAM."});
  // A refused input must not leave an output file behind.
  EXPECT_FALSE(testkit::file_exists(in + ".mid"));
  EXPECT_FALSE(bam2mid(dir_.file("missing.bam"), ""));
}

TEST_F(MusicFormatsTest, APatchInBothTablesGivesTheStandardProgram) {
  // The bytes 1 to 11 stand in both tables with different programs, and the expected 7 rather than
  // 90 shows that the standard table wins. The nines are only in the alternate table and give 40.
  const BamPatch standard[] = {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 7}};
  const BamPatch alternate[] = {{{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 40}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 90}};
  const BamPatchTables tables{standard, alternate};
  set_bam_patch_tables(&tables);
  const std::uint8_t both[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const std::uint8_t nines[11] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(bam_instrument_to_program(both), 7);
  EXPECT_EQ(bam_instrument_to_program(nines), 40);
  // The tables are locals handed over by address, so the pointer has to be withdrawn before they
  // go out of scope. Null brings the default tables back, where the first patch is unknown and
  // gives 0.
  set_bam_patch_tables(nullptr);
  EXPECT_EQ(bam_instrument_to_program(both), 0);
  EXPECT_EQ(bam_instrument_to_program(kAltPatch4.data()), 5);
}

TEST_F(MusicFormatsTest, CountedJumpsThatResetEachOtherEndTheTrack) {
  testkit::MessageSinkScope sink;
  // Jumps A (count 1) and B (count 2) to label 0 share its counter.
  const std::string in = put("loop.bam", bam({0x10, 0x3C, 0x80, 0x20, 0x60, 0x01, 0x60, 0x02}));
  // Meeting jumps that never finish still counts as success: the song is written as far as it got
  // and one message reports why it stops there.
  ASSERT_TRUE(bam2mid(in, ""));
  ASSERT_EQ(sink.texts().size(), 1u);
  EXPECT_EQ(sink.texts()[0].rfind("bam2mid: the jumps of " + in + " repeat without end", 0), 0u);
  const Bytes out = testkit::read_file(in + ".mid");
  ASSERT_GT(out.size(), 3u);
  // 2u << 20 is 2 MiB, an upper bound which shows that the repeating was stopped.
  EXPECT_LT(out.size(), 2u << 20);
  // A track that was stopped early still has to close with the end marker FF 2F 00 to be a
  // complete MIDI track.
  EXPECT_EQ(testkit::hex(Bytes(out.end() - 3, out.end())), "ff 2f 00");
  const testkit::ToolResult read = testkit::run_tool(
      {"/usr/bin/python3", "-c", "import mido, sys; print(len(mido.MidiFile(sys.argv[1]).tracks))", in + ".mid"});
  EXPECT_EQ(read.out, "1\n");
}

// Songs whose events and times python3-mido reads back and compares with
// its own reading of the commands.
const std::vector<Bytes> kMidoSongs = {
    {0x80, 0x10, 0x3C, 0x84, 0x20, 0x00},
    // Count 2 to label 0: the opening three times.
    {0x10, 0x3C, 0x84, 0x20, 0x84, 0x60, 0x02},
    // An endless jump plays its section once more, then goes on.
    {0x51, 0x10, 0x3C, 0x84, 0x20, 0x61, 0xFF, 0x10, 0x40, 0x84, 0x20, 0x71, 0x22},
    // A return before any endless jump, labels set again, counts 0 and 3.
    {0x71, 0x52, 0x13, 0x30, 0x88, 0x23, 0x62, 0x00, 0x53, 0x14, 0x50, 0x63, 0x03, 0x50, 0xA0, 0x24, 0x60, 0x01, 0x24},
    with(with({0x30}, {0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06}), with({0x3F}, kAltPatch4)),
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x7F},
};

TEST_F(MusicFormatsTest, MidoReadsWhatTheCommandsMean) {
  for (std::size_t i = 0; i < kMidoSongs.size(); ++i) {
    // The index in the name gives each song its own input and output file.
    const std::string in = put("song" + std::to_string(i) + ".bam", bam(kMidoSongs[i]));
    ASSERT_TRUE(bam2mid(in, ""));
    // No expected bytes are listed for these songs; the verdict rests on two separate readings,
    // one of the commands and one of the MIDI file.
    EXPECT_EQ(mido_verdict(in, in + ".mid"), "ok\n") << "song " << i;
  }
}

// ---- Converted songs -----------------------------------------------------------

TEST_F(MusicFormatsTest, ConvertedOnceNamedByLengthAndDeletedAtTheEnd) {
  Bytes song = bam({0x10, 0x3C});
  // 0x1ABC AND 0xFFF is 0xABC, hence abc in the name below; the full length would have given 1abc.
  song.resize(0x1ABC, 0x00);  // the name keeps length AND 0xFFF
  const std::string in = put("Theme.bam", song);
  const std::string out = converted_song_for(in);
  EXPECT_EQ(out, dir_.path() + "/Theme.bam-abc.bmd");
  ASSERT_TRUE(testkit::file_exists(out));
  // The marker replaces the converted song, so its survival shows that the second call reuses the
  // file and does not convert again.
  testkit::write_file(out, std::string("MThd marked"));
  EXPECT_EQ(converted_song_for(in), out);
  EXPECT_EQ(testkit::read_text(out), "MThd marked");
  EXPECT_EQ(converted_song_count(), 1);
  delete_converted_songs();
  EXPECT_FALSE(testkit::file_exists(out));
  EXPECT_EQ(converted_song_count(), 0);
}

TEST_F(MusicFormatsTest, SameNameAndLengthButOtherBytesConvertsAgain) {
  testkit::TempDir other;
  const std::string a = put("song.bam", bam({0x10, 0x3C}));
  const std::string b = other.file("song.bam");
  // Both inputs are six bytes long and share a name, so they lead to the same output path; only
  // the note differs.
  testkit::write_file(b, bam({0x10, 0x40}));
  const std::string out = converted_song_for(a);
  ASSERT_EQ(converted_song_for(b), out);
  // Byte 31 is the note of the first event: 29 bytes come before the events, then the delta 0x00
  // and the 0x90. Finding 0x40 there means that the second song has replaced the first.
  EXPECT_EQ(testkit::read_file(out)[31], 0x40);
  EXPECT_EQ(converted_song_count(), 1);
}

TEST_F(MusicFormatsTest, AFileLeftFromAnotherRunIsNotReused) {
  const std::string in = put("old.bam", bam({0x10, 0x3C}));
  // Four bytes of magic and two of command make a length of 6, so this is the very name that the
  // conversion will choose.
  const std::string stale = put("old.bam-6.bmd", "MThd stale and partial");
  // A file that merely exists under the right name does not count as converted in this run, so it
  // is written again in full.
  EXPECT_EQ(converted_song_for(in), stale);
  EXPECT_EQ(testkit::hex(testkit::read_file(stale)),
            testkit::hex(midi_with_track({0x00, 0x90, 0x3C, 0x60, 0x00, 0xFF, 0x2F, 0x00})));
}

}  // namespace
