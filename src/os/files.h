// File-system and system services: what kind of thing a path names, copying
// and renaming that replace their target, the write permission, whole-file
// locks between processes with a time-out, drives, the documents folder,
// opening a document, thread-local slots and the system's description.
// Failures are logged and answered with a neutral value.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// get_file_type results.
constexpr int FILE_TYPE_NONEXISTENT = 0;  // also when a folder on the way is missing
constexpr int FILE_TYPE_FILE = 1;
constexpr int FILE_TYPE_DIRECTORY = 2;   // also the empty path: the current folder
constexpr int FILE_TYPE_SPECIAL = 3;     // devices, pipes, sockets
constexpr int FILE_TYPE_UNREADABLE = 4;  // the query failed for another reason

int get_file_type(const std::string& path);
// Gives (writable) or takes away every write permission bit.
bool set_file_writable(const std::string& path, bool writable);
// The copy is written beside the destination and renamed over it, so a
// failed copy leaves an existing destination as it was.
bool copy_file_replacing(const std::string& source, const std::string& destination);
// rename, else copy and delete; one attempt, for a caller that must not
// wait (the main thread moving screenshots while a key is held).
bool move_file_once(const std::string& old_path, const std::string& new_path);
// move_file_once up to four times, with pauses of 50, 200 and 450 ms
// between the attempts.
bool rename_file_replacing(const std::string& old_path, const std::string& new_path);

// Whole-file advisory locks (flock: seen by other processes, kept when
// another descriptor of the file is closed). Shared for reading, exclusive
// for writing; retried until timeout_ms have passed. name is for messages.
bool lock_file_for_read(std::FILE* file, const std::string& name, int timeout_ms);
bool lock_file_for_write(std::FILE* file, const std::string& name, int timeout_ms);
void unlock_file(std::FILE* file);

// The one root, "/".
int list_drives(std::vector<std::string>& roots);
// Linux volumes have no label here: "" for a mounted root, else "<not ready>".
std::string drive_label(const std::string& root);
bool drive_is_ready(const std::string& root);
// The XDG documents folder, else the XDG desktop folder, else
// $HOME/Documents, else $HOME, else "/".
std::string get_documents_folder();
// Hands path to xdg-open; "" on success, else what went wrong.
std::string open_document(const std::string& path);

// Slots of one pointer per thread; a thread that stored nothing reads null.
int tls_alloc_key();
void* tls_get_value(int slot);
void tls_set_value(int slot, void* value);

// From uname: "Linux 6.1.0-18-amd64 #1 SMP ... x86_64"; "" on failure.
std::string get_windows_version();
// get_windows_version() + ", ANSI codepage: " + the locale's character set.
std::string get_system_description();
// The desktop size is only known to the graphics backend here: 0 and 0.
void get_screen_size(int& width, int& height);
void init_os_dynamic_procs();
bool platform_is_console();
// Stops in the debugger when one is attached; nothing otherwise.
void debug_break();
