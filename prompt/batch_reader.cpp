/*
 * Cuts the bytes of a batch into lines, each ended by CR LF, a lone CR or LF, Ctrl-Z or the end of
 * the data. ScanBatchLine keeps no state and reports how far it got; BatchFileReader reads the
 * whole file once and moves offset_ through that copy, so a later change to the file does not
 * alter the lines.
 */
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
  // Only the text is cut at the limit; consumed still covers the whole line, so the excess is not
  // read as a line of its own.
  scan.text = std::string(data.substr(0, std::min(i, kBatchLineLimit)));
  if (i == data.size() || data[i] == kCtrlZ) {
    scan.last = true;
    // Ctrl-Z itself is not consumed: "DIR", Ctrl-Z, "X" gives "DIR" with consumed 3.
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
    : hostPath_(std::move(hostPath)), offset_(offset) {
  file_ = platform::HostFile::OpenForReading(hostPath_);
  std::optional<std::string> bytes;
  if (file_.IsRegularFile()) bytes = file_.ReadAll();
  if (!bytes) {
    file_.Close();
    ended_ = true;
    return;
  }
  // file_ stays open after the read because Removed asks it later.
  bytes_ = std::move(*bytes);
}

bool BatchFileReader::Removed() const { return file_.Unlinked(); }

std::optional<std::string> BatchFileReader::Next() {
  if (ended_ || offset_ >= bytes_.size()) {
    ended_ = true;
    return std::nullopt;
  }
  const std::string_view rest = std::string_view(bytes_).substr(static_cast<std::size_t>(offset_));
  // The rest of the file is all here, so NeedMore cannot come back.
  const BatchLineScan scan = ScanBatchLine(rest, true);
  if (scan.last) ended_ = true;
  if (scan.status != BatchLineScan::Status::Line) return std::nullopt;
  offset_ += scan.consumed;
  return scan.text;
}

std::vector<std::string> BatchFileReader::Rest() {
  std::vector<std::string> lines;
  while (auto line = Next()) lines.push_back(std::move(*line));
  return lines;
}

}  // namespace prompt
