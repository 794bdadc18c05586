/*
 * Opens, reads, writes, deletes and renames files by DOS name, with one buffer per open file
 * serving either direction. When reading, it holds bytes fetched but not yet consumed; when
 * writing, bytes not yet handed on. OpenFile chooses between device and disk, AtEnd and ReadLine
 * draw on Fill, and Write and Close push through Flush. A failed write is remembered until the
 * file is closed, so the result of Close covers everything written before it.
 */
#include "services/files.h"

#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/host/host_file.h"
#include "platform/host/printer_port.h"
#include "services/machine_state.h"

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kLongestLine = 32767;

platform::DriveMap* Drives() { return Machine().host.drives; }

// The device a name stands for ("lpt1:", "C:\DWG\NUL.DAT"), or nothing.
std::string DeviceOf(std::string_view name) {
  // Without this, the cut at the last colon would leave nothing of "lpt1:". A two-character text
  // such as "C:" keeps its colon.
  if (name.size() > 2 && name.back() == ':') name.remove_suffix(1);
  const auto cut = name.find_last_of("\\/:");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  if (!platform::IsDeviceName(name)) return {};
  // The extension does not matter to a device: "C:\DWG\nul.dat" is cut to "nul.dat", then to
  // "nul", and returned as "NUL".
  std::string device(name.substr(0, name.find('.')));
  for (auto& c : device) c = platform::DosUpper(c);
  return device;
}

}  // namespace

struct DosFile::Open {
  enum class Kind { Disk, Printer, Null };
  Kind kind = Kind::Disk;
  FileMode mode = FileMode::Input;
  platform::HostFile file;
  std::string buffer;
  std::size_t position = 0;  // next unread byte of buffer when reading
  bool ended = false;        // end of file (or ^Z) reached when reading
  bool failed = false;       // a write was lost
  std::uint64_t taken = 0;   // bytes that reached the file or the printer

  // Overwrites the whole buffer, so it may be called only when position has reached its end. A
  // read error ends the file just as its real end does.
  bool Fill() {
    buffer.resize(kChunk);
    position = 0;
    const std::ptrdiff_t got = file.Read(buffer.data(), buffer.size());
    if (got <= 0) {
      buffer.clear();
      ended = true;
      return false;
    }
    buffer.resize(static_cast<std::size_t>(got));
    return true;
  }

  // The buffer is emptied even when the write fails: the bytes are not tried again, and failed
  // stays set.
  bool Flush() {
    if (!buffer.empty()) {
      const bool written = kind == Kind::Printer ? Machine().host.printer->Write(buffer) : file.Write(buffer);
      if (!written) failed = true;
      if (kind == Kind::Printer) {
        // The port keeps its own count, so it is copied, not added. For a disk file a buffer
        // counts only when its write succeeded.
        taken = Machine().host.printer->Taken();
      } else if (written) {
        taken += buffer.size();
      }
    }
    buffer.clear();
    return !failed;
  }
};

DosFile::DosFile() = default;
DosFile::~DosFile() { Close(); }
DosFile::DosFile(DosFile&& other) noexcept = default;

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    // Writes out and closes the file held so far, but its result is dropped here; call Close()
    // first where a lost write matters.
    Close();
    open_ = std::move(other.open_);
    takenBeforeClose_ = other.takenBeforeClose_;
  }
  return *this;
}

// Bytes still in the buffer are not included: after a first Write of 100 bytes this is 0 until a
// flush.
std::uint64_t DosFile::Taken() const { return open_ ? open_->taken : takenBeforeClose_; }

