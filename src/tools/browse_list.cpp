#include "tools/browse_list.h"

#include "tools/file_browser.h"

// Interim: lists nothing until the list is built.
BrowseState::BrowseState() = default;
BrowseState::~BrowseState() = default;

void build_browse_list(std::vector<BrowseMenuEntry>& list, BrowseState& state) {
  list.clear();
  state.menu.last = -1;
}
void browse_progress_step(BrowseState&) {}
bool check_browse_file(BrowseMenuEntry&, std::int32_t, const std::string&) { return true; }
std::string reload_document_about(const std::string&) { return ""; }
int natural_caption_compare(const std::string& a, const std::string& b) { return a.compare(b); }
void sort_browse_entries(std::vector<BrowseMenuEntry>&, std::int32_t, std::int32_t) {}
void reset_browse_list_state() {}
