#pragma once

// Putting a whole output file in place in one step, so that a run that
// fails or is killed leaves what stood at its name as it was; the rule
// that no output is written over an input; and the record of what is in
// place, which a failure after it must not hide.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

// The outputs of a run that are to be renamed into place, each with
// whether it is. Kept by the program's entry, so that a failure once one
// is in place is told as such, whatever step it comes from: the entry
// reads it after the steps have gone.
class tOutputsInPlace {
 public:
  // Takes note of `path`, not yet in place; the number is MarkInPlace's.
  std::size_t Expect(std::string path);
  void MarkInPlace(std::size_t number) noexcept { outputs_[number].in_place = true; }

  bool AnyInPlace() const noexcept;
  // The outputs in place, in the order they were noted.
  std::vector<std::string> InPlace() const;

 private:
  struct tOutput {
    std::string path;
    bool in_place = false;
  };
  std::vector<tOutput> outputs_;
};

// What stands at a name: the identity of the entry, a link at the last
// segment not followed, and where a link there leads. An input is at the
// name when the file actually read is either (by identity, not by name:
// "DUMP.RAW" and ".\dump.raw" are dump.raw on Windows), so that no program
// writes over what it reads, nor puts its output in place of a link to it.
struct tIdentitiesAt {
  std::optional<tFileIdentity> entry;
  std::optional<tFileIdentity> target;

  static tIdentitiesAt LookUp(tFileSystem& files, const std::string& path);
  bool StandsFor(const tFileIdentity& input) const { return entry == input || target == input; }
};

// Refuses, naming `path`, what a new file may not take the place of: a
// device (tErrorKind::NotRegularFile), which a rename would swap for a
// file and a write would go to, and a folder (tErrorKind::AccessDenied).
// A file, a link, a FIFO or a socket may be replaced, and nothing standing
// there is fine.
void CheckOutputPlace(tFileSystem& files, const std::string& path);

// An output written whole beside its name and renamed into place: what
// stood at the name is looked up once, when the output is made, and every
// check and the rename are its. Once renamed, it is marked in place in the
// run's record by itself.
class tOutputFile {
 public:
  // `replace`: whether a file that stands at `path` at the rename is
  // replaced; otherwise the rename fails and keeps it.
  tOutputFile(tFileSystem& files, std::string path, bool replace, tOutputsInPlace& record);

  const std::string& path() const { return path_; }
  bool replaces() const { return replace_; }
  // Whether anything stood at the name when it was looked up, a dangling
  // link included.
  bool Exists() const { return found_.entry.has_value(); }
  bool StandsFor(const tFileIdentity& input) const { return found_.StandsFor(input); }

  // Refuses, naming the output and saying `reason`, an input the output
  // stands for.
  void RefuseInput(const tFileIdentity& input, const std::string& reason) const;

  // CheckOutputPlace for the output's name.
  void CheckPlace() const;

  // Checks the place, writes the output to a new temporary file beside it,
  // flushes it to the disk, checks the place again (something may have
  // come there meanwhile) and renames the file into place. `write` is
  // given the open file and writes it with ReplaceContents or, a piece at
  // a time, AppendContents; where it returns false the output is not to be
  // put in place: the temporary file is removed at once, before anything
  // the caller tells next, and the name is left as it was. On any failure,
  // `write`'s own included, the temporary file is removed before the
  // failure goes on, which names the output where it names no other file.
  // Returns whether the output is in place.
  bool PutInPlace(const std::function<bool(tFileHandle file)>& write);
  void PutInPlace(std::span<const std::uint8_t> bytes);
  void PutInPlace(std::string_view text);

 private:
  tFileSystem& files_;
  const std::string path_;
  const bool replace_;
  const tIdentitiesAt found_;
  tOutputsInPlace& record_;
  const std::size_t number_;  // in the record
};

// Tells apart the files the outputs of one run name, so that no output is
// written over another: two names are one file where they lead to one
// entry of one folder (the folder compared by identity, the last segment in
// the letters the platform matches names in: "OLD\x" is "old/x" on
// Windows, "./x" is "x"), or where what stands at them is one file.
class tDistinctOutputs {
 public:
  explicit tDistinctOutputs(tFileSystem& files) : files_(files) {}

  // The number, in the order added, of the earlier name that is the same
  // file as `path`, what stands there being `found`; then `path` is added.
  std::optional<std::size_t> Add(const std::string& path, const tIdentitiesAt& found);
  // As Add, without adding `path`: for names that cannot meet one another,
  // so that many cost no memory.
  std::optional<std::size_t> Find(const std::string& path, const tIdentitiesAt& found);

 private:
  // What tells the folder of `part`, a path's folder part as given, from
  // another: its identity, or where it cannot be looked up, the part
  // itself. Looked up once for the names of each folder.
  const std::string& FolderKey(std::string_view part);
  // Where `path` leads: the key of its folder and its last segment as the
  // platform matches it.
  std::pair<std::string, std::string> PlaceOf(const std::string& path);

  tFileSystem& files_;
  std::map<std::string, std::string, std::less<>> folder_keys_;  // by folder part
  std::map<std::pair<std::string, std::string>, std::size_t> by_place_;  // folder key, segment
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> by_entry_;  // volume, file
  std::size_t added_ = 0;
};
