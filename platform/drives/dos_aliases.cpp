// Short aliases of long host names, and the settling of a listing: which
// entry shows under which name when several want the same one.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/host/cp437.h"
#include "platform/drives/dos_names.h"

namespace platform {

namespace {

// What an alias is made of, taken from the host name once: its readable
// forms, the characters of the base and the extension that the hashed forms
// hold, and the name's hash.
struct AliasParts {
  char readable[2][12];
  std::uint8_t readableLength[2] = {};
  std::uint8_t readableCount = 0;
  char base[5];
  char extension[3];
  std::uint8_t baseLength = 0;
  std::uint8_t extensionLength = 0;
  std::uint64_t hash = 0;
};

constexpr std::size_t kLongestHash = 7;
// A number of more digits than a DOS name holds cannot be kept.
constexpr std::size_t kLongestNumber = 8;
// No host name is longer (NAME_MAX).
constexpr std::size_t kLongestHostName = 255;

// What an alias makes of each ASCII byte: 0 for blanks and dots, which are
// dropped, "_" for what DOS forbids, the upper-case letter, or the byte.
constexpr std::array<char, 128> kAliasCharacter = [] {
  std::array<char, 128> table{};
  for (int c = 0; c < 128; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    table[c] = c == ' ' || c == '.' ? '\0' : ForbiddenInName(byte) ? '_' : DosUpper(static_cast<char>(c));
  }
  return table;
}();

// Up to limit characters of part as an alias takes them; their count.
std::size_t AliasCharacters(std::string_view part, char* out, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < part.size() && n < limit; ++i) {
    const auto c = static_cast<unsigned char>(part[i]);
    if (c >= 0x80) {
      // One character, however many bytes it takes.
      const std::size_t length = Utf8SequenceAt(part, i);
      if (length > 1) i += length - 1;
      out[n++] = '_';
    } else if (const char kept = kAliasCharacter[c]) {
      out[n++] = kept;
    }
  }
  return n;
}

// A fixed hash of the bytes, eight at a time (taken as little-endian numbers
// on every host), so an alias never changes between runs or machines.
std::uint64_t NameHash(std::string_view name) {
  const auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 32);
  };
  std::uint64_t hash = 0xCBF29CE484222325ULL ^ name.size();
  for (std::size_t i = 0; i < name.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + i, std::min<std::size_t>(8, name.size() - i));
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    hash = mix(hash, word);
  }
  return mix(hash, 0x9E3779B97F4A7C15ULL);
}

// Adds a readable form when it is a DOS name (not a device) and not the form
// before it.
void AddReadable(AliasParts& parts, std::string_view form) {
  NameFields fields;
  if (!DosFieldsOf(form, fields)) return;
  const std::string name = DosNameOfFields(fields);
  if (parts.readableCount > 0 &&
      std::string_view(parts.readable[0], parts.readableLength[0]) == std::string_view(name))
    return;
  std::memcpy(parts.readable[parts.readableCount], name.data(), name.size());
  parts.readableLength[parts.readableCount++] = static_cast<std::uint8_t>(name.size());
}

