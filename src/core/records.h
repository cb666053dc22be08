// Record files: files of fixed-size records without a header. A record is
// `size` signed 16-bit little-endian integers, so record N starts at byte
// N * size * 2. In memory a record is an array of int: loading sign-extends
// each value, storing keeps its low 16 bits. Record -1 means the record at
// the file's current position.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Reads a record of an open file into array (at most array.size() values;
// elements past size keep their contents). A record cut short by the end
// of the file is zero-filled; it counts as loaded only with partial_ok.
// expect_exists asks for a debug line when the record is missing or short.
bool loadrecord(std::span<int> array, int fnum, int size, int record, bool expect_exists, bool partial_ok);
// The same by file name; the file is left lazily closed for the next record.
// Up to eight whole files of at most 4 MiB are kept in memory between calls and used again while
// the file's device, inode, length and change time stay the same (a file
// changed within the last 100 ms is read afresh each time, as the system's
// change times are too coarse to show a change that soon).
bool loadrecord_from_file(std::span<int> array, const std::string& name, int size, int record,
                          bool expect_exists, bool partial_ok);
// Drops the kept files (the core's reset).
void forget_kept_lumps();

// A run of reads of one file by name, for a loader that reads many of its
// records in a row. While the run is open, loadrecord_from_file answers
// records of that file from one copy taken when the run began: one open and
// one check of the file for the whole run instead of one a record. The copy
// serves only while this process changes no file (file_change_count), so a
// store during the run is seen by the next load; another program's change
// during the run is seen by the next run or the next load outside it, as
// by a loader that read the whole file at once. A file that can't be kept
// (missing, changed in the last 100 ms, too long) is read record by record
// as without a run. Runs nest; the innermost run of a name serves.
class RecordRun {
 public:
  explicit RecordRun(const std::string& name);
  ~RecordRun();
  RecordRun(const RecordRun&) = delete;
  RecordRun& operator=(const RecordRun&) = delete;

 private:
  friend bool loadrecord_from_file(std::span<int>, const std::string&, int, int, bool, bool);
  std::string name_;
  std::shared_ptr<const std::vector<std::uint8_t>> copy_;
  std::uint64_t changes_ = 0;
  RecordRun* outer_ = nullptr;
};

// Writes array as a record, padding a short array with zeros. False (and a
// report) when nothing or not all of it could be written.
bool storerecord(std::span<const int> array, int fnum, int size, int record);
// The same by file name: other records of an existing file are kept, a
// missing file is created.
bool storerecord_to_file(std::span<const int> array, const std::string& name, int size, int record);

// result gets one element per record of the longer file: 0 equal, 1
// different, 2 only in file1, -2 only in file2. With a mask (size values),
// only positions whose mask value is not 0 are compared; positions past
// the end of a shorter mask are compared. False when a file can't be opened
// (result is then the single element 0).
bool compare_record_files(std::vector<int>& result, const std::string& file1, const std::string& file2, int size,
                          std::span<const int> mask = {});
