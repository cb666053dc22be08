#include "kit/message_sink.h"

#include <ostream>

namespace testkit {

MessageSinkScope::MessageSinkScope() { set_message_sink(&MessageSinkScope::record, this); }

MessageSinkScope::~MessageSinkScope() { set_message_sink(nullptr, nullptr); }

namespace {

// RELOAD notes a load or save slower than a tenth of a second. Whether that
// happens depends on the machine's load, not on the code under test, so the
// notices are dropped here rather than made to fail a test now and then.
bool is_slow_reload_notice(ErrorLevel level, const std::string& text) {
  if (level != ErrorLevel::LogOnly || text.rfind("RELOAD.", 0) != 0) return false;
  std::size_t took = text.rfind(") took ");
  return took != std::string::npos && text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0;
}

}  // namespace

void MessageSinkScope::record(void* self, ErrorLevel level, const std::string& text) {
  if (is_slow_reload_notice(level, text)) return;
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
