// Fuzz target: the editor's Kelvot4 container reader, from the block checks to a
// whole load into the character store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/CharacterFile.h"
#include "editor/CharacterStore.h"
#include "editor/EditorUi.h"

namespace {

// Messages and dialogs go nowhere.
class QuietUi : public editor::EditorUi {
 public:
  editor::MessageAnswer ShowMessage(editor::UiWindow, const std::string&, const std::string&,
                                    editor::MessageButtons) override {
    return editor::MessageAnswer::kNo;
  }
  bool ChooseFilesToOpen(editor::UiWindow, const editor::FileFilter&, bool,
                         std::vector<std::string>*) override {
    return false;
  }
  bool ChooseFileToSave(editor::UiWindow, const editor::FileFilter&, const std::string&,
                        std::string*) override {
    return false;
  }
  bool ChooseFolder(editor::UiWindow, const std::string&, std::string*) override { return false; }
  void SetWindowTitle(editor::UiWindow, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietUi ui;
  static editor::Kvt4Pattern* patterns = new editor::Kvt4Pattern[editor::kPatternCount];
  editor::SetUi(&ui);

  editor::DecodePatternBlocks(data, size, patterns);
  editor::CharacterSections sections;
  editor::LocateCharacterSections(data, size, &sections);

  // A store without graphics writes no automatic copy before loading.
  editor::CharacterStore& store = editor::Store();
  for (bool dataOnly : {false, true}) {
    store.partsImage.Release();
    store.cgImage.Release();
    editor::HeapBlock image;
    if (!image.Assign(data, size)) break;
    editor::LoadCharacterImage(store, nullptr, std::move(image), "fuzz.dat", dataOnly);
  }
  store.partsImage.Release();
  store.cgImage.Release();
  return 0;
}
