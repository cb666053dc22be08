#include "script/fastcode.h"

#include <algorithm>

#include "script/scriptdata.h"

namespace fastcode {
namespace {

using std::int32_t;

// Bounds that keep a program small and the build linear: shared nodes make
// an expression a graph, which a program spells out as a tree.
constexpr std::size_t kMaxProgramWords = 256;
constexpr std::size_t kMaxLoopWords = 4096;
constexpr int32_t kMaxHeight = 24;
// Shared nodes also let many records spell out the same code: all programs
// together, counting the work of those given up, stay within this many
// words per word of code, so the whole form within 8 (with the map's word
// and a record's two per node of three words or more).
constexpr std::int64_t kOpsPerCodeWord = 4;
// A program holds at most one value more than its height, and the register
// its first push saves.
static_assert(kMaxHeight + 3 <= kMaxValues, "a program's values fit its array");

struct Shape {
  int32_t need = 0;
  int32_t height = 0;
};

class Builder {
 public:
  explicit Builder(const ScriptData& script)
      : code_(script.code.get()),
        size_(script.size),
        frames_ok_(script.nesting_depth >= 0),
        budget_(kOpsPerCodeWord * script.size) {}

  // Ops leaving the value of the expression at at in the program's
  // register, appended to ops; false when it is not one the programs can
  // run.
  bool expr(int32_t at, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    if (at < 0 || at > size_ - 3 || level > kMaxHeight || full(ops)) return false;
    shape = Shape{};
    if (is_leaf(at)) {
      ops.push_back(kLoad);
      leaf(at, ops);
      return true;
    }
    if (code_[at] == tyflow && code_[at + 1] == flowreturn) return returned(at, ops, shape, level);
    if (code_[at] == tyflow) {
      if (!flow(at, ops, shape, level)) return false;
      ops.push_back(kZero);
      return true;
    }
    return code_[at] == tymath && math(code_ + at, ops, shape, level);
  }

  // Ops running the node at at as a statement of a block, its value
  // dropped.
  bool statement(int32_t at, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    shape = Shape{};
    if (valid(at) && code_[at] == tyflow) return flow(at, ops, shape, level);
    const std::size_t from = ops.size();
    if (!expr(at, ops, shape, level)) return false;
    if (only(ops, from, kAssignLeaf, 7)) ops[from] = kAssignLeafStatement;
    else if (only(ops, from, kAssignLeaves, 10)) ops[from] = assign_leaves_statement(ops[from + 1], ops[from + 5], false);
    else ops.push_back(kPop);
    return true;
  }

  // A return of one argument, which sets the instance's return value; its
  // value in the register, as expr. (The walk leaves a leaf's value out of
  // the last value it passes up.)
  bool returned(int32_t at, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    if (!valid(at) || code_[at + 2] != 1 || level > kMaxHeight) return false;
    const int32_t arg = code_[at + 3];
    Shape c;
    if (!expr(arg, ops, c, level + 1)) return false;
    ops.insert(ops.end(), {kSetReturn, is_leaf(arg) ? 1 : 0});
    shape = Shape{std::max(8, 2 + c.need), 1 + c.height};
    return true;
  }

  // Ops running the flow block at at (do, then, else, if, switch), leaving
  // the program's values as they were; false for any other construct.
  bool flow(int32_t at, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    if (!valid(at) || level > kMaxHeight || full(ops)) return false;
    const int32_t* n = code_ + at;
    const int32_t argc = n[2];
    const int32_t* arg = n + 3;
    // The walk descends into the block (room for argc + 7) and runs each
    // argument above the parent's two words and the values it keeps.
    int32_t need = argc + 7;
    int32_t height = 0;
    Shape c;
    auto child = [&](int32_t above) {
      need = std::max(need, above + c.need);
      height = std::max(height, c.height);
    };
    switch (n[1]) {
      case flowreturn:
        if (!returned(at, ops, shape, level)) return false;
        ops.push_back(kPop);
        return true;
      case flowdo:
      case flowthen:
      case flowelse:
        for (int32_t k = 0; k < argc; ++k) {
          if (!statement(arg[k], ops, c, level + 1)) return false;
          child(2 + k);
        }
        break;
      case flowif: {
        if (argc > 3) return false;
        if (argc == 0) break;
        if (!expr(arg[0], ops, c, level + 1)) return false;
        child(2);
        if (argc == 1) {
          ops.push_back(kPop);
          break;
        }
        const std::size_t skip = jump(ops, kJumpIfZero);
        if (!statement(arg[1], ops, c, level + 1)) return false;
        child(3);
        if (argc == 3) {
          const std::size_t over = jump(ops, kJump);
          land(ops, skip);
          // A false condition leaves a 0 beside it.
          if (!statement(arg[2], ops, c, level + 1)) return false;
          child(4);
          land(ops, over);
        } else {
          land(ops, skip);
        }
        break;
      }
      case flowswitch:
        if (argc > 0 && !switch_cases(arg, argc, ops, level, child, c)) return false;
        break;
      default:
        return false;
    }
    shape = Shape{need, 1 + height};
    return true;
  }