DosFile OpenFile(std::string_view dosName, FileMode mode) {
  using Kind = DosFile::Open::Kind;
  auto open = std::make_unique<DosFile::Open>();
  open->mode = mode;
  DosFile file;
  // Devices are sorted out before the drive map is asked, so NUL opens even without one. A device
  // that cannot be served, such as COM1 or LPT1 for input, returns unopened and is not looked for
  // on disk.
  const auto device = DeviceOf(dosName);
  if (!device.empty()) {
    if (device == "NUL") {
      open->kind = Kind::Null;
      open->ended = true;
      file.open_ = std::move(open);
    } else if ((device == "LPT1" || device == "PRN") && mode != FileMode::Input && Machine().host.printer) {
      open->kind = Kind::Printer;
      file.open_ = std::move(open);
    }
    return file;
  }
  auto* drives = Drives();
  if (!drives) return file;
  using Mode = platform::DriveMap::OpenMode;
  const Mode how = mode == FileMode::Input ? Mode::Read : mode == FileMode::Output ? Mode::Replace : Mode::Append;
  open->file = drives->Open(dosName, how);
  if (open->file.IsOpen()) file.open_ = std::move(open);
  return file;
}

// May read from the disk to find out. A ^Z is seen but not consumed, so repeated calls agree.
bool DosFile::AtEnd() {
  if (!open_ || open_->kind != Open::Kind::Disk || open_->mode != FileMode::Input) return true;
  Open& f = *open_;
  if (f.position >= f.buffer.size() && (f.ended || !f.Fill())) return true;
  return f.buffer[f.position] == '\x1A';
}

bool DosFile::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) {
    if (open_) open_->ended = true;
    return false;
  }
  Open& f = *open_;
  for (;;) {
    // A last line without a line end is still delivered; the next call then returns false.
    if (f.position >= f.buffer.size() && (f.ended || !f.Fill())) return true;
    const char c = f.buffer[f.position];
    if (c == '\x1A') {
      f.ended = true;
      // Drops what follows the ^Z, so that "AB^ZCD" gives "AB" and then the end of the file.
      f.buffer.clear();
      f.position = 0;
      return true;
    }
    ++f.position;
    if (c == '\n') return true;
    if (c == '\r') {
      // The CR may be the last byte of the buffer. Fetching the next chunk here keeps a CR LF
      // split across two chunks from giving an extra empty line.
      if (f.position < f.buffer.size() || (!f.ended && f.Fill())) {
        if (f.buffer[f.position] == '\n') ++f.position;
      }
      return true;
    }
    if (line.size() < kLongestLine) line += c;
  }
}

bool DosFile::Write(std::string_view bytes) {
  if (!open_ || open_->mode == FileMode::Input) return false;
  Open& f = *open_;
  if (f.kind == Open::Kind::Null) return true;
  if (f.failed) return false;
  f.buffer += bytes;
  // True may mean only that the bytes are buffered; their loss can show up at a later Write or at
  // Close.
  if (f.buffer.size() >= kChunk) f.Flush();
  return !f.failed;
}

bool DosFile::Close() {
  if (!open_) return true;
  // Taking the state out first leaves the object closed whatever happens below, and a second
  // Close() returns true.
  const std::unique_ptr<Open> f = std::move(open_);
  if (f->mode != FileMode::Input && f->kind != Open::Kind::Null) f->Flush();
  if (f->kind == Open::Kind::Printer) {
    if (!Machine().host.printer->Close()) f->failed = true;
    // Read again after the port has closed, because the final count may be lower than the one
    // Flush saw.
    f->taken = Machine().host.printer->Taken();
  }
  takenBeforeClose_ = f->taken;
  if (!f->file.Close() && f->mode != FileMode::Input) f->failed = true;
  return !f->failed;
}

bool DeleteFile(std::string_view dosName) {
  auto* drives = Drives();
  return drives && DeviceOf(dosName).empty() && drives->Delete(dosName);
}

bool RenameFile(std::string_view from, std::string_view to) {
  auto* drives = Drives();
  return drives && drives->Rename(from, to, false);
}

bool ReplaceFile(std::string_view from, std::string_view to) {
  auto* drives = Drives();
  return drives && drives->Rename(from, to, true);
}
