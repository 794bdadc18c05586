// What a program hands to the services at start: the host devices it runs on.
#pragma once

namespace platform {

class Console;
class Clock;
class DriveMap;
class PrinterPort;

struct Platform {
  Console* console = nullptr;
  Clock* clock = nullptr;
  DriveMap* drives = nullptr;
  PrinterPort* printer = nullptr;
};

}  // namespace platform
