/*
 * Checks the disk during a run against a snapshot taken in the constructor. The constructor
 * accepts the record only when its hash matches the batch's bytes, fixes the aliases before it
 * resolves any DOS path, then stores each script's bytes under its full DOS path. NotPicked and
 * KeepScript look files up again through the same drive map and compare them with that snapshot.
 * Without a matching record the drawing check, the environment and the record's removal do
 * nothing, while scripts are still kept.
 */
#include "prompt/batch_guard.h"

#include "platform/drives/alias_pins.h"
#include "platform/drives/drive_map.h"
#include "platform/host/cp437.h"
#include "platform/host/dos_letters.h"
#include "platform/host/host_file.h"
#include "prompt/batch_reader.h"
#include "prompt/command_interpreter.h"
#include "prompt/dos_view.h"

namespace prompt {

namespace {

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::DosUpper(a[i]) != platform::DosUpper(b[i])) return false;
  return true;
}

std::string LastPart(std::string_view hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return std::string(slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1));
}

}  // namespace

BatchGuard::BatchGuard(platform::DriveMap& drives, const BatchFileReader& batch, const BatchPlan& plan)
    : drives_(drives), recordPath_(platform::PickedDrawingsPath(batch.HostPath())) {
  if (batch.Found()) {
    platform::HostFile file = platform::HostFile::OpenForReading(recordPath_);
    std::optional<std::string> text;
    if (file.IsRegularFile()) text = file.ReadAll();
    if (text) picked_ = platform::ParsePickedDrawings(*text);
    // A record of another batch (one edited by hand since) tells nothing.
    if (picked_ && picked_->batchHash != platform::BatchHash(batch.Bytes())) picked_.reset();
  }
  if (picked_) {
    // The aliases stay as they were when the drawings were picked, here and
    // in the programs the batch starts.
    drives_.LoadFixedAliases(picked_->pins);
    drives_.FixAliases();
  }
  DosView dos(drives_);
  for (const std::string& name : plan.scripts) {
    const std::string dosPath = dos.FullPath(name + ".scr");
    // A script that cannot be read now gets no entry, so KeepScript later lets its line run
    // unchecked.
    if (auto bytes = dos.ReadFile(dosPath)) scripts_.emplace(dosPath, Script{dosPath, std::move(*bytes)});
  }
}

std::optional<std::string> BatchGuard::NotPicked(const PlannedDrawing& drawing) const {
  // Numbers count from 1; 0 or one past the record's end means the pick is unknown, and the
  // drawing is let through.
  if (!picked_ || drawing.number == 0 || drawing.number > picked_->drawings.size()) return std::nullopt;
  const platform::PickedDrawing& pick = picked_->drawings[drawing.number - 1];
  if (!SameDosName(pick.drawing, drawing.drawing)) return std::nullopt;
  const DosView dos(drives_);
  const std::string dosPath = drawing.drawing + ".dwg";
  const auto now = dos.ExistingFile(dosPath);
  // A file missing now fails this test too and gets the message below.
  if (now && platform::PinKey(*now) == platform::PinKey(pick.hostPath)) return std::nullopt;
  // The screen's text: the DOS path as the prompt shows DOS text, the host
  // name (UTF-8) as every message shows what it repeats.
  return ScreenText(dosPath) + " is no longer the drawing picked (it was " +
         platform::ShownText(LastPart(pick.hostPath)) + ")";
}

std::optional<std::string> BatchGuard::KeepScript(std::string_view line, bool& runnable) {
  runnable = true;
  const auto script = ScriptOfLine(line);
  if (!script) return std::nullopt;
  DosView dos(drives_);
  const auto kept = scripts_.find(dos.FullPath(*script + ".scr"));
  if (kept == scripts_.end()) return std::nullopt;
  const auto now = dos.ReadFile(kept->second.dosPath);
  // A rewrite with the same bytes counts as unchanged; a script that is gone or unreadable counts
  // as changed and is written again.
  if (now && *now == kept->second.bytes) return std::nullopt;
  if (!dos.WriteFile(kept->second.dosPath, kept->second.bytes)) {
    runnable = false;
    return kept->second.dosPath + " has been changed since the batch started and cannot be put back";
  }
  return kept->second.dosPath + " had been changed since the batch started: its own was put back";
}

std::vector<std::string> BatchGuard::Environment() const {
  if (!picked_) return {};
  return {"TAMLIN_ALIASES=" + platform::PinKey(recordPath_)};
}

void BatchGuard::Ended(bool batchRemoved) {
  // Without a match the file at recordPath_ may belong to another batch, so it stays.
  if (picked_ && batchRemoved) platform::RemoveHostFile(recordPath_);
}

}  // namespace prompt
