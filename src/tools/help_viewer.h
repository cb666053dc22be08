// Help pages: finding, loading and saving them, the colour markup the tool
// screens put in texts, and the modal viewer (and editor) of a page.
#pragma once

#include <cstdint>
#include <string>

struct Slice;

// Shows the page of the key; returns when the user closes it.
void help_viewer(const std::string& key);
// Whether a page exists for the key in any help folder.
bool help_page_exists(const std::string& key);
// A key names one page inside the folder: not empty, no "/", "\" or "..".
// Pages of other keys are never read or written.
bool help_key_is_plain(const std::string& key);
// The engine data folder, the third place a help folder is looked for; ""
// (the default) leaves it out.
void set_help_engine_data_dir(const std::string& folder);

// The help folder ("mvlhelp" in the documents, program or data folder) that
// holds file; for "" the first that exists. No trailing slash.
std::string find_help_dir(const std::string& file);
// Every line of the page followed by a line feed, or "No help found for "
// and the key in double quotes.
std::string load_help_file(const std::string& key);
void save_help_file(const std::string& key, const std::string& text);

std::string fgcolor_markup(std::int32_t colour, const std::string& text);
std::string bgcolor_markup(const std::string& text, std::int32_t colour);
// The text with the occurrence at cursor in the Selected colour and every
// occurrence marked; count gets how many there are.
std::string highlight_search_matches(const std::string& text, const std::string& search, std::int32_t cursor,
                                     std::int32_t& count);
// 1 to search forwards, -1 backwards, 0 when no search key was pressed.
std::int32_t search_step_keys();

// What the viewer asks of the tools built later. A null entry means the
// default given with it.
struct HelpViewerHooks {
  // F6: the slice editor on the viewer's own slices. Default: nothing (the
  // slice editor fills it).
  void (*edit_slices)(Slice* root) = nullptr;
};
void set_help_viewer_hooks(const HelpViewerHooks& hooks);

// Fills HostToolHooks::help_viewer, ScriptDialogHooks::show_help and the
// prompts' help_page_exists.
void install_help_viewer_hooks();
// Takes those back where they still hold ours; forgets the engine data
// folder; the viewer's hooks to their defaults.
void reset_help_viewer_state();
