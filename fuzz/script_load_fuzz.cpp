// A compiled script file, or commands.bin, on arbitrary bytes. Byte 0 picks
// which: even, the rest is script 7's .qsz and is loaded twice (the second
// time from the cache); odd, the rest is commands.bin and names of a few ids
// are looked up. A loaded script must keep its header within bounds and
// every node the root reaches, with its argument offsets, inside the code,
// as checked here on the code words alone; string literals read at any
// offset stay inside the code.
#include <cstdint>
#include <vector>

#include "core/filesys.h"
#include "fuzz_files.h"
#include "gamedata/session.h"
#include "script/commandnames.h"
#include "script/script_state.h"
#include "script/scriptdata.h"

namespace {

using fuzzfiles::check;

bool has_arguments(std::int32_t kind) { return kind == 0 || kind == 2 || (kind >= 5 && kind <= 7) || kind > 8; }

void check_tree(const ScriptData& s) {
  std::vector<char> seen(static_cast<std::size_t>(s.size), 0);
  std::vector<std::int32_t> todo{0};
  while (!todo.empty()) {
    std::int32_t at = todo.back();
    todo.pop_back();
    check(at >= 0 && at + 3 <= s.size);
    if (seen[static_cast<std::size_t>(at)]++) continue;
    if (!has_arguments(s.code[at])) continue;
    std::int32_t argc = s.code[at + 2];
    check(argc >= 0 && std::int64_t(at) + 3 + argc <= s.size);
    for (std::int32_t i = 0; i < argc; ++i) todo.push_back(s.code[at + 3 + i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  static bool made = [&] {
    makedir(dir.file("tmp"));
    return true;
  }();
  (void)made;
  reset_script_state();
  game_session().working_folder = dir.file("game");
  set_tmpdir_path(dir.file("tmp/"));
  bool names = data[0] & 1;
  delete_file_if_present(dir.file("tmp/7.qsz"));
  delete_file_if_present(dir.file("tmp/commands.bin"));
  dir.write(dir.file(names ? "tmp/commands.bin" : "tmp/7.qsz"), data + 1, size - 1);
  if (names) {
    const std::int32_t ids[] = {0, 1, 14, 437, 500, 726, data[size - 1]};
    for (std::int32_t id : ids) check(command_name(id).size() <= 50);
    return 0;
  }
  for (int pass = 0; pass < 2; ++pass) {
    ScriptData* s = load_script(7, true);
    if (!s) continue;
    check(s->code != nullptr && s->size > 2);
    check(s->variables >= 0 && s->variables <= 256);
    check((s->arguments >= 0 && s->arguments <= s->variables) || s->arguments == 999);
    check(s->nesting_depth >= 0 && s->nesting_depth <= 4);
    check(s->string_table >= 0 && s->string_table <= s->size);
    check(s->code[0] == 2 && s->code[1] == 0);
    check_tree(*s);
    const std::int32_t offsets[] = {0, 1, s->code[2], s->code[s->size - 1], -1};
    for (std::int32_t o : offsets) check(read_script_string(*s, o).size() <= std::size_t(s->size) * 4);
  }
  return 0;
}
