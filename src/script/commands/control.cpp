// Script control, globals and the clock: the commands that need no game.
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/random.h"
#include "script/commands/command_table.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/scripterr.h"
#include "script/scriptnames.h"

namespace {

using std::int32_t;

// There is no bounds check here, so a caller looping over arguments has to stop at kMaxCommandArgs
// itself.
int32_t arg(int32_t i) { return command_args()[static_cast<std::size_t>(i)]; }
void give(int32_t v) { script_return_value() = v; }

void noop() { scripterr("encountered clean noop", 1); }

void wait_ticks() {
  if (arg(0) >= 1) script_start_waiting(arg(0), 0);
}

void runscriptbyid() {
  const int32_t id = arg(0);
  const int32_t argc = command_argc();
  // The arguments are read before the start: it points the interpreter at
  // the callee.
  const auto args = command_args();
  if (RUNSCRIPT(id, false, false, "runscriptbyid") != 1) {
    scripterr("run script by id failed loading " + std::to_string(id), 6);
    give(-1);
    return;
  }
  // Argument 0 was the id, so the rest move down by one: (12, 7, 8) starts script 12 with
  // arguments 7 and 8.
  for (int32_t i = 1; i < argc && i < kMaxCommandArgs; ++i) set_script_arg(i - 1, args[static_cast<std::size_t>(i)]);
}

// caller_script_id: the entry depth below the running one within its own
// fibre; 0 once the walk passes the fibre's bottom.
int32_t caller_script_id(int32_t depth) {
  // Each entry on the way is tested, because jumping straight to the depth could land in another
  // fibre. At entry 5 with depth 2, entries 4 and 3 are tested and the id of 3 is returned.
  for (int32_t k = 1; k <= depth; ++k) {
    const int32_t at = nowscript() - k;
    if (at < 0 || scrat(at).state < 0) return 0;
  }
  return scrat(nowscript() - depth).id;
}

void callingscriptid() {
  if (arg(0) < 1) {
    scripterr("get calling script id: expected a depth of at least 1", 5);
    return;
  }
  give(caller_script_id(arg(0)));
}

void scriptidfromtrigger() { give(resolve_script_trigger(arg(0), true)); }

void readglobal() {
  if (arg(0) < 0 || arg(0) > kMaxGlobal) {
    scripterr(interpreter_context_name() + "Cannot read global " + std::to_string(arg(0)) + ". Out of range", 5);
    return;
  }
  give(script_global(arg(0)));
}

void writeglobal() {
  if (arg(0) < 0 || arg(0) > kMaxGlobal) {
    scripterr(interpreter_context_name() + "Cannot write global " + std::to_string(arg(0)) + ". Out of range", 5);
    return;
  }
  set_script_global(arg(0), arg(1));
}

void multdiv() {
  if (arg(2) == 0) {
    scripterr("division by zero: " + std::to_string(arg(0)) + "*" + std::to_string(arg(1)) + "/0", 5);
    return;
  }
  // The product is formed as a double because two 32-bit values can overflow an int32.
  double q = static_cast<double>(arg(0)) * arg(1) / arg(2);
  q = q < INT_MIN ? INT_MIN : q > INT_MAX ? INT_MAX : q;
  // Halves round upwards: 7*3/2 is 10.5 and gives 11, while -7*3/2 is -10.5 and gives -10.
  const double r = std::floor(q + 0.5);
  give(r > INT_MAX ? INT_MAX : static_cast<int32_t>(r));
}

void gives_one() { give(1); }
// Writes nothing, so the result is whatever script_return_value held before the call.
void gives_zero() {}

std::tm now_local() { return script_run_hooks().local_time(); }
void systemhour() { give(now_local().tm_hour); }
void systemminute() { give(now_local().tm_min); }
void systemsecond() { give(now_local().tm_sec); }
void systemday() { give(now_local().tm_mday); }
// tm_mon counts from 0 and tm_year from 1900, hence the two offsets.
void systemmonth() { give(now_local().tm_mon + 1); }
void systemyear() { give(now_local().tm_year + 1900); }

// Wraps instead of clamping: 3000 seconds is 3000000000, which comes out as -1294967296.
void microseconds() { give(wrapped_32(script_run_hooks().timer_seconds() * 1e6)); }

void seedrandom() {
  // A seed of 0 means the timer, so a script cannot ask for 0 itself.
  seed_random(arg(0) != 0 ? arg(0) : script_run_hooks().timer_seconds() * 1e9);
}

}  // namespace

// t = scaled + 2^31, then round((t mod 2^32) - 2^31): the low 32 bits as a
// signed value.
int32_t wrapped_32(double scaled) {
  // fmod keeps the sign of its first operand, so a negative remainder needs 2^32 added to land in
  // range.
  const double t = std::fmod(scaled + 2147483648.0, 4294967296.0);
  const double v = std::nearbyint((t < 0 ? t + 4294967296.0 : t) - 2147483648.0);
  // Rounding a fraction just below 2^31 can reach 2^31, which does not fit; the clamp comes before
  // the cast because an out-of-range conversion is undefined.
  return v >= 2147483647.0 ? INT_MAX : v <= -2147483648.0 ? INT_MIN : static_cast<int32_t>(v);
}

namespace {

constexpr auto kRows = std::to_array<CommandRow>({
    {0, noop},
    {1, wait_ticks},
    {176, runscriptbyid},
    {568, callingscriptid},
    {691, scriptidfromtrigger},
    {114, readglobal},
    {115, writeglobal},
    {649, multdiv},
    {553, gives_one},
    {595, gives_one},
    {554, gives_zero},
    {555, gives_zero},
    {600, gives_zero},
    {596, gives_zero},
    {597, gives_zero},
    {200, systemhour},
    {201, systemminute},
    {202, systemsecond},
    {226, systemday},
    {227, systemmonth},
    {228, systemyear},
    {542, microseconds},
    {108, seedrandom},
});

}  // namespace

// The span points at an array of static storage, so it stays valid for the whole run.
std::span<const CommandRow> script_control_commands() { return kRows; }