  // A program record for the expression at at; 0 when there is none.
  // With commands below it, the node's link words are the walk's, written
  // by the interpreter at slots 0 and 1.
  int32_t program(int32_t at, std::vector<int32_t>& out) {
    std::vector<int32_t> ops;
    Shape shape;
    begin(kMaxProgramWords);
    if (!value(at, Link{-1, 0, 0}, ops, shape, 0) || full(ops)) return fail(ops);
    ops.push_back(kEnd);
    return record(shape, ops, out);
  }

  // The numbers the programs read, placed after the records; their indices
  // are made absolute.
  void place_numbers(std::vector<int32_t>& out) {
    const auto at = static_cast<int32_t>(out.size());
    for (const std::size_t f : all_fixups_) out[f] += at;
    out.insert(out.end(), numbers_.begin(), numbers_.end());
  }

  // A while record for the while node at at (two arguments, the second a
  // do block); 0 when its condition or a statement is no program.
  int32_t while_loop(int32_t at, std::vector<int32_t>& out) {
    const int32_t r = plain_loop(at, out);
    return r != 0 ? r : loop_with_commands(at, out);
  }

  // A while record whose pass runs commands: the condition's value in slot
  // 0, the body's link words in slots 1 and 2 and its own values above.
  int32_t loop_with_commands(int32_t at, std::vector<int32_t>& out) {
    const int32_t* n = code_ + at;
    if (n[2] != 2) return 0;
    std::vector<int32_t> ops{kCommands};
    begin(kMaxLoopWords);
    Shape cond;
    Shape body;
    if (!value(n[3], Link{at, 0, 0}, ops, cond, 0)) return fail(ops);
    ops.push_back(kTestStore);
    if (!value(n[4], Link{at, 1, 1}, ops, body, 0) || full(ops)) return fail(ops);
    ops.insert(ops.end(), {kStoreSlot, 1, kPassEnd});
    const Shape loop{std::max(cond.need, 1 + body.need), std::max(cond.height, body.height)};
    return record(loop, ops, out);
  }

  int32_t plain_loop(int32_t at, std::vector<int32_t>& out) {
    const int32_t* n = code_ + at;
    if (n[2] != 2) return 0;
    const int32_t body = n[4];
    if (!valid(body) || code_[body] != tyflow || code_[body + 1] != flowdo) return 0;
    const int32_t count = code_[body + 2];
    std::vector<int32_t> ops;
    begin(kMaxLoopWords);
    Shape cond;
    if (!expr(n[3], ops, cond, 0)) return fail(ops);
    if (only(ops, 0, kMathLeaves, 6)) ops[0] = kTestLeaves + ops[1];
    else ops.push_back(kTest);
    // In the walk the do block's statements each leave a value below the
    // next; the loop drops each at once.
    Shape loop{std::max(cond.need, 1 + count + 7), std::max(cond.height, 1)};
    bool ends_pass = false;
    for (int32_t i = 0; i < count; ++i) {
      Shape st;
      const std::size_t from = ops.size();
      if (!statement(code_[body + 3 + i], ops, st, 1)) return fail(ops);
      if (i == count - 1 && ops.size() - from == 10 && ops[from] >= kAssignLeavesStatement &&
          ops[from] < assign_leaves_statement(16, 0, true)) {
        ends_pass = true;
        ops[from] += assign_leaves_statement(16, 0, true) - kAssignLeavesStatement;
      }
      loop.need = std::max(loop.need, 1 + 2 + i + st.need);
      loop.height = std::max(loop.height, 1 + st.height);
    }
    if (ops.size() > limit_) return fail(ops);
    if (!ends_pass) ops.push_back(kPassEnd);
    return record(loop, ops, out);
  }

