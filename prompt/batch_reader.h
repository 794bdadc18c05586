// Reading a batch file the way the DOS prompt does: one line at a time, the file
// opened afresh at the saved offset for every line, so a batch that is changed or
// deletes itself while it runs behaves as it would under DOS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  explicit BatchFileReader(std::string hostPath, std::uint64_t offset = 0);

  // The next line as read (not yet trimmed; skipped lines included), or nothing
  // when the batch has ended: end of file, ^Z, or the file is no longer there.
  std::optional<std::string> Next();

  const std::string& HostPath() const { return hostPath_; }
  std::uint64_t Offset() const { return offset_; }

 private:
  std::string hostPath_;
  std::uint64_t offset_;
  bool ended_ = false;
};

}  // namespace prompt
