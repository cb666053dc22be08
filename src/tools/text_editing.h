// The tools' text editors: stredit (a cursor editor for one line or a
// wrapped text), edit_text_line (typing and deleting at the end), the
// full-screen multi-line editor with import and export, and the backslash
// codes in which texts are stored in plain text files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Applies this frame's keys; the cursor's line in the wrapped text (0 for a
// single line, -1 when no line holds it). A cursor below 0 is the end.
std::int32_t stredit(std::string& text, std::int32_t& cursor, std::int32_t max_length, std::int32_t line_count = 1,
                     std::int32_t wrap_width = 40);
// This frame's typing and deletion at the end; true when the text changed.
bool edit_text_line(std::string& text, std::int32_t max_length);
std::string edit_multiline_text(const std::string& text, const std::string& help_key, bool ask_keep);
void import_string_from_file(std::string& text);
void export_string_to_file(const std::string& text);
// Asks for an output file name in a folder (chosen with the file browser,
// Tab): folder (in: where to start, out: the one chosen) + "/" + the name
// typed, without the extension; "" when cancelled. An existing file is
// taken only when ask_overwrite and the user agrees.
std::string browse_for_folder(const std::string& caption, const std::string& extension, std::string& folder,
                              const std::string& help_key, const std::string& default_name, bool ask_overwrite);

std::string decode_backslash_codes(const std::string& text, const std::string& context, bool& show_font_warnings);
std::string escape_backslash_codes(const std::string& text);
// One decoded element per line of the file.
void decoded_lines_from_file(std::vector<std::string>& lines, const std::string& path);
std::string remove_symbol_chars(const std::string& text, bool keep_spaces);

// Fills SliceLookupHooks::decoded_lines_from_file and
// HostToolHooks::browse_for_folder.
void install_text_editing_hooks();
// The paste buffer emptied and the hooks taken back.
void reset_text_editing_state();