  // Where a node's link words go in the walk's stack: the slot, and the
  // parent node (-1: written by the interpreter) and argument they name.
  struct Link {
    int32_t parent;
    int32_t argn;
    int32_t slot;
  };

  // Ops leaving the value of the node at at in the register, as expr;
  // while commands are let in, a node with one below it keeps the walk's
  // stack instead, its link words at link.slot and its values above.
  bool value(int32_t at, const Link& link, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    const Mark m = mark(ops);
    if (expr(at, ops, shape, level)) return true;
    rollback(ops, m);
    return stacked(at, link, ops, shape, level);
  }

  // A command or script call, a math function that cannot fail, an assignment to a known
  // variable, or a do, then or else block, with each argument's value in
  // its slot as the walk leaves it.
  bool stacked(int32_t at, const Link& link, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    if (!valid(at) || level > kMaxHeight || full(ops)) return false;
    const int32_t* n = code_ + at;
    const int32_t kind = n[0];
    const int32_t id = n[1];
    const int32_t argc = n[2];
    const int32_t* arg = n + 3;
    Source source = kGlobals;
    int32_t where = 0;
    const bool assigns = kind == tymath && id >= 16 && id <= 18;
    const bool unary = kind == tymath && (id == 19 || id == 23 || id == 24);
    if (kind == tyfunct || kind == tyscript) {
      if (argc > kMaxCommandArgs) return false;
    } else if (assigns) {
      if (argc != 2 || !reference(arg[0], source, where)) return false;
    } else if (unary) {
      if (argc != 1) return false;
    } else if (kind == tymath) {
      if (!binary(n) || id == 20 || id == 21) return false;
    } else if (kind == tyflow && id == flowif) {
      if (argc > 3) return false;
    } else if (kind != tyflow || (id != flowdo && id != flowthen && id != flowelse)) {
      return false;
    }
    if (link.parent >= 0) ops.insert(ops.end(), {kSetLink, link.slot, link.parent, link.argn});
    const int32_t first = link.slot + 2;
    if (kind == tyflow && id == flowif && argc >= 2) return stacked_if(at, first, ops, shape, level);
    int32_t need = argc + 7;
    int32_t height = 0;
    for (int32_t k = 0; k < argc; ++k) {
      Shape c;
      if (valid(arg[k]) && is_leaf(arg[k])) {
        ops.insert(ops.end(), {kStoreLeaf, first + k});
        leaf(arg[k], ops);
        continue;
      }
      if (!value(arg[k], Link{at, k, first + k}, ops, c, level + 1)) return false;
      ops.insert(ops.end(), {kStoreSlot, first + k});
      need = std::max(need, 2 + k + c.need);
      height = std::max(height, c.height);
    }
    if (kind == tyfunct || kind == tyscript)
      ops.insert(ops.end(), {kind == tyfunct ? kCommand : kCall, id, at, argc, first, level});
    else if (assigns) ops.insert(ops.end(), {kAssignSlots, id, source, where, first});
    else if (kind == tymath) ops.insert(ops.end(), {kMathSlots, id, first, argc});
    else ops.push_back(kZero);
    shape = Shape{need, 1 + height};
    return true;
  }

  // An if of two or three arguments with commands below it: the condition
  // in its slot, then the then block above it, or a 0 and the else block.
  bool stacked_if(int32_t at, int32_t first, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    const int32_t* arg = code_ + at + 3;
    const int32_t argc = code_[at + 2];
    int32_t need = argc + 7;
    int32_t height = 0;
    Shape c;
    auto branch = [&](int32_t k, int32_t slot) {
      if (!value(arg[k], Link{at, k, slot}, ops, c, level + 1)) return false;
      ops.insert(ops.end(), {kStoreSlot, slot});
      need = std::max(need, 2 + slot - first + c.need);
      height = std::max(height, c.height);
      return true;
    };
    if (!value(arg[0], Link{at, 0, first}, ops, c, level + 1)) return false;
    need = std::max(need, 2 + c.need);
    height = c.height;
    ops.insert(ops.end(), {kTestSlot, first, 0});
    const std::size_t skip = ops.size() - 1;
    if (!branch(1, first + 1)) return false;
    const std::size_t over = jump(ops, kJump);
    ops[skip] = static_cast<int32_t>(ops.size() - skip - 1);
    ops.insert(ops.end(), {kZero, kStoreSlot, first + 1});
    if (argc == 3 && !branch(2, first + 2)) return false;
    land(ops, over);
    ops.push_back(kZero);
    shape = Shape{need, 1 + height};
    return true;
  }

