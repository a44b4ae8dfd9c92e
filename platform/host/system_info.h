#pragma once
// What the machine says about itself, as text lines for a report: maker and model
// from the firmware files, the OS from os-release and uname, CPU and memory from
// /proc, the display mode from the video layer, and the graphics version, adapter,
// video memory and driver from the current OpenGL context. Unknown values are empty.
#include <string>

namespace host {

struct SystemInfo {
  std::string manufacturer;
  std::string model;
  std::string os;
  std::string processor;
  std::string memory;
  std::string displayMode;
  std::string graphicsVersion;
  std::string adapter;
  std::string videoMemory;
  std::string driverVersion;
};

// `root` is put before every file path (empty: the real files).
SystemInfo ReadSystemInfo(const std::string& root = "");

}  // namespace host
