/*
 * Holds, for each host directory, the alias each host name was given and the set of aliases taken,
 * and bends listings to them. Paths pass through PinKey before they reach directories_, so
 * different spellings meet at one record. Settle first applies the pins already there and then,
 * while recording, pins the aliases the listing ended up showing, so the next listing repeats
 * them. Text and AddLine carry pins as lines of escaped fields, and AddLine checks a line before
 * handing it to Pin.
 */
#include "platform/drives/alias_pins.h"

#include <algorithm>
#include <filesystem>

namespace platform {

namespace {

// Later forms of one name go on without end; past this many, an entry that
// found no free one is left out of sight rather than searched for longer.
constexpr unsigned kMostForms = 4096;

// The parameter must be unsigned: as negative chars, bytes from 0x80 up would compare below the
// blank and be escaped too.
bool Escaped(unsigned char c) { return c <= ' ' || c == '%' || c == 0x7F; }

}  // namespace

std::string PinKey(std::string_view hostPath) {
  std::filesystem::path path{std::string(hostPath)};
  if (!path.is_absolute()) {
    std::error_code error;
    path = std::filesystem::absolute(path, error);
  }
  // Parts are folded by text alone: "/srv/c/../d/" becomes "/srv/d/" here and "/srv/d" after the
  // loop, which spares the root "/". Symlinks are not resolved, so two linked paths to one
  // directory have two keys.
  std::string key = path.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

std::string EscapeField(std::string_view field) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(field.size());
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (Escaped(byte)) {
      out += '%';
      // A blank, 0x20, splits into 2 and 0 and gives "%20"; "%" itself gives "%25", so
      // UnescapeField can take each "%" as the start of an escape.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeField(std::string_view field) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      if (Escaped(static_cast<unsigned char>(field[i]))) return std::nullopt;
      out += field[i];
      continue;
    }
    // Both digits must be present: "%4" has size 2, so 0 + 2 >= 2 refuses it, while "%41" goes on.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = digit(field[i + 1]);
    const int low = digit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Two blanks in a row yield an empty field and an empty line yields one, so AddLine's count of
// four catches stray blanks. The views point into line, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t blank = line.find(' ', start);
    fields.push_back(line.substr(start, blank == std::string_view::npos ? line.npos : blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return fields;
}

std::size_t AliasPins::Count() const {
  std::size_t count = 0;
  for (const auto& [key, directory] : directories_) count += directory.aliasOf.size();
  return count;
}

const AliasPins::Directory* AliasPins::Find(std::string_view hostDirectory) const {
  if (directories_.empty()) return nullptr;
  const auto it = directories_.find(PinKey(hostDirectory));
  return it == directories_.end() ? nullptr : &it->second;
}

bool AliasPins::Covers(std::string_view hostDirectory) const { return Find(hostDirectory) != nullptr; }

bool AliasPins::Pin(std::string_view hostDirectory, std::string_view alias, std::string_view hostName) {
  // Tested before directories_ is indexed, since indexing creates the record and would make Covers
  // true for a directory without pins.
  if (alias.empty() || hostName.empty()) return false;
  Directory& directory = directories_[PinKey(hostDirectory)];
  const std::string name(hostName);
  // A host name keeps its first alias: pinning the same pair again succeeds, another alias for it
  // is refused.
  if (const auto it = directory.aliasOf.find(name); it != directory.aliasOf.end()) return it->second == alias;
  // Inserting the alias is also the test that it is free; done before aliasOf is touched, a
  // refusal leaves both tables as they were.
  if (!directory.names.insert(std::string(alias)).second) return false;
  directory.aliasOf.emplace(name, std::string(alias));
  return true;
}

bool AliasPins::Settle(std::string_view hostDirectory, std::vector<DirEntry>& entries) {
  if (directories_.empty() && !recording_) return false;
  const std::string key = PinKey(hostDirectory);
  bool changed = false;
  if (const auto found = directories_.find(key); found != directories_.end()) {
    const Directory& pins = found->second;
    // Starts with all pinned aliases, including those whose files are gone, so no other entry can
    // inherit one.
    std::unordered_set<std::string> taken(pins.names);
    std::vector<std::size_t> moving;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      DirEntry& entry = entries[i];
      if (const auto pin = pins.aliasOf.find(entry.hostName); pin != pins.aliasOf.end() && entry.aliased) {
        if (entry.name != pin->second) {
          entry.name = pin->second;
          entry.twinned = true;
          changed = true;
        }
      } else if (pins.names.count(entry.name) != 0) {
        moving.push_back(i);
      } else {
        taken.insert(entry.name);
      }
    }
    std::vector<bool> hidden(entries.size(), false);
    // A second pass, because taken must first hold the names of all entries that stay put;
    // otherwise a new form could collide with one further down the listing.
    for (const std::size_t i : moving) {
      DirEntry& entry = entries[i];
      changed = true;
      hidden[i] = true;
      // Only an alias can take another form. A real DOS name stays hidden, as does an alias when
      // no form is free.
      if (!entry.aliased) continue;
      for (unsigned form = 1; form <= kMostForms; ++form) {
        std::string name = AliasOf(entry.hostName, form);
        if (name.empty()) break;
        if (taken.insert(name).second) {
          entry.name = std::move(name);
          entry.twinned = true;
          hidden[i] = false;
          break;
        }
      }
    }
    if (changed) {
      std::vector<DirEntry> kept;
      kept.reserve(entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (!hidden[i]) kept.push_back(std::move(entries[i]));
      // New names can break the order, and DirectorySnapshot::Position searches by halves, so it
      // must be restored.
      std::sort(kept.begin(), kept.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
      entries = std::move(kept);
    }
  }
  if (recording_) {
    Directory* pins = nullptr;
    for (const DirEntry& entry : entries) {
      if (!entry.aliased) continue;
      // The record is made only once there is an alias to pin, so a directory of plain DOS names
      // gets none.
      if (!pins) pins = &directories_[key];
      if (pins->aliasOf.count(entry.hostName) != 0 || pins->names.count(entry.name) != 0) continue;
      pins->aliasOf.emplace(entry.hostName, entry.name);
      pins->names.insert(entry.name);
    }
  }
  return changed;
}

bool IsAliasFormOf(std::string_view alias, std::string_view hostName) {
  // Form 0 is tried only when DosNameOf gives nothing; a name DOS takes as it is starts at form 1.
  // The bound matches the last form Settle tries.
  for (unsigned form = DosNameOf(hostName).empty() ? 0 : 1; form <= kMostForms; ++form) {
    const std::string name = AliasOf(hostName, form);
    if (name.empty()) return false;
    if (name == alias) return true;
  }
  return false;
}

std::string AliasPins::Text() const {
  std::vector<std::string> lines;
  for (const auto& [key, directory] : directories_)
    for (const auto& [hostName, alias] : directory.aliasOf)
      lines.push_back("pin " + EscapeField(key) + " " + EscapeField(alias) + " " + EscapeField(hostName) + "\n");
  // In one order, whatever the tables' order, so equal pins give equal text.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

bool AliasPins::AddLine(std::string_view line) {
  const auto fields = SplitFields(line);
  if (fields.size() != 4 || fields[0] != "pin") return false;
  const auto directory = UnescapeField(fields[1]);
  const auto alias = UnescapeField(fields[2]);
  const auto hostName = UnescapeField(fields[3]);
  // A relative directory is refused because PinKey would complete it from this process's current
  // directory, which may differ from the writer's.
  if (!directory || !alias || !hostName || directory->empty() || directory->front() != '/') return false;
  // A host name is one part of a path, and its alias one of the forms a
  // listing gives it: for a name DOS takes as it is (a case twin that lost
  // it), one after that name itself.
  if (*hostName == "." || *hostName == ".." || hostName->find('/') != std::string::npos ||
      hostName->find('\0') != std::string::npos)
    return false;
  if (!IsAliasFormOf(*alias, *hostName)) return false;
  return Pin(*directory, *alias, *hostName);
}

}  // namespace platform
