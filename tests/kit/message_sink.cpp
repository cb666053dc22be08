#include "kit/message_sink.h"

#include <ostream>

namespace testkit {

MessageSinkScope::MessageSinkScope() { set_message_sink(&MessageSinkScope::record, this); }

MessageSinkScope::~MessageSinkScope() { set_message_sink(nullptr, nullptr); }

void MessageSinkScope::record(void* self, ErrorLevel level, const std::string& text) {
  static_cast<MessageSinkScope*>(self)->messages_.push_back({level, text});
}

bool MessageSinkScope::has(ErrorLevel level, const std::string& text) const {
  for (const Message& m : messages_)
    if (m.level == level && m.text == text) return true;
  return false;
}

std::vector<std::string> MessageSinkScope::texts() const {
  std::vector<std::string> out;
  for (const Message& m : messages_) out.push_back(m.text);
  return out;
}

}  // namespace testkit

void PrintTo(const testkit::Message& m, std::ostream* os) {
  *os << "{level " << static_cast<int>(m.level) << ", \"" << m.text << "\"}";
}