// The forms people can read, tried before the hashed ones: the name without
// its blanks when that is a DOS name ("Sheet 001.dwg" SHEET001.DWG), and for
// a base that ends in a number, the number kept whole after as much of the
// start as leaves room ("Projects 2026" PROJ2026).
void ReadableForms(std::string_view hostName, const char* baseCharacters, std::size_t baseCount, AliasParts& parts) {
  char squeezed[12];
  std::size_t n = 0;
  bool fits = true;
  for (const char c : hostName) {
    if (c == ' ') continue;
    if (n == sizeof squeezed) {
      fits = false;
      break;
    }
    squeezed[n++] = c;
  }
  if (fits) AddReadable(parts, std::string_view(squeezed, n));
  std::size_t digits = 0;
  while (digits < baseCount && baseCharacters[baseCount - 1 - digits] >= '0' &&
         baseCharacters[baseCount - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || digits > kLongestNumber) return;
  const std::size_t start = std::min(baseCount - digits, 8 - digits);
  char numbered[12];
  std::memcpy(numbered, baseCharacters, start);
  std::memcpy(numbered + start, baseCharacters + baseCount - digits, digits);
  n = start + digits;
  if (parts.extensionLength > 0) {
    numbered[n++] = '.';
    std::memcpy(numbered + n, parts.extension, parts.extensionLength);
    n += parts.extensionLength;
  }
  AddReadable(parts, std::string_view(numbered, n));
}

bool PartsOfAlias(std::string_view hostName, AliasParts& parts) {
  if (hostName.empty() || hostName.front() == '.') return false;
  const std::size_t dot = hostName.rfind('.');
  const std::string_view base = hostName.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : hostName.substr(dot + 1);
  char baseCharacters[kLongestHostName];
  const std::size_t baseCount = AliasCharacters(base, baseCharacters, sizeof baseCharacters);
  if (baseCount == 0) return false;
  parts.baseLength = static_cast<std::uint8_t>(std::min(baseCount, sizeof parts.base));
  std::memcpy(parts.base, baseCharacters, parts.baseLength);
  parts.extensionLength =
      static_cast<std::uint8_t>(AliasCharacters(extension, parts.extension, sizeof parts.extension));
  ReadableForms(hostName, baseCharacters, baseCount, parts);
  parts.hash = NameHash(hostName);
  return true;
}

// The alias's bytes (at most 12) into out; their count. The readable forms
// come first, then the hashed ones: up to five characters of the base, "~"
// and two characters of the hash, each later form one character more of the
// hash and one fewer of the base.
std::size_t AliasBytes(const AliasParts& parts, unsigned form, char* out) {
  if (form < parts.readableCount) {
    std::memcpy(out, parts.readable[form], parts.readableLength[form]);
    return parts.readableLength[form];
  }
  form -= parts.readableCount;
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::size_t hashLength = std::min<std::size_t>(2 + form, kLongestHash);
  const std::size_t baseLength = std::min<std::size_t>(parts.baseLength, 8 - 1 - hashLength);
  // Each form mixes the form's number into the name's hash (the finaliser of
  // splitmix64), so the forms of one name spread over all the values.
  std::uint64_t mixed = parts.hash + (form + 1) * 0x9E3779B97F4A7C15ULL;
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
  mixed ^= mixed >> 31;
  std::size_t n = 0;
  for (std::size_t i = 0; i < baseLength; ++i) out[n++] = parts.base[i];
  out[n++] = '~';
  for (std::size_t i = 0; i < hashLength; ++i, mixed /= 36) out[n++] = kDigits[mixed % 36];
  if (parts.extensionLength > 0) {
    out[n++] = '.';
    for (std::size_t i = 0; i < parts.extensionLength; ++i) out[n++] = parts.extension[i];
  }
  return n;
}

std::string AliasOfParts(const AliasParts& parts, unsigned form) {
  char bytes[12];
  return std::string(bytes, AliasBytes(parts, form, bytes));
}

// Which of the entries that want one name keeps it. A real DOS name comes
// before any alias; of case twins, the all-upper-case one, else the byte-wise
// smallest host name. Of long names, the one born first, so that a file added
// later never takes the alias of one already there; for equal birth times the
// host name first by bytes. A name whose birth time the host cannot tell comes
// after every known one: a newcomer of unknown age cannot claim an alias.
// Birth times are asked for only when two long names meet, once per entry.
class Precedence {
 public:
  Precedence(const std::vector<DirEntry>& entries, const BirthTimeOf& birthOf) : entries_(entries), birthOf_(birthOf) {}

  bool Before(std::uint32_t a, std::uint32_t b) {
    const DirEntry& x = entries_[a];
    const DirEntry& y = entries_[b];
    if (x.aliased != y.aliased) return y.aliased;
    if (!x.aliased) return TwinShownFirst(x.name, x.hostName, y.hostName);
    if (birthOf_) {
      const std::int64_t bornA = Birth(a), bornB = Birth(b);
      if (bornA != bornB) return bornA < bornB;
    }
    return x.hostName < y.hostName;
  }

 private:
  static constexpr std::int64_t kNotAsked = INT64_MIN;
  static constexpr std::int64_t kUnknown = INT64_MAX;

  std::int64_t Birth(std::uint32_t i) {
    if (births_.empty()) births_.assign(entries_.size(), kNotAsked);
    if (births_[i] == kNotAsked) {
      const std::optional<std::int64_t> born = birthOf_(entries_[i].hostName);
      births_[i] = born && *born != kNotAsked ? *born : kUnknown;
    }
    return births_[i];
  }

  const std::vector<DirEntry>& entries_;
  const BirthTimeOf& birthOf_;
  std::vector<std::int64_t> births_;  // by entry, once asked
};

// An entry of a listing while it is sorted: the first 12 bytes of its DOS name
// (all there are) in the names' byte order and the entry's index, packed into
// two numbers, so that a directory of thousands sorts and looks names up
// without comparing texts.
struct Listed {
  std::uint64_t high = 0;  // name bytes 0-7
  std::uint64_t low = 0;   // name bytes 8-11, then the index

  std::uint32_t Index() const { return static_cast<std::uint32_t>(low); }
  bool SameName(const Listed& other) const { return high == other.high && (low >> 32) == (other.low >> 32); }
  bool operator<(const Listed& other) const { return high != other.high ? high < other.high : low < other.low; }
};

Listed ListedAs(std::string_view name, std::uint32_t index) {
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 12));
  const auto bigEndian = [](const unsigned char* b) {
    std::uint64_t value;
    std::memcpy(&value, b, sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value;
  };
  return Listed{bigEndian(bytes), bigEndian(bytes + 8) | index};
}

