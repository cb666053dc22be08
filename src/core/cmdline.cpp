// The command line: options offered to one callback, everything else kept.
#include "core/config.h"

#include "core/filesys.h"

bool strip_option_prefix(std::string& arg) {
  if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) return false;
  // A slash option is one word ("/debugkeys"); with a second "/" it is an
  // absolute path, as every one on this system starts with "/".
  if (arg[0] == '/' && arg.find('/', 1) != std::string::npos) return false;
  arg.erase(0, (arg.size() >= 2 && arg[1] == '-') ? 2 : 1);
  return true;
}

void process_raw_arguments(std::vector<std::string>& args, const OptionCallback& callback,
                           const std::vector<std::string>& raw) {
  args.clear();
  std::size_t i = 0;
  while (i < raw.size()) {
    std::string opt = raw[i];
    if (!strip_option_prefix(opt)) {
      args.push_back(raw[i]);
      i += 1;
      continue;
    }
    std::string value;
    if (i + 1 < raw.size()) {
      std::string next = raw[i + 1];
      if (!strip_option_prefix(next)) value = raw[i + 1];
    }
    int n = callback ? callback(opt, value) : 0;
    // A negative answer would walk backwards for ever; it is treated as
    // "not an option I know".
    if (n <= 0) {
      args.push_back(raw[i]);
      i += 1;
    } else {
      i += static_cast<std::size_t>(n);
    }
  }
}

void process_command_line(std::vector<std::string>& args, const OptionCallback& callback,
                          const std::string& argument_file) {
  std::vector<std::string> raw;
  read_args_with_file(raw, argument_file);
  process_raw_arguments(args, callback, raw);
}
