// One record of what the getdents64 system call reads from a directory.
#pragma once

#include <sys/types.h>

namespace platform {

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

}  // namespace platform
