// A private folder for one plot's intermediate files (the converted drawing,
// the copy for the renderer, the renderer's home and output), made under the
// host's temporary directory and removed with everything in it when its owner
// goes, so a plot leaves nothing behind but its plot file.
#pragma once

#include <string>

namespace outside {

class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // False when no folder could be made; why then says so.
  bool Made() const { return !path_.empty(); }
  const std::string& Why() const { return why_; }
  const std::string& Path() const { return path_; }
  // NAME inside it.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string why_;
};

}  // namespace outside
