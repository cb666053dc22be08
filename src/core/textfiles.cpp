// Whole text and data files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/records.h"
#include "core/strings.h"

// lines is emptied before the open, so on false it holds nothing. Result 2 is the missing file,
// which stays quiet unless expect_exists is set; other failures are reported either way.
bool lines_from_file(std::vector<std::string>& lines, const std::string& path, bool expect_exists) {
  lines.clear();
  int fnum;
  int result = OPENFILE(path, FOR_INPUT, fnum);
  if (result == 2) {
    if (expect_exists) debug_at_errlvl(ErrorLevel::ErrorScreen, "Missing file: " + path);
    return false;
  }
  if (result != 0) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "lines_from_file: Couldn't open " + path);
    return false;
  }
  OpenedFile held(fnum);
  std::string line;
  while (file_read_line(fnum, line)) lines.push_back(line);
  return true;
}

// The text goes to path + ".tmp" and takes over path by a rename once it is written, synced and
// closed. path itself is not opened here, so a failed write leaves its old contents alone.
WholeFileWrite replace_whole_file(const std::string& path, std::string_view text) {
  std::string tmp = path + ".tmp";
  int fnum;
  if (OPENFILE(tmp, FOR_BINARY | ACCESS_WRITE, fnum) != 0) return WholeFileWrite::OpenFailed;
  bool ok = file_write(fnum, text.data(), text.size()) == 0;
  // The call stands left of && so that it runs even after a failed write. Swapped round, a write
  // error would skip the sync and, on the next line, the close.
  ok = file_sync(fnum) && ok;
  ok = file_close(fnum) == 0 && ok;
  if (ok && renamefile(tmp, path)) return WholeFileWrite::Written;
  ::unlink(tmp.c_str());
  return WholeFileWrite::WriteFailed;
}

// newline follows the last line too: "a" and "b" with "\n" give "a\nb\n". An empty vector writes
// an empty file.
bool lines_to_file(const std::vector<std::string>& lines, const std::string& path, const std::string& newline) {
  std::string text;
  for (const std::string& line : lines) text += line + newline;
  switch (replace_whole_file(path, text)) {
    case WholeFileWrite::Written: return true;
    case WholeFileWrite::OpenFailed:
      debug_at_errlvl(ErrorLevel::ErrorScreen, "lines_to_file: Couldn't open " + path);
      return false;
    case WholeFileWrite::WriteFailed: break;
  }
  debug_at_errlvl(ErrorLevel::ErrorScreen, "lines_to_file: Couldn't write " + path);
  return false;
}

std::string read_whole_text_file(const std::string& path) {
  int fnum;
  // A file that can't be opened gives the same empty string as an empty file, without a message.
  if (OPENFILE(path, FOR_INPUT, fnum) != 0) return std::string();
  OpenedFile held(fnum);
  std::string text, line;
  while (file_read_line(fnum, line)) {
    // On a line of spaces only, the search gives npos, and npos + 1 wraps to 0, so the whole line
    // goes. "ab  " finds index 1 and is cut from 2.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

bool write_string_to_file(const std::string& path, const std::string& text) {
  switch (replace_whole_file(path, text)) {
    case WholeFileWrite::Written: return true;
    case WholeFileWrite::OpenFailed: return false;
    case WholeFileWrite::WriteFailed: break;
  }
  debug_at_errlvl(ErrorLevel::ErrorLine, "write_string_to_file: Couldn't write " + path);
  return false;
}

void bload_into_array(const std::string& path, std::span<std::int32_t> array, const std::string& error_message) {
  int fnum;
  if (!fileisreadable(path) || OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::FatalError, error_message);
    return;
  }
  OpenedFile held(fnum);
  std::uint8_t header[7];
  std::size_t got = file_read(fnum, header, sizeof header);
  if (got < sizeof header || header[0] != 0xFD) {
    debug_at_errlvl(ErrorLevel::FatalError, error_message + " (bad header)");
    return;
  }
  // The length is a byte count: unsigned, and an odd last byte is no value.
  std::size_t count = (header[5] | (header[6] << 8)) / 2;
  std::vector<std::uint8_t> data(count * 2);
  std::size_t values = file_read(fnum, data.data(), data.size()) / 2;
  // Stops at the shorter of file and array; elements past the values read keep what they held.
  // Values are signed 16-bit, low byte first: FF FF becomes -1.
  for (std::size_t i = 0; i < std::min(values, array.size()); ++i)
    array[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
}

void read_args_with_file(std::vector<std::string>& arguments, const std::string& arguments_file) {
  if (!arguments_file.empty() && fileisreadable(arguments_file)) {
    debug_at_errlvl(ErrorLevel::LogOnly, "Reading additional commandline arguments from " + arguments_file);
    // This clears arguments, so it has to come before the command line's own are appended.
    lines_from_file(arguments, arguments_file, true);
    // A blank line is no argument, as an empty one on the command line.
    std::erase(arguments, std::string());
  }
  // The program's own arguments, NUL-terminated one after another.
  std::string cmdline;
  int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) cmdline.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  }
  std::size_t pos = cmdline.find('\0');  // skip the program's name
  // pos rests on the NUL before the next argument. For "prog\0a\0\0b\0" it goes 4, 6, 7, 9,
  // yielding "a", an empty one and "b", then stops at the final NUL.
  while (pos != std::string::npos && pos + 1 < cmdline.size()) {
    std::size_t end = cmdline.find('\0', pos + 1);
    if (end == std::string::npos) end = cmdline.size();
    std::string arg = cmdline.substr(pos + 1, end - pos - 1);
    // An empty argument ("") is no argument; the ones after it still count.
    if (!arg.empty()) arguments.push_back(arg);
    pos = end;
  }
}

bool write_string_record(const std::string& path, BoundedArray<int32_t>& buffer, const std::string& text,
                         int32_t record) {
  constexpr int kRecordInts = 40;
  if (buffer.count() < kRecordInts) buffer.redim_preserve(buffer.first() + kRecordInts - 1);
  int32_t length = static_cast<int32_t>(std::min<std::size_t>(text.size(), 15));
  int32_t& word0 = buffer[buffer.first()];
  // The low byte takes the length, bits 8-15 stay and the rest is cleared: 0x4105 with a
  // 3-character text becomes 0x4103.
  word0 = (word0 & 0xFF00) | length;
  str2array(text, buffer, 1);
  return storerecord_to_file(std::span<const int>(buffer.items().data(), kRecordInts), path, kRecordInts, record);
}
