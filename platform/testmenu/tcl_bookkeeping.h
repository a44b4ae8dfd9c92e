#pragma once
// The framework's read-only pages: TclContinuousMenu shows its pages one after the
// other (a press of test leaves a page, the next follows, leaving the last returns
// to the menu that opened the holder); TclBookkeepingMenu::PageMenu is one such page
// of rows, each a label and a value its data object gives on entering the page.
//
// Row layout, alignment 1 (the only one the pages use): a block of `blockWidth`
// columns centred on the grid; the label starts at the block's first column and the
// value ends as far from the right screen edge as the label starts from the left.
#include <string>
#include <vector>

#include "testmenu/tcl_menu.h"

class TclContinuousMenu : public TclMenu {
 public:
  void addPage(TclMenu* page);
  const std::vector<TclMenu*>& pages() const { return pages_; }

  void onEnter() override;
  void onCoExit() override;
  // Draws the page that is showing (or about to).
  void onRender(TclDraw* draw, TclPos start) override;

 private:
  std::vector<TclMenu*> pages_;
  size_t index_ = 0;
};

// A label and a value on one row.
class TclBookkeepingRow : public TclItem {
 public:
  TclBookkeepingRow(std::string key, std::wstring label, std::wstring value);
  void onRender(TclDraw* draw, TclPos pos, bool underCursor) override;
  const std::wstring& value() const { return value_; }
  void setValue(std::wstring value) { value_ = std::move(value); }
  void setLayout(int alignment, int blockWidth, int valueWidth, int style);
  int alignment() const { return alignment_; }
  int blockWidth() const { return blockWidth_; }
  int valueWidth() const { return valueWidth_; }
  int style() const { return style_; }

 private:
  std::wstring value_;
  int alignment_ = 1, blockWidth_ = 18, valueWidth_ = 10, style_ = 2;
};

class TclBookkeepingMenu {
 public:
  class PageMenu : public TclMenu {
   public:
    class Abstract : public TclPageData {
     public:
      virtual const std::wstring& getPageValue(const std::string& key) = 0;
    };

    explicit PageMenu(Abstract* data = nullptr);
    ~PageMenu() override;

    void setData(Abstract* data) { data_ = data; }
    Abstract* data() const { return data_; }
    void setTitle(std::wstring title) { title_.setText(std::move(title)); }
    void setGuide(std::wstring line1, std::wstring line2 = {});
    TclTitleItem& titleItem() { return title_; }
    TclGuideItem& guideItem() { return guide_; }

    // A row after the rows made before it; the page owns it.
    TclBookkeepingRow* addRow(const std::string& key, const std::wstring& label, const std::wstring& value);
    const std::vector<TclBookkeepingRow*>& rows() const { return rows_; }

    // Entering: the data object's onEnterPage, then every row's value asked once.
    void onEnter() override;
    void onExit() override;
    // A press of test leaves the page.
    void onTick(uint32_t word) override;

   private:
    Abstract* data_;
    TclTitleItem title_;
    TclGuideItem guide_;
    std::vector<TclBookkeepingRow*> rows_;
  };
};
