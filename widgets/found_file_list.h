#pragma once
// The found-file list: a list box without type-ahead search whose horizontal scroll extent is set
// once, at the end of a scan, however many paths it holds.

#include <QStringList>
#include <functional>
#include <vector>

#include "widgets/single_selection_list.h"

namespace quintrel {

// The horizontal extent that fits the widest of the texts: going through them in order, each text
// wider than the extent so far makes the extent its width + 5, so the result lies between the
// widest width and that width + 5. exactWidth measures a text as the list draws it; estimate gives
// a cheap width close to it. Only the texts whose estimates are among the widest are measured
// exactly, which keeps this fast on lists of a hundred thousand paths.
int horizontalExtent(const QStringList& texts, const std::function<int(const QString&)>& exactWidth,
                     const std::function<int(const QString&)>& estimate);

// The texts among those added whose estimated widths are the widest, kept in the order they came,
// so that horizontalExtent's result can be had at any time without going through every text again.
class WidestTexts {
 public:
  explicit WidestTexts(std::function<int(const QString&)> estimate);
  void add(const QString& text);
  // horizontalExtent of every text added.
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
  // Sets the horizontal extent to fit the widest item now listed (see horizontalExtent); items
  // added or removed later keep it until the next call.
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
