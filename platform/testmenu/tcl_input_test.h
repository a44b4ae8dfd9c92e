#pragma once
// The framework's input test page: title, a message line (hidden until used), two
// information lines, the rows the game adds (each a label and a state per column)
// and the guide. A press of test leaves the page; a page that wants another rule
// changes the test press bit (bit 13) of the word before passing it on.
#include <string>
#include <vector>

#include "testmenu/tcl_menu.h"

class TclInputTestMenu : public TclMenu {
 public:
  class Abstract : public TclPageData {
   public:
    virtual void checkJvsNode() {}
    virtual void readInputs() {}
    virtual int players() { return 2; }
    // Asked per row key on entering: non-zero shows the row.
    virtual int isRowShown(const std::string& key) { return 1; }
  };

  // A row: its label, and a state, an on-text and an off-text per column.
  class InputTestDItem : public TclItem {
   public:
    InputTestDItem(std::string key, std::wstring label, int columns);
    // The label at the position.
    void onRender(TclDraw* draw, TclPos pos, bool underCursor) override;
    int columns() const { return static_cast<int>(states_.size()); }
    virtual void setState(int column, int value);
    int state(int column) const;
    virtual void setOnText(std::wstring text) { on_ = std::move(text); }
    virtual void setOffText(std::wstring text) { off_ = std::move(text); }
    virtual const std::wstring& onText() const { return on_; }
    virtual const std::wstring& offText() const { return off_; }

   protected:
    std::vector<int> states_;
    std::wstring on_, off_;
  };

  explicit TclInputTestMenu(Abstract* data = nullptr);

  void setData(Abstract* data) { data_ = data; }
  Abstract* data() const { return data_; }
  void setTitle(std::wstring title) { title_.setText(std::move(title)); }
  TclTitleItem& titleItem() { return title_; }
  TclMessageItem& messageItem() { return message_; }
  TclMessageItem& infoItem(int i) { return info_[i == 0 ? 0 : 1]; }
  TclGuideItem& guideItem() { return guide_; }

  // A row after the rows added before it (not owned).
  void addRow(InputTestDItem* row);
  const std::vector<InputTestDItem*>& rows() const { return rows_; }

  // Entering: each row shown as the data object says.
  void onEnter() override;
  void onExit() override;
  void onTick(uint32_t word) override;

 protected:
  Abstract* data_;

 private:
  TclTitleItem title_;
  TclMessageItem message_;
  TclMessageItem info_[2];
  TclGuideItem guide_;
  std::vector<InputTestDItem*> rows_;
};
