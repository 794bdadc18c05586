// The program's own file statements: files opened by DOS name through the
// drive map, read by lines and written by bytes, deleted and renamed. The
// device name LPT1 (or PRN, with or without a colon) opened for output writes
// to the first parallel printer; NUL takes everything and gives nothing.
// Failures are results the caller sees, never a crash or an ended program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum class FileMode {
  Input,   // an existing file, read from its start
  Output,  // created, or an existing one emptied
  Append,  // created, or an existing one written at its end
};

// One open file. Closed when it goes out of scope; Close() tells whether
// everything written reached the file.
class DosFile {
 public:
  DosFile();
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool IsOpen() const { return open_ != nullptr; }

  // The next line without its end (CR LF, a lone CR or a lone LF); a ^Z ends
  // the file. A line longer than 32767 bytes is cut there, the rest of it
  // skipped. False at the end of the file (line is then empty) or when the
  // file is not open for input.
  bool ReadLine(std::string& line);
  // True when no more bytes can be read.
  bool AtEnd();

  // False when the file is not open for output or the bytes cannot be
  // written (a full disk, a printer that has gone).
  bool Write(std::string_view bytes);
  // Closes the file; false when anything written was lost.
  bool Close();
  // The bytes written that reached the file or the printer, also after Close()
  // (where the printer's command left some unread, those did not).
  std::uint64_t Taken() const;

 private:
  friend DosFile OpenFile(std::string_view dosName, FileMode mode);
  // What an open file holds: where it goes, its buffer, its host file.
  struct Open;
  std::unique_ptr<Open> open_;
  std::uint64_t takenBeforeClose_ = 0;
};

// A file that is not open when the name is malformed, the file is missing (for
// Input), read-only (for Output and Append) or cannot be created.
DosFile OpenFile(std::string_view dosName, FileMode mode);
// Deletes a file by DOS name; false when it is missing, read-only or cannot be
// deleted.
bool DeleteFile(std::string_view dosName);
// Renames a file; false when the new name exists or the rename fails.
bool RenameFile(std::string_view from, std::string_view to);
// Puts the file from in the place of to at once, replacing it when it exists
// (a reader sees the old file or the new one, never a part); false and no
// change when that fails.
bool ReplaceFile(std::string_view from, std::string_view to);