  bool valid(int32_t at) const {
    if (at < 0 || at > size_ - 3) return false;
    const int32_t argc = code_[at + 2];
    return argc >= 0 && argc <= size_ - 3 - at;
  }

  int32_t max_local() const { return max_local_; }

 private:
  bool is_leaf(int32_t at) const {
    const int32_t* n = code_ + at;
    return n[0] == tynumber || (n[0] == tyglobal && n[1] >= 0 && n[1] <= kMaxGlobal) ||
           (n[0] == tylocal && n[1] >= 0);
  }

  bool is_do(int32_t at) const { return valid(at) && code_[at] == tyflow && code_[at + 1] == flowdo; }

  // A switch of the value arg[0]: each case value in turn, until one equals
  // it, then the first do after that case; when none does, a last argument
  // that is a do. Case values and the blocks run above the value and the
  // walk's mode word.
  template <class Child>
  bool switch_cases(const int32_t* arg, int32_t argc, std::vector<int32_t>& ops, int32_t level, Child& child,
                    Shape& c) {
    if (!expr(arg[0], ops, c, level + 1)) return false;
    child(2);
    std::vector<std::size_t> ends;
    // The first do after the case at p, found once for a run of cases.
    int32_t block = 0;
    for (int32_t p = 1; p < argc;) {
      if (!expr(arg[p], ops, c, level + 1)) return false;
      child(4);
      if (p + 1 >= argc) {
        ops.push_back(kPop);
        break;
      }
      const std::size_t differ = jump(ops, kCaseNe);
      if (block <= p) {
        block = p + 1;
        while (block < argc && !is_do(arg[block])) ++block;
      }
      if (block < argc) {
        if (!statement(arg[block], ops, c, level + 1)) return false;
        child(4);
      }
      ends.push_back(jump(ops, kJump));
      land(ops, differ);
      int32_t next = p + 1;
      while (next < argc - 1 && is_do(arg[next])) ++next;
      p = next;
      if (full(ops)) return false;
    }
    for (const std::size_t e : ends) land(ops, e);
    ops.push_back(kPop);
    return true;
  }

  // A jump op with its operand to be set by land; the operand's index.
  static std::size_t jump(std::vector<int32_t>& ops, int32_t op) {
    ops.insert(ops.end(), {op, 0});
    return ops.size() - 1;
  }
  static void land(std::vector<int32_t>& ops, std::size_t operand) {
    ops[operand] = static_cast<int32_t>(ops.size() - operand - 1);
  }

  // The source and index of a leaf.
  void leaf(int32_t at, std::vector<int32_t>& ops) {
    const int32_t* n = code_ + at;
    if (n[0] == tynumber) {
      fixups_.push_back(ops.size() + 1);
      ops.insert(ops.end(), {kRecord, static_cast<int32_t>(numbers_.size())});
      numbers_.push_back(n[1]);
      return;
    }
    if (n[0] == tylocal) max_local_ = std::max(max_local_, n[1]);
    ops.insert(ops.end(), {n[0] == tylocal ? kFrame : kGlobals, n[1]});
  }

  // A math node of two arguments the programs can run: the function never
  // fails on the values it can get. && and || decide after the first.
  bool binary(const int32_t* n) const {
    const int32_t id = n[1];
    if (n[2] != 2 || id < 0 || id == 1 || (id >= 16 && id <= 19) || id > 22) return false;
    // A divisor known at load is never 0 when it is not 0 in the code.
    const int32_t b = n[4];
    return !((id == 2 || id == 3) && (!valid(b) || code_[b] != tynumber || code_[b + 1] == 0));
  }

