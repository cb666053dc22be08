// The process state every module assumes: locale, floating-point precision,
// and the HTTP client's boundary.
#include <sys/random.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>

#include "core/array.h"
#include "core/array_types.h"
#include "core/messages.h"
#include "core/util_startup.h"

std::string multipart_boundary;

void set_user_locale() {
  if (!std::setlocale(LC_ALL, "")) {
    report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "setlocale failed");
    return;
  }
  // Ini values, document values and logs print and parse numbers; under a
  // decimal-comma locale "0.5" would be written "0,5" and read back as 0.
  std::setlocale(LC_NUMERIC, "C");
}

void set_fpu_double_precision() {
#if defined(__i386__)
  unsigned short cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  cw = static_cast<unsigned short>((cw & ~0x0300) | 0x0200);
  __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

namespace {

// 53 random bits from the kernel; 0 when it has none to give.
double system_random_unit() {
  std::uint64_t bits = 0;
  std::size_t got = 0;
  auto* out = reinterpret_cast<unsigned char*>(&bits);
  while (got < sizeof bits) {
    ssize_t n = getrandom(out + got, sizeof bits - got, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      debug_at_errlvl(ErrorLevel::DebugLine,
                      std::string("init_multipart_boundary: getrandom failed: ") +
                          std::strerror(errno));
      return 0.0;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

}  // namespace

void init_multipart_boundary() {
  double value = system_random_unit();
  multipart_boundary = type_table_double.to_string(&value);
}

void reset_multipart_boundary() { multipart_boundary.clear(); }
