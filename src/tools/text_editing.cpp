// Interim: filled in by the text editing work.
#include "tools/text_editing.h"

std::int32_t stredit(std::string&, std::int32_t&, std::int32_t, std::int32_t, std::int32_t) { return 0; }
bool edit_text_line(std::string&, std::int32_t) { return false; }
std::string edit_multiline_text(const std::string& text, const std::string&, bool) { return text; }
void import_string_from_file(std::string&) {}
void export_string_to_file(const std::string&) {}
std::string decode_backslash_codes(const std::string& text, const std::string&, bool&) { return text; }
std::string escape_backslash_codes(const std::string& text) { return text; }
void decoded_lines_from_file(std::vector<std::string>& lines, const std::string&) { lines.clear(); }
std::string remove_symbol_chars(const std::string& text, bool) { return text; }
void install_text_editing_hooks() {}
void reset_text_editing_state() {}
