// Random programs of compiled scripts, made from a seed straight as code
// words: nested flow with break and continue, every math function on edge
// values, calls between the program's scripts with arguments and return
// values, enclosing frames, globals, script strings, waits, stray commands
// and, in some programs, constructs that end all scripts and damaged words.
// The same seed always gives the same program.
//
// Script k calls only scripts made after it, so no program recurses; a
// script nested in another is called only by it. Most loops count with a
// counter of their own; those that do not (while (1), a step of 0, a count
// to INT_MAX) and those that break, continue or damage keep going end at
// the stuck-script check's cap (kPassCap).
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "script/interpreter.h"

namespace scriptgen {

using std::int32_t;

// Globals 0 to 11 are the scripts' own; 12 to 19 count the loops that run
// on globals; the driver writes the tick into kTickGlobal before each one,
// and each wait, once it ends, writes it into kWaitLog + the number of
// waits ended before.
constexpr int32_t kWorkGlobals = 12;
constexpr int32_t kLoopGlobal0 = 12;
constexpr int32_t kLoopGlobals = 8;
constexpr int32_t kTickGlobal = 900;
constexpr int32_t kWaitCount = 901;
constexpr int32_t kWaitLog = 1000;
// Script ids of a program: kFirstId on.
constexpr int32_t kFirstId = 1;
// Loop passes (continues counted) before the stuck-script check kills
// every script.
constexpr int32_t kPassCap = 300;

struct Script {
  int32_t id = 0;
  int32_t variables = 0;
  int32_t arguments = 0;
  int32_t parent = 0;
  int32_t nesting_depth = 0;
  // The code, then the string table.
  std::vector<int32_t> words;
  int32_t string_table = 0;
};

struct Trigger {
  int32_t tick;
  int32_t id;
  std::vector<int32_t> args;
  int32_t priority;
};

struct Program {
  std::vector<Script> scripts;
  std::vector<Trigger> triggers;
  int32_t interrupt_every = 1;
  // The stuck-script check's calls, counted from 1, at which it stops the
  // script, kills every script, kills the fibre, or starts check_script on
  // top; 0 never. At check_cap it kills every script.
  int32_t check_stop = 0;
  int32_t check_kill_all = 0;
  int32_t check_kill_fibre = 0;
  int32_t check_trigger = 0;
  int32_t check_script = 0;
  // Whether the check that starts check_script says it stopped the script.
  bool trigger_stops = true;
  // At check_every_change the check asks to be run every new_every passes.
  int32_t check_every_change = 0;
  int32_t new_every = 1;
  int32_t check_cap = 0;
  // The driver kills every script before this tick; -1 never.
  int32_t kill_tick = -1;
  double random_seed = 1;
};

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  std::uint32_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<std::uint32_t>(s_ >> 32);
  }
  int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<std::uint32_t>(n)); }
  bool chance(int32_t percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  T pick(const T (&a)[N]) {
    return a[below(static_cast<int32_t>(N))];
  }

 private:
  std::uint64_t s_;
};

// A node before it is laid out.
struct Node {
  int32_t kind;
  int32_t id;
  std::vector<Node> args;
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : r_(seed) {}

