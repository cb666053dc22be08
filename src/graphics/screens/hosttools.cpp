#include "graphics/screens/hosttools.h"

#include "core/hook_tables.h"
#include "graphics/screens/modal.h"

namespace {

void no_help(const std::string&) {}
std::int32_t escape_at_once(const std::string&, const std::vector<std::string>&, std::int32_t,
                            std::int32_t escape_value, const std::string&, const std::string&) {
  return escape_value;
}
// Clearing matters because the caller's string may still hold earlier text.
void nothing_typed(std::string& result, const std::string&, std::int32_t) { result.clear(); }
std::string no_file(std::int32_t, const std::string&, const std::string&, const std::string&) { return ""; }
std::string no_name(const std::string&, const std::string&, std::string&, const std::string&, const std::string&,
                    bool) {
  return "";
}
constexpr HostToolHooks kDefaultHooks{
    .help_viewer = no_help,
    .multiple_choice_menu = escape_at_once,
    .prompt_for_string = nothing_typed,
    .browse = no_file,
    .browse_for_folder = no_name,
    .push_modal_palette = push_modal_palette,
    .pop_modal_palette = pop_modal_palette,
};

// constinit fills the table before any run-time initialiser runs, so it is usable even during
// start-up.
constinit HostToolHooks g_hooks = kDefaultHooks;

}  // namespace

void set_host_tool_hooks(const HostToolHooks& hooks) {
  HostToolHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &HostToolHooks::help_viewer, &HostToolHooks::multiple_choice_menu,
                       &HostToolHooks::prompt_for_string, &HostToolHooks::browse, &HostToolHooks::browse_for_folder,
                       &HostToolHooks::push_modal_palette, &HostToolHooks::pop_modal_palette);
  g_hooks = h;
}
const HostToolHooks& host_tool_hooks() { return g_hooks; }
void reset_host_tool_hooks() { g_hooks = kDefaultHooks; }
