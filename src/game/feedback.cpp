/*
 * Turns a feedback request into one email_files call: it looks up the slot's save, adds the debug
 * logs only when that save was found, fills in an empty subject or body and escapes every string
 * on the way out.
 */
#include "game/feedback.h"

#include <cstdio>

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "game/loop_hooks.h"
#include "game/program_paths.h"
#include "gamedata/datapaths.h"
#include "graphics/pages/gfxlib.h"

namespace {

// A line feed in a subject would otherwise split the log's lines, and an
// escape sequence reach the terminal of whoever reads the log.
std::string escape_controls(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass unchanged instead of comparing as
  // negative and being escaped.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      // Room for the backslash, the x, two digits and the terminator; a line feed becomes \x0A.
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void EMAIL_SAVE_TO_DEVELOPER(std::int32_t slot, const std::string& prefix, const std::string& subject,
                             const std::string& body) {
  std::string save, log, archive;
  if (slot >= 0) {
    if (prefix != filename_of_path(prefix)) {
      debug_at_errlvl(ErrorLevel::BugScreen, "EMAIL_SAVE_TO_DEVELOPER: save slot prefix may not include path");
      return;
    }
    const std::string folder = game_loop_hooks().save_folder();
    const std::string path = folder + "/" + prefix + std::to_string(slot) + ".rsav";
    // Slot 3 with prefix "auto" looks for auto3.rsav. A missing save is no error: the message
    // still goes out, without any attachment.
    if (!folder.empty() && is_file(path)) save = path;
  }
  if (!save.empty()) {
    log = log_dir() + log_file_name();
    const std::string old = log_dir() + archive_file_name();
    if (is_file(old)) archive = old;
  }
  const std::string title =
      subject.empty() ? game_display_name(filename_of_path(program_paths().game_path)) + " feedback" : subject;
  const std::string text = body.empty() ? "(Please include a helpful description of the problem here)" : body;
  DistribState distrib;
  distrib_reld_path(distrib);
  email_files(escape_controls(distrib.email), escape_controls(title), escape_controls(text), escape_controls(save),
              escape_controls(log), escape_controls(archive));
}
