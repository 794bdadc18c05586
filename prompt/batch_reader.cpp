#include "prompt/batch_reader.h"

#include "platform/host/host_file.h"

namespace prompt {

namespace {
constexpr char kCtrlZ = 26;
}

BatchLineScan ScanBatchLine(std::string_view data, bool endOfData) {
  BatchLineScan scan;
  std::size_t i = 0;
  while (i < data.size() && data[i] != '\r' && data[i] != '\n' && data[i] != kCtrlZ) ++i;
  if (i == data.size() && !endOfData) {
    scan.status = BatchLineScan::Status::NeedMore;
    return scan;
  }
  // A CR at the very end of what was read may still have its LF coming.
  if (i + 1 == data.size() && data[i] == '\r' && !endOfData) {
    scan.status = BatchLineScan::Status::NeedMore;
    return scan;
  }
  scan.text = std::string(data.substr(0, std::min(i, kBatchLineLimit)));
  if (i == data.size() || data[i] == kCtrlZ) {
    scan.last = true;
    scan.consumed = i;
    scan.status = scan.text.empty() ? BatchLineScan::Status::End : BatchLineScan::Status::Line;
    return scan;
  }
  scan.consumed = i + 1;
  if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++scan.consumed;
  scan.status = BatchLineScan::Status::Line;
  return scan;
}

bool SkippedBatchLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i == line.size() || line[i] == ':';
}

BatchFileReader::BatchFileReader(std::string hostPath, std::uint64_t offset)
    : hostPath_(std::move(hostPath)), offset_(offset) {}

std::optional<std::string> BatchFileReader::Next() {
  if (ended_) return std::nullopt;
  platform::HostFile file = platform::HostFile::OpenForReading(hostPath_);
  if (!file.IsRegularFile()) {
    ended_ = true;
    return std::nullopt;
  }
  std::string buffer;
  // Bytes of an overlong line passed over between its first 127 and the last
  // byte read, so a line of any length costs its length once.
  std::uint64_t skipped = 0;
  char chunk[512];
  std::optional<std::string> line;
  for (;;) {
    const std::ptrdiff_t got = file.ReadAt(offset_ + skipped + buffer.size(), chunk, sizeof chunk);
    const bool endOfData = got <= 0;
    if (got > 0) buffer.append(chunk, static_cast<std::size_t>(got));
    const BatchLineScan scan = ScanBatchLine(buffer, endOfData);
    if (scan.status == BatchLineScan::Status::NeedMore) {
      // No line end so far (the last byte may be a CR waiting for its LF): keep
      // what the line keeps and that last byte.
      if (buffer.size() > kBatchLineLimit + 1) {
        const std::size_t drop = buffer.size() - kBatchLineLimit - 1;
        buffer.erase(kBatchLineLimit, drop);
        skipped += drop;
      }
      continue;
    }
    if (scan.last) ended_ = true;
    if (scan.status == BatchLineScan::Status::Line) {
      offset_ += skipped + scan.consumed;
      line = scan.text;
    }
    break;
  }
  return line;
}

}  // namespace prompt
