// The dates the stale-folder cleaner reads, on arbitrary bytes: as a
// folder name, as the head of a keep-alive file and as a date text, under a
// fixed clock. Each must count the days of the date text it stands for (0
// for a text that is not one), never read past the bytes it has, and stay
// within the days of four-digit years.
#include <cstdint>
#include <ctime>
#include <string>

#include "core/strings.h"
#include "fuzz_files.h"
#include "player/tempfolders.h"

namespace {

using fuzzfiles::check;

// 15 June 2026, 10:00 UTC.
std::time_t fixed_now() { return 1781517600; }

std::string piece(const std::string& text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string();
}

bool plausible(std::int32_t days) { return days > -4000000 && days < 4000000; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First, so that its message sink takes the date reader's reports, which
  // would otherwise go to a debug log in the current folder.
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  set_current_time_hook(fixed_now);
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::int32_t as_date = days_since_datestr(text);
  check(plausible(as_date));
  if (text.size() != 10) check(as_date == 0);

  std::string digits = text.compare(0, 8, "maverlin") == 0 ? text.substr(8) : text;
  const std::string name_date = piece(digits, 0, 4) + "-" + piece(digits, 4, 2) + "-" + piece(digits, 6, 2);
  const std::int32_t from_name = tempdir_age_days(text);
  check(plausible(from_name));
  check(from_name == days_since_datestr(name_date));

  dir.write(dir.file("keepalive.tmp"), data, size);
  const std::int32_t from_keepalive = keepalive_age_days(dir.file(""));
  check(from_keepalive == days_since_datestr(text.substr(0, 10)));
  return 0;
}
