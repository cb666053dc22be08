// What the replay's and the macros' menus call in the floors above the
// graphics library: the built-in tools' menu, prompt, file browsers and
// help pages, and the modal screens' palette save. A null entry means the
// default given with it, the least each caller needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostToolHooks {
  // Shows a help page modally. Default: nothing.
  void (*help_viewer)(const std::string& help_key) = nullptr;
  // The index of the choice taken. Default: escape_value, as if the user
  // pressed Escape at once.
  std::int32_t (*multiple_choice_menu)(const std::string& caption, const std::vector<std::string>& choices,
                                       std::int32_t default_index, std::int32_t escape_value,
                                       const std::string& help_key, const std::string& extra_text) = nullptr;
  // Fills result with the line typed, at most max_length characters.
  // Default: "".
  void (*prompt_for_string)(std::string& result, const std::string& caption, std::int32_t max_length) = nullptr;
  // A file chosen to open; "" when cancelled. Default: "".
  std::string (*browse)(std::int32_t kind, const std::string& default_folder, const std::string& mask,
                        const std::string& help_key) = nullptr;
  // A file name to save to: the folder (in: where to start, out: the one
  // chosen), "/" and the name typed, without the extension; "" when
  // cancelled. ask_overwrite asks before an existing file is taken.
  // Default: "".
  std::string (*browse_for_folder)(const std::string& caption, const std::string& extension, std::string& folder,
                                   const std::string& help_key, const std::string& default_name,
                                   bool ask_overwrite) = nullptr;
  // Saves and restores the palette around a modal screen. Default: the
  // modal screens' own (graphics/screens/modal.h); tests record them here.
  void (*push_modal_palette)() = nullptr;
  void (*pop_modal_palette)() = nullptr;
};

// Replaces all hooks; fill one with: h = host_tool_hooks(); h.x = ...; set.
void set_host_tool_hooks(const HostToolHooks& hooks);
const HostToolHooks& host_tool_hooks();
void reset_host_tool_hooks();
