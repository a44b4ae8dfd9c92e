#pragma once
// Builds one fighter's character data and sprite-cut pictures from posed frames:
// each frame's picture is its pose rasterised (shared between equal poses), its
// boxes follow the posed body (push box, hurt boxes on head, body, legs and a
// striking limb, an attack box on the striking limb's end).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FigureRig.h"
#include "formats/kvt6_writer.h"
#include "formats/tarnel_writer.h"

namespace sampledata {

enum class Limb { Arm, Leg, Head, Blade, None };

struct FrameDef {
  rig::Pose pose;
  int duration = 4;
  int stance = 0;  // ASSS
  int free = 0;    // ASMV
  int cancel = 0;  // ASCN
  int cancelSpecial = 0;  // ASCS
  std::optional<testsupport::kvt6::Vector> motion;
  int16_t maxX = 0;
  int endMode = 1;
  int jump = 0;
  int landing = 0;  // AFJC
  uint8_t frameFlags = 0;
  uint8_t blend = 0, alpha = 0;
  std::optional<testsupport::kvt6::Attack> attack;
  Limb limb = Limb::None;  // the striking limb (attack box and an extra hurt box)
  int hits = 0;            // ASAA
  int counter = 0;         // ASCT
  uint32_t flags0 = 0, flags1 = 0;
  std::vector<testsupport::kvt6::Effect> effects;
  std::vector<testsupport::kvt6::Condition> conditions;
  int image = -1;  // a picture added with AddImage; -1: the pose's own
  std::optional<testsupport::kvt6::Box> attackBox;  // in place of the limb's
  bool bodyBoxes = true;
};

class FighterBuilder {
 public:
  explicit FighterBuilder(int fighter);

  // A picture whose frame origin lies at (originX, footY) of `img`.
  int AddImage(const rig::Indexed& img, int footY, const std::string& name);
  int ImageOf(const rig::Pose& pose);
  testsupport::kvt6::Frame Frame(const FrameDef& def);
  void Add(int number, const std::string& title, const std::vector<FrameDef>& frames, int psts = 0, int plvl = 0,
           uint32_t pflg = 0);

  int fighter() const { return fighter_; }
  const rig::Body& body() const { return body_; }
  const testsupport::kvt6::File& file() const { return file_; }
  testsupport::kvt6::File& file() { return file_; }
  // The sprite-cut file of every picture (or of those numbered in `only`), on the
  // given file palette.
  testsupport::TarnelFilePlan Sprites(const std::vector<uint8_t>& palette, const std::vector<int>* only = nullptr) const;

  struct Picture {
    rig::Indexed pixels;
    int footY = 0;
    std::string name;
  };
  const std::vector<Picture>& pictures() const { return pictures_; }

 private:
  int fighter_;
  const rig::Body& body_;
  std::vector<Picture> pictures_;
  std::map<std::string, int> poseImages_;
  std::vector<rig::Posed> posedOf_;
  std::vector<int> shiftOf_;
  testsupport::kvt6::File file_;
};

}  // namespace sampledata
