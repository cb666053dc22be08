// The modal file and folder chooser, and its previewers' common face.
#pragma once

#include <cstdint>
#include <string>

struct BrowseState;

// Chooses a file (or folder) of the kind; the full path, or "" when
// cancelled. default_path is the starting folder or a file to highlight;
// on return it holds the chosen path, or the folder shown when cancelled,
// and so does the browser's remembered folder.
std::string browse(std::int32_t kind, std::string& default_path, const std::string& mask,
                   const std::string& help_key, bool need_fade = false);
// The folder the browser showed last in this run; "" at first.
const std::string& remembered_browse_folder();

// Shows a preview of the highlighted file beside the list. The base does
// nothing; deleting a previewer unloads it first.
class FILEPREVIEWER {
 public:
  virtual ~FILEPREVIEWER() = default;
  virtual void load(const std::string& path, BrowseState& state);
  virtual void unload();
  virtual void draw();
  virtual void resized(BrowseState& state);
};

// Fills HostToolHooks::browse.
void install_file_browser_hooks();
// Forgets the remembered folder; takes the hook back.
void reset_file_browser_state();
