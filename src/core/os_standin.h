// Private stand-ins for the operating-system file services (file kinds,
// replacing copy and rename, the writable bit) until the platform layer's
// own versions are merged; they then replace these calls one for one.
#pragma once

#include <string>

namespace os_standin {

// 0 nonexistent, 1 regular file, 2 directory, 3 special file, 4 unreadable.
// Follows symbolic links. An empty path is the current directory (2).
int get_file_type(const std::string& path);
bool copy_file_replacing(const std::string& source, const std::string& destination);
// rename(2), which replaces the destination; across file systems a copy
// and a delete.
bool rename_file_replacing(const std::string& source, const std::string& destination);
bool set_file_writable(const std::string& path, bool writable);
// strerror's text for an errno value.
std::string error_text(int errnum);

}  // namespace os_standin