  Program make(std::uint32_t seed) {
    Program p;
    const int32_t count = 1 + r_.below(4);
    errors_ = r_.chance(15);
    share_leaves_ = r_.chance(20);
    info_.assign(static_cast<std::size_t>(count), Info{});
    for (int32_t j = 0; j < count; ++j) {
      Info& in = info_[static_cast<std::size_t>(j)];
      in.arguments = r_.below(4);
      in.work = std::max(in.arguments, 1 + r_.below(4));
      if (j > 0) {
        in.caller = r_.below(j);
        if (r_.chance(45)) in.depth = std::min(info_[static_cast<std::size_t>(in.caller)].depth + 1, 4);
      }
    }
    for (cur_ = 0; cur_ < count; ++cur_) p.scripts.push_back(script());
    static const int32_t kEvery[] = {1, 1, 2, 3, 7, 50};
    p.interrupt_every = r_.pick(kEvery);
    p.check_cap = (kPassCap + p.interrupt_every - 1) / p.interrupt_every;
    // Mostly among the first calls, which most programs reach.
    auto some_check = [&](int32_t percent) {
      return r_.chance(percent) ? 1 + r_.below(r_.chance(70) ? std::min(p.check_cap, 8) : p.check_cap) : 0;
    };
    p.check_stop = some_check(25);
    p.check_kill_all = some_check(8);
    p.check_kill_fibre = some_check(10);
    p.check_trigger = some_check(25);
    p.check_script = kFirstId + unnested();
    p.trigger_stops = r_.chance(50);
    p.check_every_change = some_check(10);
    p.new_every = 1 + r_.below(3);
    if (r_.chance(8)) p.kill_tick = 1 + r_.below(10);
    p.triggers.push_back({0, kFirstId, args_for(0), 0});
    if (r_.chance(35)) {
      static const int32_t kPriorities[] = {0, 1, -1, 0};
      p.triggers.push_back({r_.below(6), kFirstId + unnested(), args_for(0), r_.pick(kPriorities)});
    }
    p.random_seed = seed;
    return p;
  }

 private:
  struct Info {
    int32_t caller = -1;
    int32_t depth = 0;
    int32_t arguments = 0;
    // Slots 0 to work - 1 are the script's values (its arguments among
    // them); the loops' counters come after.
    int32_t work = 1;
  };

  static Node leaf_node(int32_t kind, int32_t id) { return Node{kind, id, {}}; }
  static Node num(int32_t v) { return leaf_node(tynumber, v); }
  static Node math(int32_t id, std::vector<Node> args) { return Node{tymath, id, std::move(args)}; }
  static Node flow(int32_t id, std::vector<Node> args) { return Node{tyflow, id, std::move(args)}; }
  static Node command(int32_t id, std::vector<Node> args) { return Node{tyfunct, id, std::move(args)}; }

