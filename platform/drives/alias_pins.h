// The aliases of one run, fixed. While Tamlin and its batch run, an alias
// once shown for a host entry stays with that entry: a file saved into its
// folder later cannot take it, and when the entry goes (deleted, renamed) the
// alias names nothing rather than passing to a neighbour. The batch's
// programs are handed the same pins, so that a DOS path names the same file
// in each of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/drives/dos_names.h"

namespace platform {

class AliasPins {
 public:
  // While recording, every alias a listing shows is pinned to its entry.
  void SetRecording(bool recording) { recording_ = recording; }
  bool Recording() const { return recording_; }
  bool Empty() const { return directories_.empty(); }
  std::size_t Count() const;

  // Pins alias to hostName in a host directory; false when either is taken
  // there already by another.
  bool Pin(std::string_view hostDirectory, std::string_view alias, std::string_view hostName);
  // True when pins of that directory bear on its listings.
  bool Covers(std::string_view hostDirectory) const;
  // Settles a sorted listing by the pins of its directory, and pins its new
  // aliases while recording: a pinned entry shows under its pinned name, and
  // every other entry that wanted one of the directory's pinned names takes
  // another form of its alias (a real DOS name that is pinned to another file
  // stays out of sight for the run). The listing stays sorted; true when it
  // changed.
  bool Settle(std::string_view hostDirectory, std::vector<DirEntry>& entries);

  // The pins as text lines, "pin DIRECTORY ALIAS HOSTNAME" with fields
  // escaped (EscapeField), and each such line taken back; false for a line
  // that is not one, or not a pin a listing could have made (IsAliasFormOf).
  std::string Text() const;
  bool AddLine(std::string_view line);

 private:
  struct Directory {
    std::unordered_map<std::string, std::string> aliasOf;  // host name -> alias
    std::unordered_set<std::string> names;                 // the pinned aliases
  };
  const Directory* Find(std::string_view hostDirectory) const;

  std::unordered_map<std::string, Directory> directories_;  // by absolute host path
  bool recording_ = false;
};

// Whether alias is one of the forms a listing can give hostName: one of its
// AliasOf forms, and for a name DOS takes as it is, one after that name.
bool IsAliasFormOf(std::string_view alias, std::string_view hostName);

// A host path as the pins key it: absolute, without "." or ".." parts and
// without a trailing slash, so that programs started elsewhere find the same
// key.
std::string PinKey(std::string_view hostPath);

// A field of our text records: every byte below 33, "%" and DEL as "%XX", so
// that a host name with blanks or line ends stays one field; and back
// (nothing for a malformed escape).
std::string EscapeField(std::string_view field);
std::optional<std::string> UnescapeField(std::string_view field);
// A record line's fields, split on single blanks.
std::vector<std::string_view> SplitFields(std::string_view line);

}  // namespace platform
