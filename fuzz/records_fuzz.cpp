// Record files on arbitrary bytes. The first byte gives the record size (1
// to 32 values), the second the record to store (0 to 7) and the mask of
// the comparison; the rest is the file. Every record loaded, by number or
// one after another from the file's position, must hold the file's values
// sign-extended (0 past the end) and count as loaded exactly when whole or
// allowed partial; a stored record must change those bytes of the file and
// no others; the comparison must tell each record of two files as the
// bytes do.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/records.h"
#include "fuzz_files.h"

namespace {

using fuzzfiles::check;
using Bytes = std::vector<std::uint8_t>;

constexpr int kSentinel = 0x7777777;

// The values of record r of size values; those past the end read 0.
std::vector<int> values_at(const Bytes& file, int size, std::int64_t r) {
  std::vector<int> v(size, 0);
  for (int i = 0; i < size; i++) {
    std::int64_t at = (r * size + i) * 2;
    std::uint8_t lo = at < std::int64_t(file.size()) ? file[at] : 0;
    std::uint8_t hi = at + 1 < std::int64_t(file.size()) ? file[at + 1] : 0;
    v[i] = std::int16_t(lo | hi << 8);
  }
  return v;
}

void check_loaded(const std::vector<int>& got, const Bytes& file, int size, std::int64_t r) {
  std::vector<int> want = values_at(file, size, r);
  check(std::equal(want.begin(), want.end(), got.begin()));
  for (std::size_t i = size; i < got.size(); i++) check(got[i] == kSentinel);
}

void check_comparison(const Bytes& a, const Bytes& b, const std::string& pa, const std::string& pb, int size,
                      const std::vector<int>& mask) {
  std::vector<int> result;
  check(compare_record_files(result, pa, pb, size, mask));
  const std::size_t bytes = std::size_t(size) * 2;
  const std::size_t ca = a.size() / bytes, cb = b.size() / bytes;
  check(result.size() == std::max(ca, cb));
  for (std::size_t r = 0; r < result.size(); r++) {
    int want = 0;
    if (r >= ca) {
      want = -2;
    } else if (r >= cb) {
      want = 2;
    } else {
      std::vector<int> va = values_at(a, size, std::int64_t(r)), vb = values_at(b, size, std::int64_t(r));
      for (int j = 0; j < size; j++)
        if (mask[j] && va[j] != vb[j]) want = 1;
    }
    check(result[r] == want);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int values = 1 + data[0] % 32;
  const int stored = data[1] % 8;
  const Bytes file(data + 2, data + size);
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  const std::string path = dir.file("records.bin");
  const std::string copy = dir.file("copy.bin");
  dir.write(path, file.data(), file.size());
  dir.write(copy, file.data(), file.size());

  const std::int64_t record_bytes = std::int64_t(values) * 2;
  const std::int64_t whole = std::int64_t(file.size()) / record_bytes;
  const bool ragged = std::int64_t(file.size()) % record_bytes != 0;
  std::vector<std::int64_t> numbers;
  for (std::int64_t r = 0; r <= std::min<std::int64_t>(whole + 1, 40); r++) numbers.push_back(r);
  for (std::int64_t r : {whole - 1, whole, whole + 1})
    if (r > 40) numbers.push_back(r);

  std::vector<int> got(values + 3);
  for (std::int64_t r : numbers) {
    for (bool partial_ok : {false, true}) {
      std::fill(got.begin(), got.end(), kSentinel);
      bool loaded = loadrecord_from_file(got, path, values, int(r), true, partial_ok);
      bool some = r < whole || (r == whole && ragged);
      check(loaded == (r < whole || (partial_ok && some)));
      check_loaded(got, file, values, r);
    }
  }

  // Record -1 reads on from where the file stands.
  int fnum = 0;
  check(OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) == 0);
  for (std::int64_t r = 0; r <= std::min<std::int64_t>(whole, 40); r++) {
    std::fill(got.begin(), got.end(), kSentinel);
    bool loaded = loadrecord(got, fnum, values, -1, false, true);
    check(loaded == (r < whole || (r == whole && ragged)));
    check_loaded(got, file, values, r);
  }
  file_close(fnum);

  // Values outside 16 bits keep their low 16.
  std::vector<int> record(values);
  for (int i = 0; i < values; i++) {
    int seed = std::size_t(i) + 2 < size ? data[i + 2] : i;
    record[i] = (seed - 128) * 1000 + i;
  }
  check(storerecord_to_file(record, copy, values, stored));
  close_lazyclosed_files();
  Bytes want = file;
  const std::size_t start = std::size_t(stored) * std::size_t(record_bytes);
  if (want.size() < start + std::size_t(record_bytes)) want.resize(start + std::size_t(record_bytes), 0);
  for (int i = 0; i < values; i++) {
    auto v = std::uint16_t(record[i]);
    want[start + 2 * i] = std::uint8_t(v & 0xFF);
    want[start + 2 * i + 1] = std::uint8_t(v >> 8);
  }
  const std::string bytes = fuzzfiles::contents(copy);
  const Bytes changed(bytes.begin(), bytes.end());
  check(changed == want);

  std::vector<int> mask(values);
  for (int j = 0; j < values; j++) mask[j] = (data[1] >> (3 + j % 5)) & 1;
  check_comparison(file, changed, path, copy, values, mask);
  check_comparison(changed, file, copy, path, values, std::vector<int>(values, 1));
  close_lazyclosed_files();
  return 0;
}
