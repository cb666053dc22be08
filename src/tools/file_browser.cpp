#include "tools/file_browser.h"

#include "tools/browse_list.h"

namespace {
std::string g_remembered_folder;
}  // namespace

// Interim: cancels at once.
std::string browse(std::int32_t, std::string&, const std::string&, const std::string&, bool) { return ""; }
const std::string& remembered_browse_folder() { return g_remembered_folder; }

void FILEPREVIEWER::load(const std::string&, BrowseState&) {}
void FILEPREVIEWER::unload() {}
void FILEPREVIEWER::draw() {}
void FILEPREVIEWER::resized(BrowseState&) {}

void install_file_browser_hooks() {}
void reset_file_browser_state() { g_remembered_folder.clear(); }
