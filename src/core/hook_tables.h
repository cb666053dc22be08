// Hook tables: records of procedure pointers through which a lower floor
// calls a higher one. Every table keeps its defaults in one constant; a
// setter takes a table whose empty slots mean "the default", so that a
// caller fills only the slots it cares about.
#pragma once

#include <type_traits>

namespace hooks {

// Puts the default's routine into every empty slot named: one call per
// table, listing its slots once, e.g.
//   hooks::fill_defaults(h, kDefaultHooks, &MessageHooks::showerror,
//                        &MessageHooks::notification);
template <class Table, class... Slot>
void fill_defaults(Table& table, const Table& defaults, Slot Table::*... slots) {
  ((table.*slots == nullptr ? void(table.*slots = defaults.*slots) : void()), ...);
}

// Puts the routine into the slot only while the slot holds the default's: a
// slot that a test or a later part has filled stays theirs.
template <class Table, class F>
void fill_if_default(Table& table, const Table& defaults, F Table::*slot, std::type_identity_t<F> routine) {
  if (table.*slot == defaults.*slot) table.*slot = routine;
}

}  // namespace hooks
