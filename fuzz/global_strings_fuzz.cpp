// The global text strings (.stt) on arbitrary bytes: every slot read with
// every maximum length must give the default exactly where the table is too
// short to hold the slot's length byte and first character, and otherwise
// the slot's own bytes, never more than the length byte, the maximum or
// what the table holds. The first input byte is the element count.
#include <cstdint>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "fuzz_files.h"
#include "gamedata/names.h"
#include "gamedata/session.h"

using fuzzfiles::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  game_session().working_folder = dir.file("").substr(0, dir.file("").size() - 1);
  game_session().archinym = "f";
  reset_names_state();
  dir.write(dir.file("f.stt"), data + 1, size - 1);
  load_global_strings();
  const std::string table(reinterpret_cast<const char*>(data + 1), size - 1);
  const int slots = static_cast<int>(table.size() / 11) + 2;
  for (int slot = 0; slot < slots; slot++) {
    for (int max : {0, 8, 10, 14, 30, 255}) {
      std::string got = short_name_from_table(slot, "<default>", max);
      const std::size_t at = std::size_t(slot) * 11;
      if (table.size() <= at + 1) {
        check(got == "<default>");
        continue;
      }
      std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(table[at]), std::size_t(max));
      check(got == table.substr(at + 1, length));
    }
  }
  gen()[89] = data[0] % 65;
  std::vector<std::string> names;
  get_element_names(names);
  check(static_cast<int>(names.size()) == gen()[89]);
  for (const std::string& name : names) check(name.size() <= 14);
  get_stat_names(names);
  check(names.size() == 12);
  close_lazyclosed_files();
  return 0;
}