// A form of an alias as a listed entry, without making its text.
Listed ListedAlias(const AliasParts& parts, unsigned form, std::uint32_t index) {
  char bytes[12];
  return ListedAs(std::string_view(bytes, AliasBytes(parts, form, bytes)), index);
}

// The names held so far, looked up in constant time: open addressing over the
// names' numbers. A name is never empty, so a slot with no bytes is free.
class HeldNames {
 public:
  HeldNames(const std::vector<Listed>& held, std::size_t most) : slots_(std::bit_ceil(most + most / 2 + 2)) {
    for (const Listed& entry : held) Add(entry);
  }
  // The entry that holds the name, if any.
  const Listed* Holder(const Listed& name) const {
    const Listed& slot = slots_[Slot(name)];
    return slot.high == 0 ? nullptr : &slot;
  }
  void Add(const Listed& entry) { slots_[Slot(entry)] = entry; }

 private:
  std::size_t Slot(const Listed& name) const {
    const std::uint64_t h = (name.high ^ (name.low >> 32) * 0x9E3779B97F4A7C15ULL) * 0xFF51AFD7ED558CCDULL;
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(h ^ (h >> 32)) & mask;
    while (slots_[at].high != 0 && !slots_[at].SameName(name)) at = (at + 1) & mask;
    return at;
  }
  std::vector<Listed> slots_;
};