  int32_t edge() {
    static const int32_t kEdges[] = {0, 1, -1, 2, 3, 7, -7, 255, 65536, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
    return r_.chance(50) ? r_.below(10) : r_.pick(kEdges);
  }

  int32_t unnested() {
    std::vector<int32_t> free;
    for (std::size_t j = 0; j < info_.size(); ++j)
      if (info_[j].depth == 0) free.push_back(static_cast<int32_t>(j));
    return free[static_cast<std::size_t>(r_.below(static_cast<int32_t>(free.size())))];
  }

  std::vector<int32_t> args_for(int32_t j) {
    std::vector<int32_t> a;
    for (int32_t n = r_.below(info_[static_cast<std::size_t>(j)].arguments + 2); n > 0; --n) a.push_back(edge());
    return a;
  }

  const Info& me() const { return info_[static_cast<std::size_t>(cur_)]; }
  // The work slots of the script frame levels above this one.
  int32_t frame_work(int32_t frame) const {
    int32_t j = cur_;
    for (int32_t f = 0; f < frame; ++f) j = info_[static_cast<std::size_t>(j)].caller;
    return info_[static_cast<std::size_t>(j)].work;
  }

  Node leaf(bool pure) {
    const int32_t roll = r_.below(100);
    if (errors_ && roll < 3) {
      switch (r_.below(5)) {
        case 0: return leaf_node(tyglobal, r_.chance(50) ? kMaxGlobal + 1 : -1);
        case 1: return leaf_node(tylocal, r_.chance(50) ? -1 : 9000);
        case 2: return leaf_node(tynonlocal, (me().depth + 1) * 256);
        case 3: return leaf_node(tynoop, 0);
        default: return leaf_node(9 + r_.below(3), 0);
      }
    }
    if (roll < 40) return num(edge());
    if (roll < 65) return leaf_node(tyglobal, r_.below(kWorkGlobals));
    if (pure || me().depth == 0 || roll < 90) return leaf_node(tylocal, r_.below(me().work));
    const int32_t frame = 1 + r_.below(me().depth);
    return leaf_node(tynonlocal, frame * 256 + r_.below(frame_work(frame)));
  }

  // A variable reference: a global, an own slot, or an enclosing frame's.
  Node reference(bool pure) {
    const int32_t roll = r_.below(100);
    if (!pure && roll < 2) return num(kMaxGlobal + 1);
    if (roll < 45) return num(r_.below(kWorkGlobals));
    if (pure || me().depth == 0 || roll < 85) return num(~r_.below(me().work));
    const int32_t frame = 1 + r_.below(me().depth);
    return num(~(frame * 256 + r_.below(frame_work(frame))));
  }

  Node assignment(int32_t level, bool pure) { return math(16 + r_.below(3), {reference(pure), expr(level + 1, pure)}); }

  std::vector<Node> exprs(int32_t n, int32_t level) {
    std::vector<Node> a;
    for (int32_t i = 0; i < n; ++i) a.push_back(expr(level + 1, false));
    return a;
  }

  Node expr(int32_t level, bool pure) {
    --budget_;
    if (level >= 3 || budget_ <= 0 || r_.chance(35)) return leaf(pure);
    const int32_t roll = r_.below(100);
    if (roll < 40) {
      static const int32_t kBinary[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 22, 1};
      const int32_t id = kBinary[r_.below(pure ? 18 : 19)];
      if (id == 0 && r_.chance(70)) return math(0, {num(r_.below(5) - 2), num(r_.below(9))});
      Node a = expr(level + 1, pure);
      Node b = pure && (id == 2 || id == 3) ? num(r_.chance(50) ? -1 : 1 + r_.below(7)) : expr(level + 1, pure);
      return math(id, {std::move(a), std::move(b)});
    }
    if (roll < 52) {
      static const int32_t kUnary[] = {19, 23, 24, 25};
      return math(kUnary[r_.below(pure ? 3 : 4)], {expr(level + 1, pure)});
    }
    if (roll < 64) return assignment(level, pure);
    if (pure) return leaf(pure);
    if (roll < 72) {
      Node c = call(level);
      if (c.kind != tynoop) return c;
      return leaf(false);
    }
    if (roll < 84) return value_command(level);
    if (roll < 88) {
      // A math node with another argument count reads what the last one
      // left in the arguments; ids past 25 are unsupported.
      const int32_t id = r_.chance(10) ? 26 + r_.below(3) : r_.below(26);
      return math(id, exprs(r_.chance(50) ? 0 : 1 + 2 * r_.below(2), level));
    }
    return leaf(false);
  }

  int32_t string_id() {
    static const int32_t kOdd[] = {-1, 99, 100};
    return r_.chance(95) ? r_.below(5) : r_.pick(kOdd);
  }

  // A string-table offset of a literal of this script, now and then a bad
  // one.
  int32_t literal() {
    static const char* const kTexts[] = {"abc",   "Hello, world", "",  " spaced  out ",
                                         "12345", "-77",          "v=%d %x %b%%", "x"};
    if (r_.chance(4)) return r_.chance(50) ? -1 : 100000;
    const std::string text = r_.pick(kTexts);
    const auto found = literal_at_.find(text);
    if (found != literal_at_.end()) return found->second;
    const auto at = static_cast<int32_t>(table_.size());
    table_.push_back(static_cast<int32_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); i += 4) {
      std::uint32_t w = 0;
      for (std::size_t k = 0; k < 4 && i + k < text.size(); ++k)
        w |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k])) << (8 * k);
      table_.push_back(static_cast<int32_t>(w));
    }
    literal_at_[text] = at;
    return at;
  }

  Node value_command(int32_t level) {
    const int32_t s = string_id();
    switch (r_.below(11)) {
      case 0: return command(216, {num(s)});                                // stringlength
      case 1: return command(219, {num(s), num(r_.below(5))});              // asciifromstring
      case 2: return command(229, {num(s), num(string_id())});              // stringcompare
      case 3: return command(238, {num(s), num(string_id()), num(r_.below(4))});  // searchstring
      case 4: return command(358, {num(s), expr(level + 1, false)});        // numberfromstring
      case 5: return command(r_.chance(50) ? 224 : 225, {num(s)});          // stringx, stringy
      case 6: return command(222, {num(s), num(r_.below(18) - 1)});         // getstringbit
      case 7: return command(114, {num(r_.chance(90) ? r_.below(kWorkGlobals) : kMaxGlobal + 1)});  // readglobal
      case 8: return command(649, exprs(3, level));                         // multdiv
      case 9: return command(568, {num(r_.below(4))});                      // callingscriptid
      default: return command(565, {num(s), num(4), expr(level + 1, false), expr(level + 1, false)});  // formatstring
    }
  }

  // A call of a script this one may call, with 0 to one more argument than
  // it takes; a noop node when there is none.
  Node call(int32_t level) {
    std::vector<int32_t> callees;
    for (std::size_t j = 0; j < info_.size(); ++j)
      if (info_[j].caller == cur_) callees.push_back(static_cast<int32_t>(j));
    if (callees.empty()) return leaf_node(tynoop, 0);
    const int32_t j = callees[static_cast<std::size_t>(r_.below(static_cast<int32_t>(callees.size())))];
    std::vector<Node> a = exprs(r_.below(info_[static_cast<std::size_t>(j)].arguments + 2), level);
    if (r_.chance(15)) {
      a.insert(a.begin(), num(kFirstId + j));
      return command(176, std::move(a));  // runscriptbyid
    }
    return Node{tyscript, kFirstId + j, std::move(a)};
  }

  void string_command(std::vector<Node>& out) {
    const int32_t s = string_id();
    switch (r_.below(16)) {
      case 0: out.push_back(command(211, {num(s)})); return;  // clearstring
      case 1: {
        static const int32_t kChars[] = {65, 90, 32, 48, -1, 256};
        out.push_back(command(212, {num(s), num(r_.chance(70) ? 97 + r_.below(26) : r_.pick(kChars))}));
        return;
      }
      case 2: {
        static const int32_t kWidths[] = {-5, 0, 1, 3, 8, -1, 2000, -2000};
        std::vector<Node> a{num(s), expr(1, false)};
        if (r_.chance(50)) a.push_back(num(r_.pick(kWidths)));
        if (a.size() == 3 && r_.chance(50)) a.push_back(num(r_.below(2)));
        out.push_back(command(213, std::move(a)));  // appendnumber
        return;
      }
      case 3: out.push_back(command(214, {num(s), num(string_id())})); return;  // copystring
      case 4:
        // Doubling in a loop only grows the strings to their cap.
        if (loops_ == 0) out.push_back(command(215, {num(s), num(string_id())}));
        return;
      case 5: out.push_back(command(217, {num(s), num(r_.below(5))})); return;  // deletechar
      case 6: out.push_back(command(218, {num(s), num(r_.below(5)), num(60 + r_.below(10))})); return;
      case 7:
        out.push_back(r_.chance(50) ? command(239, {num(s), num(-1)})
                                    : command(239, {num(s), num(r_.below(4)), num(r_.below(4) - 1)}));
        return;
      case 8: out.push_back(command(220, {num(s), expr(1, false), expr(1, false)})); return;  // positionstring
      case 9: out.push_back(command(221, {num(s), num(r_.below(18) - 1), num(r_.below(2))})); return;
      case 10: out.push_back(command(223, {num(s), num(r_.below(300) - 2), num(r_.below(300) - 2)})); return;
      case 11: out.push_back(command(r_.chance(60) ? 251 : 252, {num(s), num(literal())})); return;
      case 12: out.push_back(command(232, {num(s)})); return;  // trace
      case 13: out.push_back(command(77, {expr(1, false)})); return;  // showvalue
      case 14:
        out.push_back(command(115, {num(r_.chance(90) ? r_.below(kWorkGlobals) : kMaxGlobal + 1), expr(1, false)}));
        return;
      default:
        if (r_.chance(50)) out.push_back(command(566, {num(-1)}));  // scripterror
        else out.push_back(command(108, {num(1 + r_.below(1000))}));  // seedrandom
        return;
    }
  }

  void wait(std::vector<Node>& out) {
    static const int32_t kTicks[] = {1, 1, 2, 3, 0, -1};
    out.push_back(command(1, {num(loops_ > 0 ? r_.below(3) : r_.pick(kTicks))}));
    out.push_back(math(16, {math(6, {num(kWaitLog), leaf_node(tyglobal, kWaitCount)}),
                            leaf_node(tyglobal, kTickGlobal)}));
    out.push_back(math(17, {num(kWaitCount), num(1)}));
  }

  int32_t counter_slot() { return next_slot_ < me().work + 8 ? next_slot_++ : -1; }

  std::vector<Node> block(int32_t level, bool pure, int32_t most, int32_t least = 1) {
    std::vector<Node> out;
    ++dos_;
    for (int32_t n = least + r_.below(most); n > 0 && budget_ > 0; --n) statement(out, level + 1, pure);
    --dos_;
    return out;
  }

  Node loop_body(std::vector<Node> head, int32_t level, bool pure) {
    ++loops_;
    std::vector<Node> body = block(level, pure, 4);
    --loops_;
    head.insert(head.end(), body.begin(), body.end());
    return flow(flowdo, std::move(head));
  }

  void while_loop(std::vector<Node>& out, int32_t level) {
    const bool pure = r_.chance(50);
    const int32_t bound = r_.below(4);
    if (next_loop_global_ < kLoopGlobals && r_.chance(40)) {
      const int32_t g = kLoopGlobal0 + next_loop_global_++;
      out.push_back(math(16, {num(g), num(0)}));
      Node cond = math(12, {leaf_node(tyglobal, g), num(bound)});
      out.push_back(flow(flowwhile, {std::move(cond), loop_body({math(17, {num(g), num(1)})}, level, pure)}));
      return;
    }
    const int32_t c = counter_slot();
    if (c < 0 || r_.chance(5)) {
      // Runs until a break leaves it, or the check's cap.
      out.push_back(flow(flowwhile, {num(1), loop_body({}, level, pure)}));
      return;
    }
    out.push_back(math(16, {num(~c), num(0)}));
    Node cond = math(12, {leaf_node(tylocal, c), num(bound)});
    if (r_.chance(30)) cond = math(r_.chance(50) ? 20 : 21, {std::move(cond), expr(level + 1, pure)});
    out.push_back(flow(flowwhile, {std::move(cond), loop_body({math(17, {num(~c), num(1)})}, level, pure)}));
  }

  void for_loop(std::vector<Node>& out, int32_t level) {
    const int32_t c = counter_slot();
    if (c < 0) return;
    int32_t start = r_.below(4) - 1;
    int32_t step = r_.chance(50) ? 1 : 2;
    int32_t end = start + r_.below(4) * step;
    if (r_.chance(30)) {
      step = -step;
      end = start - (end - start);
    }
    if (r_.chance(5)) step = 0;
    if (r_.chance(4)) {
      start = INT_MAX - 1;
      end = INT_MAX;
      step = 1;
    }
    std::vector<Node> a{num(~c), num(start), num(end), num(step), loop_body({}, level, false)};
    out.push_back(flow(flowfor, std::move(a)));
  }

  void switch_node(std::vector<Node>& out, int32_t level) {
    std::vector<Node> a{r_.chance(60) ? math(2, {expr(level + 1, false), num(4)}) : expr(level + 1, false)};
    for (int32_t n = 1 + r_.below(4); n > 0; --n) {
      a.push_back(r_.chance(85) ? num(r_.below(4)) : expr(level + 1, false));
      a.push_back(flow(flowdo, block(level, false, 3)));
    }
    if (r_.chance(60)) a.push_back(flow(flowdo, block(level, false, 2)));
    out.push_back(flow(flowswitch, std::move(a)));
  }

  void statement(std::vector<Node>& out, int32_t level, bool pure) {
    --budget_;
    if (pure || level >= 4 || budget_ <= 0) {
      out.push_back(pure && r_.chance(10) ? expr(level, true) : assignment(level, pure));
      return;
    }
    const int32_t roll = r_.below(100);
    if (roll < 24) {
      out.push_back(assignment(level, false));
    } else if (roll < 32) {
      std::vector<Node> a{expr(level + 1, false), flow(flowthen, block(level, false, 3))};
      a.push_back(flow(flowelse, r_.chance(60) ? block(level, false, 3) : std::vector<Node>{}));
      out.push_back(flow(flowif, std::move(a)));
    } else if (roll < 39) {
      while_loop(out, level);
    } else if (roll < 45) {
      for_loop(out, level);
    } else if (roll < 50) {
      switch_node(out, level);
    } else if (roll < 64) {
      string_command(out);
    } else if (roll < 71) {
      Node c = call(level);
      if (c.kind != tynoop) out.push_back(std::move(c));
    } else if (roll < 76) {
      wait(out);
    } else if (roll < 82) {
      // Mostly inside loops and cases; now and then where it leaves
      // blocks that are neither.
      if (loops_ > 0 || r_.chance(20)) {
        const int32_t levels = r_.chance(65) ? 1 : r_.below(dos_ + 2);
        out.push_back(flow(r_.chance(55) ? flowbreak : flowcontinue, {num(levels)}));
      }
    } else if (roll < 85) {
      out.push_back(flow(flowreturn, {expr(level + 1, false)}));
    } else if (roll < 87) {
      out.push_back(r_.chance(50) ? flow(flowexit, {}) : flow(flowexitreturn, {expr(level + 1, false)}));
    } else if (roll < 91) {
      out.push_back(flow(r_.chance(80) ? flowdo : 1 + r_.below(2), block(level, false, 3)));
    } else if (roll < 93) {
      // A command with no handler in the script library.
      out.push_back(command(r_.chance(50) ? 15 : 800, exprs(r_.below(3), level)));
    } else if (errors_ && roll < 95) {
      out.push_back(math(6, exprs(kMaxCommandArgs + 1, 2)));
    } else {
      out.push_back(expr(level, false));
    }
  }

  int32_t emit(const Node& n, std::vector<int32_t>& w) {
    if (share_leaves_ && n.args.empty()) {
      const auto found = shared_.find({n.kind, n.id});
      if (found != shared_.end()) return found->second;
    }
    const auto at = static_cast<int32_t>(w.size());
    w.insert(w.end(), {n.kind, n.id, static_cast<int32_t>(n.args.size())});
    w.resize(w.size() + n.args.size());
    for (std::size_t i = 0; i < n.args.size(); ++i) {
      const int32_t a = emit(n.args[i], w);
      w[static_cast<std::size_t>(at) + 3 + i] = a;
    }
    if (share_leaves_ && n.args.empty()) shared_[{n.kind, n.id}] = at;
    return at;
  }

  // Words of damaged code: an offset, kind, id or count made another value.
  void damage(std::vector<int32_t>& w) {
    const auto size = static_cast<int32_t>(w.size());
    if (size <= 3) return;
    for (int32_t n = 1 + r_.below(2); n > 0; --n) {
      const int32_t values[] = {0, -1, 5, 6, 9, 33, size, size - 1, size + 3, INT_MIN, INT_MAX, r_.below(size)};
      w[static_cast<std::size_t>(3 + r_.below(size - 3))] = r_.pick(values);
    }
  }

  Script script() {
    const Info& in = me();
    Script s;
    s.id = kFirstId + cur_;
    s.arguments = in.arguments;
    s.nesting_depth = in.depth;
    s.parent = in.depth > 0 ? kFirstId + in.caller : 0;
    budget_ = 60 + r_.below(100);
    next_slot_ = in.work;
    loops_ = 0;
    dos_ = 0;
    table_.clear();
    literal_at_.clear();
    shared_.clear();
    Node root = flow(flowdo, block(0, false, 6, 3));
    emit(root, s.words);
    if (errors_ && r_.chance(50)) damage(s.words);
    s.variables = next_slot_;
    if (!table_.empty()) {
      s.string_table = static_cast<int32_t>(s.words.size());
      s.words.insert(s.words.end(), table_.begin(), table_.end());
    }
    return s;
  }

  Rng r_;
  std::vector<Info> info_;
  int32_t cur_ = 0;
  int32_t budget_ = 0;
  int32_t next_slot_ = 0;
  int32_t next_loop_global_ = 0;
  int32_t loops_ = 0;
  int32_t dos_ = 0;
  bool errors_ = false;
  bool share_leaves_ = false;
  std::vector<int32_t> table_;
  std::map<std::string, int32_t> literal_at_;
  std::map<std::pair<int32_t, int32_t>, int32_t> shared_;
};

inline Program generate(std::uint32_t seed) { return Generator(seed).make(seed); }

}  // namespace scriptgen
