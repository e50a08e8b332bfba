#pragma once
// The found-file list: a list box without type-ahead search whose horizontal scroll extent is set
// once, at the end of a scan, however many paths it holds.

#include <QStringList>
#include <functional>

#include "widgets/single_selection_list.h"

namespace quintrel {

// The horizontal extent that fits the widest of the texts: going through them in order, each text
// wider than the extent so far makes the extent its width + 5, so the result lies between the
// widest width and that width + 5. exactWidth measures a text as the list draws it; estimate gives
// a cheap width close to it. Only the texts whose estimates are among the widest are measured
// exactly, which keeps this fast on lists of a hundred thousand paths.
int horizontalExtent(const QStringList& texts, const std::function<int(const QString&)>& exactWidth,
                     const std::function<int(const QString&)>& estimate);

class FoundFileList : public SingleSelectionList {
  Q_OBJECT
 public:
  explicit FoundFileList(QWidget* parent = nullptr);
  // Sets the horizontal extent to fit the widest item now listed (see horizontalExtent); items
  // added or removed later keep it until the next call.
  void fitHorizontalExtent();
  // Lets the list scroll sideways over extent pixels.
  void setHorizontalExtent(int extent);
  int horizontalExtentSet() const;
  void keyboardSearch(const QString&) override {}

 private:
  class ExtentDelegate;
  ExtentDelegate* delegate_;
};

}  // namespace quintrel
