// Modal questions: a menu of choices under a caption, its two-choice and
// yes/no forms, and a one-line text prompt drawn from a slice collection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Slice;

// The index of the confirmed choice, or escape_value when cancelled. flag
// is not read (callers pass -1).
std::int32_t multiple_choice_menu(const std::string& caption, const std::vector<std::string>& choices,
                                  std::int32_t default_index, std::int32_t escape_value, const std::string& help_key,
                                  std::int32_t flag = -1, const std::string& extra_text = "");
std::int32_t two_choice_prompt(const std::string& caption, const std::string& option1, const std::string& option2,
                               std::int32_t default_index, std::int32_t escape_value,
                               const std::string& help_key = "");
bool yes_no_prompt(const std::string& caption, bool default_yes, bool escape_yes);
// text is the starting text and, when accepted (true), the result; it is
// left alone when cancelled.
bool prompt_for_string(std::string& text, const std::string& caption, std::int32_t max_length);

// The prompt's box width for a text of that many characters: grows with the
// text, never under 300, never over the screen.
std::int32_t prompt_box_width(std::int32_t text_length, std::int32_t screen_width);

// What the prompts ask of the tools built later. A null entry means the
// default given with it.
struct PromptHooks {
  // F6 in the prompt: the slice editor on the prompt's tree, saved as the
  // named collection. Default: nothing (the slice editor fills it).
  void (*edit_slices)(Slice* root, const std::string& collection) = nullptr;
  // Whether a help page exists for the key, so that "F1 Help" is worth
  // showing. Default: false (the help viewer fills it).
  bool (*help_page_exists)(const std::string& help_key) = nullptr;
};
void set_prompt_hooks(const PromptHooks& hooks);
const PromptHooks& prompt_hooks();

// Fills HostToolHooks' menu and prompt and the script engine's two-choice
// prompt.
void install_prompts_hooks();
// Takes those back where they still hold ours; the prompt hooks to their
// defaults.
void reset_prompts_state();