  bool leaf_pair(const int32_t* n) const {
    return n[1] != 20 && n[1] != 21 && valid(n[3]) && is_leaf(n[3]) && valid(n[4]) && is_leaf(n[4]);
  }

  bool math(const int32_t* n, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    const int32_t id = n[1];
    if (!valid(static_cast<int32_t>(n - code_))) return false;
    const int32_t* arg = n + 3;
    Shape a;
    Shape b;
    if (id == 19 || id == 23 || id == 24) {
      if (n[2] != 1 || !expr(arg[0], ops, a, level + 1)) return false;
      ops.insert(ops.end(), {kUnary, id});
      finish(shape, 1, a, a, true);
      return true;
    }
    if (id >= 16 && id <= 18) return n[2] == 2 && assignment(id, arg, ops, shape, level);
    if (!binary(n)) return false;
    finish(shape, 2, a, b, false);
    if (leaf_pair(n)) {
      ops.insert(ops.end(), {kMathLeaves, id});
      leaf(arg[0], ops);
      leaf(arg[1], ops);
      return true;
    }
    if (!expr(arg[0], ops, a, level + 1)) return false;
    std::size_t skip_at = 0;
    if (id == 20 || id == 21) {
      ops.insert(ops.end(), {id == 20 ? kAndSkip : kOrSkip, 0});
      skip_at = ops.size() - 1;
    }
    if (valid(arg[1]) && is_leaf(arg[1])) {
      ops.insert(ops.end(), {kMathLeaf, id});
      leaf(arg[1], ops);
    } else {
      if (!expr(arg[1], ops, b, level + 1)) return false;
      ops.insert(ops.end(), {kMath, id});
    }
    if (skip_at) ops[skip_at] = static_cast<int32_t>(ops.size() - skip_at - 1);
    finish(shape, 2, a, b, false);
    return true;
  }

  // The variable a reference number at at names, when it is known at load.
  bool reference(int32_t at, Source& source, int32_t& where) {
    if (!valid(at) || code_[at] != tynumber) return false;
    const int32_t ref = code_[at + 1];
    source = kGlobals;
    where = ref;
    if (ref < 0) {
      // Only the own frame; another frame's place is the running instance's.
      const int32_t v = ~ref;
      if (v >> 8 != 0 || !frames_ok_) return false;
      source = kFrame;
      where = v & 255;
      max_local_ = std::max(max_local_, where);
    } else if (ref > kMaxGlobal) {
      return false;
    }
    return true;
  }

  bool assignment(int32_t id, const int32_t* arg, std::vector<int32_t>& ops, Shape& shape, int32_t level) {
    Source source;
    int32_t where;
    if (!reference(arg[0], source, where)) return false;
    const int32_t ref = code_[arg[0] + 1];
    Shape a;
    Shape b;
    const int32_t value = arg[1];
    if (valid(value) && is_leaf(value)) {
      ops.insert(ops.end(), {kAssignLeaf, id, ref, source, where});
      leaf(value, ops);
    } else if (valid(value) && code_[value] == tymath && binary(code_ + value) && leaf_pair(code_ + value)) {
      ops.insert(ops.end(), {kAssignLeaves, id, ref, source, where, code_[value + 1]});
      leaf(code_[value + 3], ops);
      leaf(code_[value + 4], ops);
      Shape pair;
      finish(pair, 2, a, a, false);
      b = pair;
    } else {
      if (!expr(value, ops, b, level + 1)) return false;
      ops.insert(ops.end(), {kAssign, id, ref, source, where});
    }
    finish(shape, 2, a, b, false);
    return true;
  }

  // Where an attempt began, to take it back when it fails; its words stay
  // spent.
  struct Mark {
    std::size_t ops;
    std::size_t numbers;
    std::size_t fixups;
    int32_t max_local;
  };
  Mark mark(const std::vector<int32_t>& ops) const { return {ops.size(), numbers_.size(), fixups_.size(), max_local_}; }
  void rollback(std::vector<int32_t>& ops, const Mark& m) {
    budget_ -= static_cast<std::int64_t>(ops.size() - m.ops);
    ops.resize(m.ops);
    numbers_.resize(m.numbers);
    fixups_.resize(m.fixups);
    max_local_ = m.max_local;
  }
  bool full(const std::vector<int32_t>& ops) const {
    return ops.size() > limit_ || static_cast<std::int64_t>(ops.size()) > budget_;
  }

