// The key decoder on any byte stream: the same keys, mouse events and reports
// come out whether the bytes arrive at once, one by one or in pieces cut
// anywhere (all in the same moment), and once the Esc delay has run out after
// the last byte nothing is left waiting.
//
// Input: byte 0 the Esc delay, byte 1 chooses kitty's key reports and seeds
// the cuts, the rest is the stream.
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/terminal/key_decoder.h"

namespace {

using platform::DecodedInput;
using platform::InputDecoder;

constexpr std::int64_t kStart = 1000;

struct Outcome {
  std::vector<DecodedInput> events;
  std::optional<unsigned> lockKeys;
  bool inPaste = false;
  bool operator==(const Outcome&) const = default;
};

// Feeds the pieces in order at the same moment, then lets the delay pass.
Outcome Decode(const std::vector<std::string>& pieces, int delay, bool kittyKeys) {
  InputDecoder decoder(delay);
  decoder.SetKittyKeys(kittyKeys);
  Outcome outcome;
  auto take = [&] {
    for (; decoder.HasEvents(); decoder.Pop()) outcome.events.push_back(decoder.Front());
  };
  for (const auto& piece : pieces) {
    decoder.Feed(piece, kStart);
    take();
  }
  // A delay of 0 still waits out the millisecond of the last byte.
  const std::int64_t end = kStart + (delay < 1 ? 1 : delay);
  if (decoder.Deadline() >= 0) {
    FUZZ_CHECK(decoder.Deadline() <= end);
    decoder.Tick(end);
  }
  take();
  FUZZ_CHECK(decoder.Deadline() == -1);
  outcome.lockKeys = decoder.LockKeys();
  outcome.inPaste = decoder.InPaste();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int delay = data[0] % 101;
  const bool kittyKeys = data[1] & 1;
  const std::string stream = fuzz::Bytes(data + 2, size - 2);

  const Outcome whole = Decode({stream}, delay, kittyKeys);

  std::vector<std::string> bytes;
  for (char c : stream) bytes.emplace_back(1, c);
  FUZZ_CHECK(Decode(bytes, delay, kittyKeys) == whole);

  std::minstd_rand cuts(data[1] + 1u);
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t length = 1 + cuts() % 8;
    pieces.push_back(stream.substr(at, length));
    at += length;
  }
  FUZZ_CHECK(Decode(pieces, delay, kittyKeys) == whole);
  return 0;
}
