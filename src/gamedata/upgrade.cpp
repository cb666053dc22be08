// The upgrade driver: options, the start and end of a run, the progress
// messages and their console, and the table of steps.
#include "gamedata/upgrade.h"

#include <cmath>

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/gamefolder.h"
#include "gamedata/general.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade_steps.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/pages/pages.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "storage/reload.h"

using namespace upgrade_detail;

namespace {

// present tells a game without the node from one whose node has blank fields.
struct VersionInfo {
  bool present = false;
  std::string text, long_version, branch_name;
  std::int32_t revision = 0, branch_revision = 0;
};

// The text cursor (x, y) and the band of the page it scrolls in. rpgfix replaces the defaults with
// the progress area's own numbers when it draws the header.
struct Console {
  std::int32_t x = 0, y = 0, band_top = 0, band_height = 200, background = 0, margin = 4;
};

// The two options outlast a run: start_run leaves them alone, and reset_upgrade_state is what
// turns them off.
bool g_full_upgrade = false;
bool g_time_upgrade = false;

bool g_show_progress = false;
bool g_header_shown = false;
// Time at which the last message was finished; 0 means none has been timed yet in this run.
double g_last_step_time = 0;
double g_time_on_messages = 0;
double g_upgrade_start = 0;
std::int32_t g_version_at_start = 0;
VersionInfo g_editor_version, g_upgrader_version;
bool g_sfxdata_existed = false;
Console g_console;

double now_seconds() { return log_clock_seconds(); }

// The ".#" and ".###" masks: at most that many decimals, no trailing zeros,
// no leading zero below 1.
std::string format_decimals(double value, int decimals) {
  // Works on a scaled whole number: 1.5 with 3 decimals becomes 1500, split into "1" and "500",
  // and the trailing zeros then go, leaving "1.5".
  double scale = std::pow(10.0, decimals);
  long long scaled = std::llround(std::fabs(value) * scale);
  std::string whole = std::to_string(scaled / static_cast<long long>(scale));
  std::string fraction = std::to_string(scaled % static_cast<long long>(scale));
  // Puts back the zeros lost in the division: 1.05 gives 1050, whose remainder 50 must read "050",
  // or the result would be "1.5".
  fraction.insert(0, std::size_t(decimals) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole == "0") whole.clear();
  // The sign depends on the rounded value, so -0.0001 with 3 decimals gives "0" and not "-0".
  std::string text = (value < 0 && scaled != 0 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
  return text.empty() ? "0" : text;
}

// A missing node is not an error: the result keeps its defaults with present false.
VersionInfo read_version_info(const std::string& name) {
  VersionInfo info;
  RELOAD::ReloadNode* node = RELOAD::ChildByName(get_general_reld(), name);
  if (!node) return info;
  info.present = true;
  info.text = RELOAD::NodeValueString(node);
  info.long_version = RELOAD::ChildString(node, "long_version");
  info.branch_name = RELOAD::ChildString(node, "branch_name");
  info.revision = std::int32_t(RELOAD::ChildInteger(node, "revision"));
  info.branch_revision = std::int32_t(RELOAD::ChildInteger(node, "branch_revision"));
  return info;
}

// The steps in their order. A row without a guard always runs; full-only
// rows also need "full-upgrade". run is null for a row this build leaves
// to the data it already has.
struct UpgradeRow {
  // Identifies the row for readers; upgrade() goes by table position and does not look at it.
  std::int32_t number;
  bool full_only;
  // Asked just before the row would run, after the earlier rows have been committed, so it may
  // test files that those rows create.
  bool (*guard)();
  void (*run)();
};

bool lump_missing(const std::string& path) { return !real_isfile(path); }

// Order matters, because later rows build on earlier ones: row 17 creates attack.bin full of
// zeros, and rows 29 and 31 then edit it. Row 14 writes the upgrader's version after log_start has
// read the old one.
const UpgradeRow kRows[] = {
    {1, false, [] { return g_time_upgrade; }, [] { rpgfix("Updating record counts"); }},
    {2, false, nullptr, fix_sprite_counts},
    {3, false, nullptr, fix_definition_counts},
    {4, false, nullptr, fix_attack_count},
    {5, false, [] { return gen()[95] == 0 && lump_missing(game_lump("map")); }, upgrade_from_1997},
    {6, false, nullptr, fix_number_of_maps},
    {7, false, nullptr, write_every_binsize},
    {8, false, nullptr, [] { run_general_row(8); }},
    {9, false, nullptr, [] { run_general_row(9); }},
    {10, false, format_steps_due, upgrade_format_versions},
    {11, false, [] { return gen()[5] <= 256; }, upgrade_password_storage},
    {12, false, nullptr, [] { run_general_row(12); }},
    {13, false, [] { return lump_missing(workingdir_file("archinym.lmp")); }, [] { run_general_row(13); }},
    {14, false, nullptr, write_upgrader_version},
    {15, false, [] { return lump_missing(game_lump("fnt")); }, write_missing_font},
    {16, false, [] { return lump_missing(game_lump("veh")); }, add_vehicle_data},
    {17, false, [] { return lump_missing(workingdir_file("attack.bin")); }, create_attack_data},
    {18, false, [] { return lump_missing(workingdir_file("songdata.bin")); }, create_song_names},
    {19, false, [] { return lump_missing(workingdir_file("palettes.bin")); }, create_master_palettes},
    {20, false, nullptr, [] { run_general_row(20); }},
    {21, false, [] { return lump_missing(game_lump("stf")); }, create_missing_stf},
    {22, false, nullptr, resize_first_kinds},
    {23, false, [] { return lump_missing(workingdir_file("menuitem.bin")); }, create_default_menu},
    {24, false, nullptr, resize_later_kinds},
    {25, false, nullptr, add_default_ui_colours},
    {26, false, nullptr, rewrite_default_palettes},
    {27, true, nullptr, convert_old_sprites},
    {28, false, nullptr, [] { run_general_row(28); }},
    {29, false, nullptr, zero_ammunition_data},
    {30, false, nullptr, reset_hero_hand_points},
    {31, false, nullptr, attack_pass},
    {32, false, nullptr, [] { run_general_row(32); }},
    {33, false, nullptr, [] { run_general_row(33); }},
    {34, true, nullptr, reinit_enemies},
    {35, false, nullptr, [] { run_general_row(35); }},
    {36, false, nullptr, [] { run_general_row(36); }},
    {37, false, nullptr, disable_blank_door_links},
    {38, false, nullptr, [] { run_general_row(38); }},
    {39, false, nullptr, extend_npc_definitions},
    {40, false, nullptr, init_hero_definitions},
    {41, true, nullptr, default_text_box_portrait_palettes},
    {42, false, nullptr, [] { run_general_row(42); }},
    {43, false, nullptr, [] { run_general_row(43); }},
    {44, false, nullptr, [] { run_general_row(44); }},
    {45, false, nullptr, [] { run_general_row(45); }},
    {46, false, nullptr, [] { run_general_row(46); }},
    {47, false, nullptr, [] { run_general_row(47); }},
    {48, true, nullptr, init_equipment_resists},
    {49, false, nullptr, [] { run_general_row(49); }},
    {50, false, nullptr, [] { run_general_row(50); }},
};

// Resets what belongs to a single run, so that a second upgrade in the same process draws its
// header again and starts its timings from zero.
void start_run(bool show_progress) {
  g_header_shown = false;
  g_last_step_time = 0;
  g_time_on_messages = 0;
  g_show_progress = show_progress;
  g_upgrade_start = now_seconds();
  begin_writes();
}

// Does more than log: the editor version it stores is what editor_branch_revision() answers from,
// so it has to run before the table of steps.
void log_start() {
  debug_at_errlvl(ErrorLevel::LogOnly, g_full_upgrade ? "Full game data upgrade..." : "Partial game data upgrade...");
  g_editor_version = read_version_info("editor_version");
  g_upgrader_version = read_version_info("automatic_upgrader_version");
  if (g_editor_version.present)
    debug_at_errlvl(ErrorLevel::LogOnly, "Last edited by: [[" + g_editor_version.long_version + "]] branch_rev " +
                                             std::to_string(g_editor_version.branch_revision));
  else
    debug_at_errlvl(ErrorLevel::LogOnly, "No detailed editor version info.");
  if (g_upgrader_version.present)
    debug_at_errlvl(ErrorLevel::LogOnly, "Upgraded by: " + g_upgrader_version.long_version);
  debug_at_errlvl(ErrorLevel::LogOnly, "archinym creation info: " + read_archinym_version());
}

void end_run() {
  if (g_time_upgrade) {
    // One more message closes the timing of the last step, since a step's duration is logged when
    // the next message arrives.
    rpgfix("Upgrades complete.");
    debug_at_errlvl(ErrorLevel::LogOnly, "Total upgrade time = " + format_decimals(now_seconds() - g_upgrade_start, 3) +
                                             "s, time wasted on messages = " + format_decimals(g_time_on_messages, 3) +
                                             "s");
  }
  // Reached only when no step has failed, so a run that stops early does not clear this word here.
  gen()[86] = 0;
  commit_final_gen();
  g_editor_version = VersionInfo{};
  g_upgrader_version = VersionInfo{};
}

void show_page() { setvispage(vpage, false); }

}  // namespace

namespace upgrade_detail {

std::int32_t version_at_start() { return g_version_at_start; }
// A game with no editor version node answers 0, the same as one whose stored branch revision is 0.
std::int32_t editor_branch_revision() { return g_editor_version.present ? g_editor_version.branch_revision : 0; }
bool sfxdata_existed_at_start() { return g_sfxdata_existed; }

}  // namespace upgrade_detail

// Checks that the folder can be written, completes any commit that was cut short, records the
// starting state, then runs the due rows in turn, committing after each. A failure returns at once
// and skips end_run, leaving the rows already committed in place.
void upgrade(bool show_progress) {
  start_run(show_progress);
  const std::string& folder = game_session().working_folder;
  if (!valid_archinym(game_session().archinym) || !dir_is_writable(folder)) {
    fatal_error("Upgrade failure: " + folder + " not writeable");
    return;
  }
  // Comes before anything is read from the game, because completing the commit may replace the
  // files that the start version and the guards are read from.
  if (!finish_interrupted_commit()) return;
  g_version_at_start = keep_start_version();
  if (run_failed()) return;
  log_start();
  // Sprites cached before the run could otherwise outlive the data that the steps rewrite.
  sprite_empty_cache();
  // Taken before the first row: once a step has created the file, its presence would no longer
  // tell how the game began.
  g_sfxdata_existed = real_isfile(workingdir_file("sfxdata.bin"));
  for (const UpgradeRow& row : kRows) {
    if (run_failed()) return;
    // The tests go from cheap to costly, and a full-only row is dropped in a partial run without
    // its guard being asked.
    if (!row.run || (row.full_only && !g_full_upgrade) || (row.guard && !row.guard())) continue;
    row.run();
    // Steps read the lumps as they were before their own writes; committing here lets the next row
    // and its guard see the finished files.
    commit_step();
  }
  // The check at the top of the loop does not cover the last row, so its failure is caught here.
  if (run_failed()) return;
  end_run();
}

// Names must match exactly, and an option once set is not cleared by later arguments.
std::int32_t upgrade_cmdline_option(const std::string& option) {
  if (option == "time-upgrade") {
    g_time_upgrade = true;
    return 1;
  }
  if (option == "full-upgrade") {
    g_full_upgrade = true;
    return 1;
  }
  return 0;
}

bool full_upgrade_enabled() { return g_full_upgrade; }

void rpgfix(const std::string& message) {
  // The header waits for the first message, so a run with nothing to report leaves the page
  // untouched.
  if (!g_header_shown && g_show_progress) {
    g_header_shown = true;
    clear_page_band(20, 0);
    const ProgressTextArea& area = progress_text_area();
    // Has to be set before the header line is printed, as printing starts from this cursor and
    // moves it.
    g_console = Console{area.text_x, area.text_y, area.band_top, area.band_height, area.background,
                        area.left_margin};
    text_console_print_line("Auto-updating game");
  }
  if (g_time_upgrade) {
    double t = now_seconds();
    // Subtracting the start and adding the end below leaves the time spent on messages: from 10.0
    // to 10.2 adds 0.2 seconds.
    g_time_on_messages -= t;
    if (g_last_step_time != 0)
      debug_at_errlvl(ErrorLevel::LogOnly, "...done in " + format_decimals((t - g_last_step_time) * 1000, 1) + "ms");
  }
  debug_at_errlvl(ErrorLevel::LogOnly, "rpgfix:" + message);
  if (g_show_progress) text_console_print_line(message);
  if (g_time_upgrade) {
    double t2 = now_seconds();
    // The next step is timed from the end of this message, so drawing and logging do not count
    // towards it. A message ending at 10.2 and the next starting at 10.7 log 500ms.
    g_last_step_time = t2;
    g_time_on_messages += t2;
  }
}

void text_console_print(const std::string& text) {
  std::size_t last = text.find_last_not_of(' ');
  // A comma as the last non-blank character marks a line to be continued, and its display is put
  // off: "1, " waits, "done" is shown. Empty or blank text counts as an ended line.
  bool line_ends = last == std::string::npos || text[last] != ',';
  Frame* page = current_page_frame();
  if (!page) return;
  std::int32_t w = text_width(text, 0, false, false);
  bool wrapped = false;
  // Wraps only when something already stands on the line, so text wider than the page is drawn
  // from the margin. On a 320-pixel page with margin 4, text 40 wide at x 300 would reach 340,
  // past 316, and moves down.
  if (g_console.x + w > page->w - g_console.margin && g_console.x > g_console.margin) {
    g_console.x = g_console.margin;
    g_console.y += 8;
    wrapped = true;
  }
  // With a band of 200 from 0 and margin 4, the limit is 188: a line due at y 188 scrolls first
  // and is drawn at 172.
  if (g_console.y >= g_console.band_top + g_console.band_height - 8 - g_console.margin) {
    std::int32_t h = g_console.band_height - 16;
    if (h > 0) {
      Frame* view = frame_new_view(page, 0, g_console.band_top + 16, page->w, h);
      // The rows are moved through a separate frame because the source and target areas overlap by
      // all but 16 rows. Clearing the view before drawing the copy back leaves those bottom 16
      // rows in the background colour.
      Frame* copy = frame_new(page->w, h);
      if (view && copy) {
        frame_draw_default(view, nullptr, 0, 0, false, copy);
        frame_clear(view, g_console.background);
        frame_draw_default(copy, nullptr, 0, g_console.band_top, false, page);
      }
      frame_unload(&copy);
      frame_unload(&view);
    }
    // Scrolling by two 8-pixel lines at once means that the band moves on every second line, not
    // on each one.
    g_console.y -= 16;
  }
  // In the UI's text colour, as the error screens draw their text.
  textcolor(graphics_hooks().uilook(13), 0);
  print_string(text, g_console.x, g_console.y, vpage);
  // Leaves the cursor behind the text, so the next call continues on the same line.
  g_console.x += w;
  // A wrap also shows the page, because the line above it is now complete.
  if (line_ends || wrapped) show_page();
}

// Breaks the line before the text, not after it. At the margin no break is made, so the first
// message leaves no blank line above it.
void text_console_print_line(const std::string& text) {
  if (g_console.x > g_console.margin) {
    g_console.y += 8;
    g_console.x = g_console.margin;
  }
  text_console_print(text);
}

// Unlike start_run, this also clears the options, the console and the commit hook.
void reset_upgrade_state() {
  g_full_upgrade = false;
  g_time_upgrade = false;
  g_show_progress = false;
  g_header_shown = false;
  g_last_step_time = 0;
  g_time_on_messages = 0;
  g_upgrade_start = 0;
  g_version_at_start = 0;
  g_editor_version = VersionInfo{};
  g_upgrader_version = VersionInfo{};
  g_sfxdata_existed = false;
  g_console = Console{};
  set_upgrade_commit_hook(nullptr);
  begin_writes();
}