  // A record's slots and numbers count only when it is kept; its words are
  // spent either way.
  void begin(std::size_t limit) {
    fixups_.clear();
    limit_ = static_cast<std::int64_t>(limit) < budget_ ? limit : static_cast<std::size_t>(budget_ > 0 ? budget_ : 0);
    kept_max_local_ = max_local_;
    kept_numbers_ = numbers_.size();
  }
  void spend(const std::vector<int32_t>& ops) {
    budget_ -= static_cast<std::int64_t>(ops.size() + numbers_.size() - kept_numbers_);
  }
  int32_t fail(const std::vector<int32_t>& ops) {
    spend(ops);
    max_local_ = kept_max_local_;
    numbers_.resize(kept_numbers_);
    return 0;
  }

  // Whether the ops from from on are the one op single, of its words.
  static bool only(const std::vector<int32_t>& ops, std::size_t from, int32_t single, std::size_t words) {
    return ops.size() - from == words && ops[from] == single;
  }

  int32_t record(const Shape& shape, const std::vector<int32_t>& ops, std::vector<int32_t>& out) {
    spend(ops);
    const auto r = static_cast<int32_t>(out.size());
    out.push_back(shape.need);
    out.push_back(shape.height);
    for (const std::size_t f : fixups_) all_fixups_.push_back(out.size() + f);
    out.insert(out.end(), ops.begin(), ops.end());
    return r;
  }

  // The walk descends into this node (room for argc + 7), pushes the
  // parent's two words and then the value of each argument before the next.
  static void finish(Shape& shape, int32_t argc, const Shape& a, const Shape& b, bool unary) {
    shape.need = std::max({argc + 7, 2 + a.need, unary ? 0 : 3 + b.need});
    shape.height = 1 + std::max(a.height, unary ? 0 : b.height);
  }

  const int32_t* code_;
  int32_t size_;
  bool frames_ok_;
  int32_t max_local_ = -1;
  int32_t kept_max_local_ = -1;
  std::size_t limit_ = kMaxProgramWords;
  // Words still to spend on programs.
  std::int64_t budget_;
  std::size_t kept_numbers_ = 0;
  std::vector<int32_t> numbers_;
  // Words holding an index into numbers_: of the program being built, and
  // of all records.
  std::vector<std::size_t> fixups_;
  std::vector<std::size_t> all_fixups_;
};

}  // namespace

void build(ScriptData& script) {
  std::vector<int32_t>& fast = script.fast;
  fast.clear();
  const int32_t size = script.size;
  if (!script.code || size < 3) return;
  Builder b(script);
  std::vector<int32_t> out;
  std::vector<int32_t> map(static_cast<std::size_t>(size), 0);
  std::vector<bool> seen(static_cast<std::size_t>(size), false);
  std::vector<int32_t> todo{0};
  std::vector<int32_t> blocks;
  const int32_t* code = script.code.get();
  // Every node the root reaches, once; out starts after the map's words.
  out.resize(static_cast<std::size_t>(size) + 1);
  while (!todo.empty()) {
    const int32_t at = todo.back();
    todo.pop_back();
    if (!b.valid(at) || seen[at]) continue;
    seen[at] = true;
    const int32_t* n = code + at;
    if (n[0] == tynumber || n[0] == tyglobal || n[0] == tylocal ||
        n[0] == tynonlocal || n[0] <= tynoop)
      continue;
    for (int32_t i = 0; i < n[2]; ++i) todo.push_back(n[3 + i]);
    if (n[0] == tymath) map[at] = b.program(at, out);
    else if (n[0] == tyflow && n[1] == flowwhile) map[at] = b.while_loop(at, out);
    else if (n[0] == tyflow) blocks.push_back(at);
  }
  // Blocks outside loops run once a start: they get what the loops and
  // expressions leave of the budget.
  for (const int32_t at : blocks) map[at] = b.program(at, out);
  b.place_numbers(out);
  out[0] = b.max_local();
  std::copy(map.begin(), map.end(), out.begin() + 1);
  fast.swap(out);
}

}  // namespace fastcode
