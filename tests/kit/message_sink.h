// Records every message dispatched while it lives, with its level and the
// text as the caller passed it. While installed nothing is logged or shown
// and fatal levels do not end the program, so a test goes on after them.
#pragma once

#include <string>
#include <vector>

#include "core/messages.h"

namespace testkit {

struct Message {
  ErrorLevel level;
  std::string text;
  bool operator==(const Message&) const = default;
};

class MessageSinkScope {
 public:
  MessageSinkScope();
  ~MessageSinkScope();
  MessageSinkScope(const MessageSinkScope&) = delete;
  MessageSinkScope& operator=(const MessageSinkScope&) = delete;

  const std::vector<Message>& messages() const { return messages_; }
  bool empty() const { return messages_.empty(); }
  void clear() { messages_.clear(); }
  // True when some message has exactly this level and text.
  bool has(ErrorLevel level, const std::string& text) const;
  // The texts alone, in order.
  std::vector<std::string> texts() const;

 private:
  static void record(void* self, ErrorLevel level, const std::string& text);
  std::vector<Message> messages_;
};

}  // namespace testkit

// Lets gtest print a Message readably.
void PrintTo(const testkit::Message& m, std::ostream* os);