// The aliases that lost their first form try their next forms, round by round.
// In a round, a name that is held already refuses every proposal; of the
// proposals of one free name the one first by precedence takes it, the
// others wait for the next round. kept is in name order and holds every name
// taken so far; what settles is added to it in that order.
void SettleAliases(std::vector<DirEntry>& entries, std::vector<Listed>& kept, const std::vector<std::uint32_t>& losers,
                   Precedence& precedence) {
  std::vector<AliasParts> parts;
  parts.reserve(losers.size());
  for (const std::uint32_t i : losers) {
    parts.emplace_back();
    PartsOfAlias(entries[i].hostName, parts.back());
  }
  kept.reserve(kept.size() + losers.size());
  HeldNames held(kept, kept.size() + losers.size());
  std::vector<std::uint32_t> waiting(losers.size());
  for (std::uint32_t slot = 0; slot < waiting.size(); ++slot) waiting[slot] = slot;
  std::vector<Listed> proposals;  // indexed by the slot in losers
  for (unsigned form = 1; !waiting.empty(); ++form) {
    // Names held already refuse at once; the proposals of free names are
    // sorted to find those that want the same one, so the winners come in
    // name order too.
    const std::size_t run = kept.size();
    proposals.clear();
    std::size_t refused = 0;
    for (const std::uint32_t slot : waiting) {
      const Listed proposal = ListedAlias(parts[slot], form, slot);
      if (const Listed* holder = held.Holder(proposal)) {
        entries[holder->Index()].twinned = true;
        waiting[refused++] = slot;
      } else {
        proposals.push_back(proposal);
      }
    }
    waiting.resize(refused);
    std::sort(proposals.begin(), proposals.end());
    for (std::size_t i = 0; i < proposals.size();) {
      const auto entryOf = [&](std::size_t k) { return losers[proposals[k].Index()]; };
      std::size_t j = i + 1;
      std::size_t best = i;
      for (; j < proposals.size() && proposals[j].SameName(proposals[i]); ++j)
        if (precedence.Before(entryOf(j), entryOf(best))) best = j;
      const std::uint32_t slot = proposals[best].Index();
      DirEntry& entry = entries[losers[slot]];
      entry.name = AliasOfParts(parts[slot], form);
      entry.twinned = j - i > 1;
      kept.push_back(Listed{proposals[best].high, (proposals[best].low & ~0xFFFFFFFFULL) | losers[slot]});
      held.Add(kept.back());
      for (std::size_t k = i; k < j; ++k)
        if (k != best) waiting.push_back(proposals[k].Index());
      i = j;
    }
    std::inplace_merge(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(run), kept.end());
  }
}

}  // namespace

std::string AliasOf(std::string_view hostName, unsigned form) {
  AliasParts parts;
  return PartsOfAlias(hostName, parts) ? AliasOfParts(parts, form) : std::string();
}

bool ListedNameOf(std::string_view hostName, std::string& name, bool& aliased) {
  // A valid DOS name has at most 12 characters: longer ones need no test.
  if (hostName.size() <= 12) name = DosNameOf(hostName);
  aliased = hostName.size() > 12 || name.empty();
  if (aliased) name = AliasOf(hostName);
  return !name.empty();
}

void SortListing(std::vector<DirEntry>& entries, const BirthTimeOf& birthOf) {
  std::vector<Listed> order(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) order[i] = ListedAs(entries[i].name, i);
  std::sort(order.begin(), order.end());
  // Of each name the entry first by the rule keeps it; the others, case twins
  // and aliases alike, try their next forms, so every host entry DOS can name
  // is reached.
  Precedence precedence(entries, birthOf);
  std::vector<Listed> kept;
  std::vector<std::uint32_t> losers;
  kept.reserve(order.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    std::size_t best = i;
    for (; j < order.size() && order[j].SameName(order[i]); ++j)
      if (precedence.Before(order[j].Index(), order[best].Index())) best = j;
    kept.push_back(order[best]);
    entries[order[best].Index()].twinned = j - i > 1;
    for (std::size_t k = i; k < j; ++k) {
      if (k == best) continue;
      entries[order[k].Index()].aliased = true;
      losers.push_back(order[k].Index());
    }
    i = j;
  }
  if (!losers.empty()) SettleAliases(entries, kept, losers, precedence);
  std::vector<DirEntry> listing;
  listing.reserve(kept.size());
  for (const Listed& l : kept) listing.push_back(std::move(entries[l.Index()]));
  entries = std::move(listing);
}

}  // namespace platform
