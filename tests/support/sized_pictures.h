#pragma once
// Pictures written for screen tests, each of a size no other has (powers of two
// from 8 to 256 a side), so a draw command's texture size tells which picture it
// took. Header-only: the screens' tests read the game's own texture records.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "support/gfx_images.h"
#include "support/test_env.h"

namespace testsupport {

class SizedPictures {
 public:
  explicit SizedPictures(std::string root) : root_(std::move(root)) {}
  // Writes `path` (relative to the root, without extension) as a white PNG.
  void Add(const std::string& path) {
    static const int kSides[] = {8, 16, 32, 64, 128, 256};
    int n = static_cast<int>(names_.size());
    ASSERT_LT(n, 36) << "no size left";
    std::pair<int, int> size{kSides[n % 6], kSides[n / 6]};
    names_[size] = path.substr(path.rfind('/') + 1);
    MakeDirs(root_ + "/" + path.substr(0, path.rfind('/')));
    ASSERT_TRUE(WriteFile(root_ + "/" + path + ".png",
                          GfxMakePng(size.first, size.second,
                                     std::vector<uint32_t>(static_cast<size_t>(size.first) * size.second, ~0u))));
  }
  // The file name of the picture a texture was made from; "?" for any other texture.
  std::string NameOf(gfx::Texture* texture) const {
    if (!texture) return "";
    auto it = names_.find({texture->desc().width, texture->desc().height});
    return it == names_.end() ? "?" : it->second;
  }
  // The size of a picture by its file name.
  std::pair<int, int> SizeOf(const std::string& name) const {
    for (const auto& [size, n] : names_)
      if (n == name) return size;
    return {0, 0};
  }

 private:
  std::string root_;
  std::map<std::pair<int, int>, std::string> names_;
};

}  // namespace testsupport
