#pragma once
// The framework's confirm page: title, YES (a confirm item), NO (an exit item), a
// blank row shown in NO's place after the clear, three empty rows and the guide. A
// decided confirm item may call the page's backupClear; the guide, once armed,
// leaves the page on a press of test.
#include <string>

#include "testmenu/tcl_menu.h"

class TclBackupClearMenu : public TclMenu {
 public:
  class Abstract {
   public:
    virtual ~Abstract() = default;
    virtual void prepare() {}
    virtual void onLeavePage() {}
    virtual void clearData() {}
    virtual int getResult() { return 1; }
  };

  // The confirm item ("YES (CLEAR)"): decided once per visit.
  class BackupClearItem : public TclItem {
   public:
    BackupClearItem(std::string key, std::wstring text, TclBackupClearMenu* page);
    bool selectable() const override { return true; }
    void onDecide() override;
    // The clear's result on the item: the base changes nothing.
    virtual void showResult(int result) {}
    // Not decided; text "YES (CLEAR)".
    virtual void resetItem();
    bool decided() const { return decided_; }
    TclBackupClearMenu* page() const { return page_; }

   protected:
    bool decided_ = false;
    TclBackupClearMenu* page_;
  };

  explicit TclBackupClearMenu(Abstract* data = nullptr);

  virtual void backupClear();

  void setData(Abstract* data) { data_ = data; }
  Abstract* data() const { return data_; }
  void setTitle(std::wstring title) { title_.setText(std::move(title)); }
  TclTitleItem& titleItem() { return title_; }
  BackupClearItem& yesItem() { return yes_; }
  TclExitItem& noItem() { return no_; }
  TclBlankItem& blankItem() { return blank_; }
  TclGuideItem& guideItem() { return guide_; }
  bool cleared() const { return cleared_; }
  void setCleared(bool on) { cleared_ = on; }

 protected:
  Abstract* data_;
  bool cleared_ = false;

 private:
  TclTitleItem title_;
  BackupClearItem yes_;
  TclExitItem no_;
  TclBlankItem blank_;
  TclBlankItem empty_[3];
  TclGuideItem guide_;
};
