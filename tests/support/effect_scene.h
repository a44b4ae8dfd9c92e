#pragma once
// A scene for tests of the shader effects, header-only because it drives the game's
// globals: a data folder (a scratch folder that becomes the current directory, as
// the game's data folder is) holding the effect files the port ships and whatever
// pictures a test adds, and the three scene render targets of 640 x 480 bound as the
// frame binds them while it draws the scene list.
//
//   testsupport::GfxTestGraphics g;           // first: the device
//   testsupport::EffectScene scene;           // Shader\*.txt copied in
//   scene.AddFile("grp/EXFADE.png", png);     // before LoadShaderTechniques
//   LoadShaderTechniques();
//   scene.Bind(0xFF000000);  ... submit ...  RenderDrawList(nullptr);
//   std::vector<uint32_t> px = scene.Read(0);
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "app/AppFrame.h"
#include "test_env.h"

namespace testsupport {

class EffectScene {
 public:
  // `withShaders` false leaves the Shader folder out (no technique can load).
  explicit EffectScene(bool withShaders = true) {
    std::error_code ec;
    old_ = std::filesystem::current_path(ec);
    if (withShaders) {
      std::filesystem::create_directories(dir_.path() + "/Shader", ec);
      for (const auto& f : std::filesystem::directory_iterator(SourceDir() + "/data/Shader", ec))
        std::filesystem::copy_file(f.path(), dir_.path() + "/Shader/" + f.path().filename().string(), ec);
    }
    std::filesystem::current_path(dir_.path(), ec);
    for (int i = 0; i < 3; ++i) SceneRenderTargets[i] = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8);
  }
  ~EffectScene() {
    ClearDrawList(nullptr);
    ReleaseShaderTechniques();
    InitEffectRegistry();
    if (D3DDevice) {
      D3DDevice->setRenderTarget(0, BackBufferSurface);
      D3DDevice->setRenderTarget(1, nullptr);
      D3DDevice->setRenderTarget(2, nullptr);
      D3DDevice->setTexture(0, nullptr);
    }
    for (int i = 0; i < 3; ++i) {
      FreeTexture(SceneRenderTargets[i]);
      SceneRenderTargets[i] = nullptr;
    }
    CurrentBlendMode = CurrentTextureFilter = 1;
    CurrentEffectIndex = 0;
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  EffectScene(const EffectScene&) = delete;
  EffectScene& operator=(const EffectScene&) = delete;

  bool ok() const { return SceneRenderTargets[0] && SceneRenderTargets[1] && SceneRenderTargets[2]; }
  const std::string& dir() const { return dir_.path(); }
  // A file of the data folder (slashes; folders are made).
  bool AddFile(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    return WriteFile(dir_.path() + "/" + relative, bytes);
  }

  // The scene target at 0 and targets 1 and 2, all cleared to `colour`.
  void Bind(uint32_t colour) const {
    D3DDevice->setRenderTarget(0, (*SceneRenderTargets[0])->surface);
    D3DDevice->setRenderTarget(1, (*SceneRenderTargets[1])->surface);
    D3DDevice->setRenderTarget(2, (*SceneRenderTargets[2])->surface);
    D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, colour, 1.0f, 0);
  }
  // Renders the default list into the bound targets and clears it.
  void Render() const {
    RenderDrawList(nullptr);
    ClearDrawList(nullptr);
  }
  // Target i's pixels at its allocated size (1024 x 512).
  std::vector<uint32_t> Read(int i) const {
    std::vector<uint32_t> px;
    D3DDevice->readSurface((*SceneRenderTargets[i])->surface, &px);
    return px;
  }
  static uint32_t At(const std::vector<uint32_t>& px, int x, int y) {
    return px[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)];
  }

 private:
  TempDir dir_;
  std::filesystem::path old_;
};

}  // namespace testsupport
