// Reading a batch file: its lines as the DOS prompt takes them, from the bytes
// the file held when the batch started. The file is read whole once and never
// opened again by name, so nothing written to that name later changes what
// runs; the reader keeps the file open to tell whether the batch has deleted
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_file.h"

namespace prompt {

// The line buffer holds 127 characters; the rest of a longer line is dropped.
inline constexpr std::size_t kBatchLineLimit = 127;

struct BatchLineScan {
  enum class Status {
    Line,      // text holds a line; consumed bytes include its end
    NeedMore,  // no line end in the bytes given and more may follow
    End,       // nothing more to run: end of data or ^Z before any text
  };
  Status status = Status::End;
  std::string text;
  std::size_t consumed = 0;
  bool last = false;  // the batch ends after this line (^Z or end of data ended it)
};

// Scans the line at the start of data. A line ends at CR (an LF right after it
// belongs to the same line end) or at a lone LF; ^Z ends the batch, and so does
// the end of the data when endOfData is set (what stands before it is a line).
BatchLineScan ScanBatchLine(std::string_view data, bool endOfData);

// True for the lines the prompt skips without echo: empty or blank ones and
// ":labels".
bool SkippedBatchLine(std::string_view line);

class BatchFileReader {
 public:
  // Reads the file whole; one that is missing or no regular file has no lines.
  explicit BatchFileReader(std::string hostPath, std::uint64_t offset = 0);

  // The next line as read (not yet trimmed; skipped lines included), or nothing
  // when the batch has ended: end of the bytes, or ^Z.
  std::optional<std::string> Next();
  // Every line left, as Next() gives them.
  std::vector<std::string> Rest();

  const std::string& HostPath() const { return hostPath_; }
  // Where the next line starts in the file.
  std::uint64_t Offset() const { return offset_; }
  // The file's bytes as they were read.
  const std::string& Bytes() const { return bytes_; }
  bool Found() const { return file_.IsOpen(); }
  // True once the file that was read has been removed from its directory
  // (by the batch's own DEL line, say); a file written in its place later is
  // another file.
  bool Removed() const;

 private:
  std::string hostPath_;
  std::uint64_t offset_;
  platform::HostFile file_;
  std::string bytes_;
  bool ended_ = false;
};

}  // namespace prompt
