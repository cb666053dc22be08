// What the files of the upgrade share (private to src/gamedata/upgrade*):
// the writes of one step, held until the step commits, and the steps of
// each data family that the driver's table calls.
//
// A step changes files only through commit_step: every file it changed is
// first written whole to a temporary beside it ("<lump>.tmp", or
// "<lump>.resize.tmp" for a resized lump) and synced; then, unless a single
// rename or delete is the whole step, a journal listing its renames and
// deletes (data first, then general.reld and .gen, then the marks
// fixbits.bin and binsize.bin) is synced and renamed into place, they are
// made, and the journal is deleted. A step stopped before
// its journal is in place leaves the folder as it was and its mark unset,
// so the next upgrade runs it again; one stopped after it is finished by
// the next upgrade before anything else, so its files and its mark change
// together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/reload.h"

namespace upgrade_detail {

using Bytes = std::vector<std::uint8_t>;

// The whole file as this step sees it (its pending bytes once changed);
// empty when missing. existed tells whether it is there.
const Bytes& lump_bytes(const std::string& path, bool* existed = nullptr);
bool lump_exists(const std::string& path);
// Replaces the file's bytes at this step's commit.
void put_lump(const std::string& path, Bytes bytes, bool resized = false);
// A document saved as the file at this step's commit.
void put_document(const std::string& path, RELOAD::DocPtr doc);
void delete_lump(const std::string& path);
// Marks, written after the data.
void mark_fixbit(std::int32_t bit, bool value = true);
void mark_binsize(std::int32_t kind, std::int32_t size);
// A fix-bit step's start: false when the bit is set already; else the
// message (none when empty) and the bit marked for this step.
bool begin_fix_step(std::int32_t bit, const std::string& message);
// general.reld is saved with the step.
void general_reld_changed();
// Writes the step; false (after the fatal error screen) when a file could
// not be written, and from then on for the rest of the run.
bool commit_step();
// The final .gen: written even when unchanged, with the start version's
// record deleted.
bool commit_final_gen();
// A run's first act: the journal of a step cut short is finished, and what
// it replaced read again (gen, general.reld, the caches). False (after the
// fatal error screen) when it could not be.
bool finish_interrupted_commit();
// Whether the format steps have a version to raise.
bool format_steps_due();
// The version the game had when its upgrade began: kept in the working
// folder while the format steps may have raised it on disk, until the
// final commit, so that a run cut short and run again sees it still.
std::int32_t keep_start_version();
bool run_failed();
// Ends the run after a fatal error: nothing more is written.
void stop_run();
// The run's start: gen as it is on disk, nothing pending.
void begin_writes();

// Little-endian 16-bit words of a byte image; reads past the end give 0,
// writes past it extend it with zeros.
std::int32_t word_at(const Bytes& bytes, std::int64_t index);
void set_word_at(Bytes& bytes, std::int64_t index, std::int32_t value);
// The last record of a lump image a step walks when the game counts records
// 0..last: no further than the records the image holds (a part-filled last
// one counts), -1 when it holds none. A step never grows a lump past its
// records, so a count of 32767 beside a small lump costs nothing.
std::int64_t last_record_held(const Bytes& bytes, std::int64_t record_words, std::int64_t last);
// The 7-byte dump form of words (bsave_array).
Bytes dump_form(const std::vector<std::int32_t>& words, std::int32_t byte_count);
// The words of a dump-form image after its header.
std::vector<std::int32_t> dump_form_words(const Bytes& bytes);

// The run's facts the steps share.
std::int32_t version_at_start();
std::int32_t editor_branch_revision();
bool sfxdata_existed_at_start();

// Record counts and record sizes.
void fix_sprite_counts();
void fix_definition_counts();
void fix_attack_count();
void fix_number_of_maps();
void write_every_binsize();
void create_missing_stf();
void fix_vehicle_count();
void resize_first_kinds();
void resize_later_kinds();
// Format versions.
void upgrade_from_1997();
void upgrade_format_versions();
// Passwords.
void upgrade_password_storage();
// Battle data.
double legacy_elemental_multiplier(bool weak, bool strong, bool absorb);
void create_attack_data();
void zero_ammunition_data();
void reset_hero_hand_points();
void attack_pass();
void reinit_enemies();
void init_hero_definitions();
void init_equipment_resists();
// Maps, vehicles, songs, menus and text boxes.
void disable_blank_door_links();
void extend_npc_definitions();
void default_text_box_portrait_palettes();
void create_song_names();
void add_vehicle_data();
void create_default_menu();
// Graphics.
void add_default_ui_colours();
void write_missing_font();
void rewrite_default_palettes();
void create_master_palettes();
void convert_old_sprites();
// General data: the table's rows by number.
void run_general_row(std::int32_t row);
void write_upgrader_version();

}  // namespace upgrade_detail
