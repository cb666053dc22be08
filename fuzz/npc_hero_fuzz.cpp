// NPC and hero files on arbitrary bytes: the first byte picks definitions
// (with a record size from the second), an "l" lump, an "npcs" document, a
// heroes.reld or a hero written back. Definitions are at least one and at
// most one per 38 bytes; instances keep their count.
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "gamedata/heroes.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

using fuzzfiles::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  game_session().working_folder = dir.file("").substr(0, dir.file("").size() - 1);
  game_session().archinym = "f";
  reset_record_caches();
  const std::uint8_t pick = data[0] % 5;
  data += 2;
  size -= 2;
  std::string path = dir.file(pick == 3 || pick == 4 ? "heroes.reld" : "in");
  dir.write(path, data, size);
  if (pick == 0) {
    SETBINSIZE(binN, data[-1] % 2 ? 38 : data[-1]);
    NPCDefinitionPool pool;
    LOADNPCD(path, pool);
    check(!pool.empty() && pool.size() <= size + 1);
    SAVENPCD(dir.file("out.n"), pool);
  } else if (pick == 1) {
    NPCInstances npcs(300);
    load_npc_locations(path, npcs);
    check(npcs.size() == 300);
    for (const NPCInstance& n : npcs) check(n.pool == 0 || n.pool == 1);
    save_npc_locations(dir.file("out.l"), npcs);
  } else if (pick == 2) {
    NPCInstances npcs(300);
    LOAD_NPC_INSTANCES(path, npcs);
    check(npcs.size() == 300);
    save_npc_instances(dir.file("out.reld"), npcs);
  } else {
    HeroDefinition hero;
    load_hero_definition(hero, data[-1] % 4);
    if (pick == 4) save_hero_definition(hero, 1);
  }
  close_lazyclosed_files();
  return 0;
}
