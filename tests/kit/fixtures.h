// Helpers for little binary fixtures and for running the independent tools
// that check our output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

using Bytes = std::vector<std::uint8_t>;

bool write_file(const std::string& path, const Bytes& bytes);
bool write_file(const std::string& path, const std::string& text);
// The whole file; empty when it can't be read.
Bytes read_file(const std::string& path);
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);

// Little-endian pieces, appended to a byte vector.
void put_u8(Bytes& b, std::uint8_t v);
void put_le16(Bytes& b, std::uint16_t v);
void put_le32(Bytes& b, std::uint32_t v);
void put_text(Bytes& b, const std::string& s);
Bytes bytes_of(const std::string& s);
// "de ad be ef" for diagnostics.
std::string hex(const Bytes& b);
// Deterministic pseudo-random bytes.
Bytes random_bytes(std::size_t n, std::uint32_t seed);

// Runs a program with arguments (no shell), returning its exit status and
// its standard output. status is -1 when it could not be started.
struct ToolResult {
  int status = -1;
  std::string out;
};
ToolResult run_tool(const std::vector<std::string>& argv, const std::string& input = "");
// True when a program of this name is on PATH.
bool have_tool(const std::string& name);

// The descriptors this process has open: a routine that holds a file only
// while it runs leaves the count as it found it, on every way out.
int open_descriptor_count();

// Folders of the source tests and of the build's helper programs.
std::string test_source_dir();
std::string helper_program(const std::string& name);

}  // namespace testkit
