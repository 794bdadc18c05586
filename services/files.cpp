#include "services/files.h"

#include <unistd.h>

#include <cerrno>

#include "platform/drive_map.h"
#include "platform/printer_port.h"
#include "services/machine_state.h"

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kLongestLine = 32767;

platform::DriveMap* Drives() { return Machine().host.drives; }

// The device a name stands for ("lpt1:", "C:\DWG\NUL.DAT"), or nothing.
std::string DeviceOf(std::string_view name) {
  if (name.size() > 2 && name.back() == ':') name.remove_suffix(1);
  const auto cut = name.find_last_of("\\/:");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  if (!platform::IsDeviceName(name)) return {};
  std::string device(name.substr(0, name.find('.')));
  for (auto& c : device)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return device;
}

}  // namespace

DosFile::~DosFile() { Close(); }

DosFile::DosFile(DosFile&& other) noexcept
    : kind_(other.kind_),
      mode_(other.mode_),
      fd_(other.fd_),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      ended_(other.ended_),
      failed_(other.failed_) {
  other.kind_ = Kind::None;
  other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    kind_ = other.kind_;
    mode_ = other.mode_;
    fd_ = other.fd_;
    buffer_ = std::move(other.buffer_);
    position_ = other.position_;
    ended_ = other.ended_;
    failed_ = other.failed_;
    other.kind_ = Kind::None;
    other.fd_ = -1;
  }
  return *this;
}

DosFile OpenFile(std::string_view dosName, FileMode mode) {
  DosFile file;
  file.mode_ = mode;
  const auto device = DeviceOf(dosName);
  if (!device.empty()) {
    if (device == "NUL") {
      file.kind_ = DosFile::Kind::Null;
      file.ended_ = true;
    } else if ((device == "LPT1" || device == "PRN") && mode != FileMode::Input && Machine().host.printer) {
      file.kind_ = DosFile::Kind::Printer;
    }
    return file;
  }
  auto* drives = Drives();
  if (!drives) return file;
  using Mode = platform::DriveMap::OpenMode;
  const Mode how = mode == FileMode::Input ? Mode::Read : mode == FileMode::Output ? Mode::Replace : Mode::Append;
  file.fd_ = drives->Open(dosName, how);
  if (file.fd_ >= 0) file.kind_ = DosFile::Kind::Disk;
  return file;
}

bool DosFile::Fill() {
  buffer_.resize(kChunk);
  position_ = 0;
  for (;;) {
    const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      buffer_.clear();
      ended_ = true;
      return false;
    }
    buffer_.resize(static_cast<std::size_t>(got));
    return true;
  }
}

bool DosFile::AtEnd() {
  if (kind_ == Kind::Null) return true;
  if (kind_ != Kind::Disk || mode_ != FileMode::Input) return true;
  if (position_ >= buffer_.size() && (ended_ || !Fill())) return true;
  return buffer_[position_] == '\x1A';
}

bool DosFile::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) {
    ended_ = true;
    return false;
  }
  for (;;) {
    if (position_ >= buffer_.size() && (ended_ || !Fill())) return true;
    const char c = buffer_[position_];
    if (c == '\x1A') {
      ended_ = true;
      buffer_.clear();
      position_ = 0;
      return true;
    }
    ++position_;
    if (c == '\n') return true;
    if (c == '\r') {
      if (position_ < buffer_.size() || (!ended_ && Fill())) {
        if (buffer_[position_] == '\n') ++position_;
      }
      return true;
    }
    if (line.size() < kLongestLine) line += c;
  }
}

bool DosFile::Flush() {
  if (kind_ == Kind::Printer) {
    if (!buffer_.empty() && !Machine().host.printer->Write(buffer_)) failed_ = true;
    buffer_.clear();
    return !failed_;
  }
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    const ssize_t written = write(fd_, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  buffer_.clear();
  return !failed_;
}

bool DosFile::Write(std::string_view bytes) {
  if (kind_ == Kind::None || mode_ == FileMode::Input) return false;
  if (kind_ == Kind::Null) return true;
  if (failed_) return false;
  buffer_ += bytes;
  if (buffer_.size() >= kChunk) Flush();
  return !failed_;
}

bool DosFile::Close() {
  if (kind_ == Kind::None) return true;
  if (mode_ != FileMode::Input && kind_ != Kind::Null) Flush();
  if (kind_ == Kind::Printer) {
    if (!Machine().host.printer->Close()) failed_ = true;
  }
  if (fd_ >= 0) {
    if (close(fd_) != 0 && errno != EINTR && mode_ != FileMode::Input) failed_ = true;
    fd_ = -1;
  }
  const bool ok = !failed_;
  kind_ = Kind::None;
  buffer_.clear();
  position_ = 0;
  ended_ = false;
  failed_ = false;
  return ok;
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
