// JPEG files through our decoder; progressive ones converted to baseline by
// the external jpegtran first.
#include <memory>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/support_exe.h"
#include "graphics/draw/surface.h"
#include "graphics/images/image_import.h"
#include "graphics/images/image_import_private.h"
#include "graphics/images/jpeg_decoder.h"
#include "os/process.h"

namespace {

// Kept apart from the path so that an unsuccessful search is remembered too, and the search and
// its message are not repeated for each progressive file.
bool g_jpegtran_searched = false;
std::string g_jpegtran;
std::string g_jpegtran_name = "jpegtran";

struct Destroy {
  void operator()(UjContext* uj) const { ujDestroy(uj); }
};
using UjPtr = std::unique_ptr<UjContext, Destroy>;

}  // namespace

void jpeg_file_info(const std::string& filename, ImageFileInfo& info) {
  info.imagetype = imJPEG;
  UjPtr uj(ujCreate());
  if (!uj) {
    info.error = "Error code " + upper_hex(std::uint32_t(ujError()));
    return;
  }
  ujSetHeaderOnly(uj.get());
  record_recent_file(filename);
  ujDecodeFile(uj.get(), filename);
  // ujError takes no context, so the code is picked up directly after the decode it belongs to.
  const std::int32_t code = ujError();
  const bool valid = ujIsValid(uj.get());
  auto take_size = [&] {
    info.size = XYPair{ujWidth(uj.get()), ujHeight(uj.get())};
    info.bpp = ujIsColour(uj.get()) ? 24 : 8;
  };
  // An unsupported file is taken to be progressive. find_jpegtran runs first in the test below, so
  // merely asking for a file's info can start the search and show the notice, even if the decoder
  // calls the header valid.
  if (code == UJ_UNSUPPORTED) {
    take_size();
    if (!find_jpegtran().empty() || valid) {
      info.valid = info.supported = true;
      info.info = "Progressive";
    } else {
      info.valid = true;
      info.error = "Progressive, jpegtran not installed";
    }
  } else if (code == UJ_OK && valid) {
    info.valid = info.supported = true;
    take_size();
  } else if (code == UJ_NO_JPEG) {
    info.error = "Not a JPEG file";
  } else if (code == UJ_IO_ERROR) {
    info.error = "Could not read file, IO error";
  } else {
    info.error = "Error code " + upper_hex(std::uint32_t(code));
    // These codes leave the file marked as a JPEG, though not as a supported one, and the error
    // text stays.
    if (code == UJ_SYNTAX_ERROR || code > 65279) info.valid = true;
  }
}

// Returns the remembered path, or "" when there is no program. The flag is set before searching,
// so the outcome holds until reset_jpeg_import or set_jpegtran_program_name clears it.
std::string find_jpegtran() {
  if (!g_jpegtran_searched) {
    g_jpegtran_searched = true;
    g_jpegtran = find_support_exe(g_jpegtran_name, false, "");
    if (g_jpegtran.empty()) {
      debug_and_notify("Can only read progressive JPEGs when the jpegtran program is installed (part of "
                       "libjpeg-progs)");
      // Asked again as the design has it; nothing is ever downloaded.
      g_jpegtran = find_support_exe(g_jpegtran_name, true, "jpegtran");
    }
  }
  return g_jpegtran;
}

// Returns the path of a converted copy in the temporary folder, or "" on failure. The caller has
// to delete the copy; SURFACE_IMPORT_JPEG does so right after decoding it.
std::string jpeg_convert_to_baseline(const std::string& filename) {
  debug_at_errlvl(ErrorLevel::LogOnly, "jpeg_convert_to_baseline");
  const std::string program = find_jpegtran();
  if (program.empty()) return "";
  const std::string output = tmpdir_path() + "jpegtran_" + filename_of_path(filename);
  // An argument vector, so no shell sees the names.
  ProcessHandle* p = open_process(program, {"-outfile", file_argument(output), file_argument(filename)}, false);
  // A process that could not be started counts as -1. Success takes both an exit code of 0 and an
  // existing output file.
  int code = p ? wait_or_kill_process(p, 5000) : -1;
  if (code == 0 && is_file(output)) return output;
  debug_at_errlvl(ErrorLevel::DebugLine, "jpegtran failed");
  return "";
}

// Decodes twice with separate contexts, first the headers for the size limit and then the pixels.
// The caller gets a new surface, or null on failure.
Surface* SURFACE_IMPORT_JPEG(const std::string& filename) {
  record_recent_file(filename);
  {
    // The headers alone give the size (a progressive file's too), so a
    // picture too large is refused before its pixels are decoded.
    UjPtr head(ujCreate());
    if (!head) return nullptr;
    ujSetHeaderOnly(head.get());
    ujDecodeFile(head.get(), filename);
    if (import_refuses_size(filename, {ujWidth(head.get()), ujHeight(head.get())})) return nullptr;
  }
  UjPtr uj(ujCreate());
  if (!uj) return nullptr;
  ujDecodeFile(uj.get(), filename);
  // The same context is used again for the converted copy, so the error check below covers
  // whichever decode came last.
  if (ujError() == UJ_UNSUPPORTED) {
    std::string baseline = jpeg_convert_to_baseline(filename);
    if (baseline.empty()) return nullptr;
    ujDecodeFile(uj.get(), baseline);
    delete_file(baseline);
  }
  if (ujError() != UJ_OK || !ujIsValid(uj.get())) {
    debug_at_errlvl(ErrorLevel::DebugLine, "ujDecodeFile error " + std::to_string(ujError()) + " in " + filename);
    return nullptr;
  }
  const std::int32_t w = ujWidth(uj.get()), h = ujHeight(uj.get());
  const bool colour = ujIsColour(uj.get());
  const std::uint8_t* px = ujGetImage(uj.get(), nullptr);
  if (!px) {
    debug_at_errlvl(ErrorLevel::DebugLine, "ujGetImage error " + std::to_string(ujError()) + " importing " + filename);
    return nullptr;
  }
  // The pixels belong to uj, which is destroyed on return, after the surface has been built from
  // them. The last argument is true for grey data.
  return surface32_from_rgb(px, w, h, !colour);
}

void reset_jpeg_import() {
  g_jpegtran_searched = false;
  g_jpegtran.clear();
  g_jpegtran_name = "jpegtran";
}

// Forgets the earlier result, without which find_jpegtran would keep returning the program found
// under the old name.
void set_jpegtran_program_name(const std::string& name) {
  g_jpegtran_name = name;
  g_jpegtran_searched = false;
  g_jpegtran.clear();
}
