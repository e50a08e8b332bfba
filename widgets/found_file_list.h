#pragma once
// The found-file list: a list box without type-ahead search whose horizontal scroll extent is set
// once, at the end of a scan, however many paths it holds.

#include <QStringList>
#include <functional>
#include <vector>

#include "widgets/single_selection_list.h"

namespace quintrel {

// The horizontal extent that fits the widest of a list's texts, fitted as they are added: going
// through them in order, each text wider than the extent so far makes the extent its width + 5, so
// the result lies between the widest width and that width + 5. estimate gives a cheap width close
// to the one drawn; only the texts whose estimates are among the widest are kept, in the order they
// came, and measured exactly, which keeps this fast on lists of a hundred thousand paths.
class WidestTexts {
 public:
  explicit WidestTexts(std::function<int(const QString&)> estimate);
  void add(const QString& text);
  // The extent of every text added; exactWidth measures a text as the list draws it.
  int extent(const std::function<int(const QString&)>& exactWidth) const;

 private:
  struct Kept {
    int estimate;
    qsizetype order;
    QString text;
  };
  std::function<int(const QString&)> estimate_;
  qsizetype added_ = 0;
  std::vector<Kept> kept_;  // a heap whose front holds the narrowest kept estimate
};

class FoundFileList : public SingleSelectionList {
  Q_OBJECT
 public:
  explicit FoundFileList(QWidget* parent = nullptr);
  // Adds items with these texts at the end, noting their widths as they come, so that fitting the
  // extent afterwards need not go through every item.
  void appendTexts(const QStringList& texts);
  // Sets the horizontal extent to fit the widest item now listed (see WidestTexts); items added or
  // removed later keep it until the next call.
  void fitHorizontalExtent();
  // Lets the list scroll sideways over extent pixels.
  void setHorizontalExtent(int extent);
  int horizontalExtentSet() const;
  void keyboardSearch(const QString&) override {}

 protected:
  void changeEvent(QEvent* event) override;

 private:
  class ExtentDelegate;
  // The sum of the text's character advances: its width but for kerning.
  int estimatedWidth(const QString& text);
  // Notes the widths of every item anew.
  void noteAllWidths();

  ExtentDelegate* delegate_;
  std::vector<int> advances_;  // of each character in the list's font, -1 until measured
  WidestTexts widest_;
  // Whether items came or went without their widths being noted, so that widest_ no longer holds.
  bool widestStale_ = false;
  bool appending_ = false;
};

}  // namespace quintrel
