#include "tools/help_viewer.h"

// Interim: no pages yet.
void help_viewer(const std::string&) {}
bool help_page_exists(const std::string&) { return false; }
std::string find_help_dir(const std::string&) { return ""; }
std::string load_help_file(const std::string& key) { return "No help found for \"" + key + "\""; }
void save_help_file(const std::string&, const std::string&) {}
std::string fgcolor_markup(std::int32_t colour, const std::string& text) {
  return "${K" + std::to_string(colour) + "}" + (text.empty() ? "" : text + "${K-1}");
}
std::string bgcolor_markup(const std::string& text, std::int32_t colour) {
  return "${KB" + std::to_string(colour) + "}" + (text.empty() ? "" : text + "${KB-1}");
}
std::string highlight_search_matches(const std::string& text, const std::string&, std::int32_t, std::int32_t& count) {
  count = 0;
  return text;
}
std::int32_t search_step_keys() { return 0; }
void install_help_viewer_hooks() {}
void reset_help_viewer_state() {}
