#pragma once
// The found-file list: the paths a scan found, as the system's bytes, in a list box with one
// selected item at most, without type-ahead search, whose horizontal scroll extent is set once, at
// the end of a scan, however many paths it holds. Its rows hold the bytes alone and make their
// text when it is shown, so that listing a path costs next to nothing.

#include <QListView>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "widgets/single_selection.h"

namespace quintrel {

// The horizontal extent that fits the widest of a list's texts, fitted as they are added: going
// through them in order, each text wider than the extent so far makes the extent its width + 5, so
// the result lies between the widest width and that width + 5. The texts come as cheap estimates
// of their widths, close to the widths drawn; only those among the widest estimates are kept, in
// the order they came, and measured exactly, which keeps this fast on lists of a hundred thousand
// paths.
class WidestTexts {
 public:
  // Notes the estimated width of the next text.
  void add(int estimate);
  // The extent of every text noted; exactWidth measures the text noted at that place in their
  // order (0 for the first) as the list draws it.
  int extent(const std::function<int(qsizetype order)>& exactWidth) const;

 private:
  struct Kept {
    int estimate;
    qsizetype order;
  };
  qsizetype added_ = 0;
  std::vector<Kept> kept_;  // a heap whose front holds the narrowest kept estimate
};

class FoundFileList : public SingleSelection<QListView> {
  Q_OBJECT
 public:
  explicit FoundFileList(QWidget* parent = nullptr);

  int count() const;
  // A listed path as the system's bytes, and the text the list shows for it.
  const std::string& filePath(int row) const;
  QString text(int row) const;
  // Adds these paths at the end, noting their widths as they come, so that fitting the extent
  // afterwards need not go through every row.
  void appendPaths(std::vector<std::string> paths);
  void removeRow(int row);
  void clear();

  // The current row, or -1; the selected one, or -1.
  int currentRow() const;
  int selectedRow() const;
  void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect);

  // Sets the horizontal extent to fit the widest path now listed (see WidestTexts); paths added or
  // removed later keep it until the next call.
  void fitHorizontalExtent();
  // Lets the list scroll sideways over extent pixels.
  void setHorizontalExtent(int extent);
  int horizontalExtentSet() const;
  void keyboardSearch(const QString&) override {}

 signals:
  // A path was picked (see SingleSelection::picked).
  void itemPicked();

 protected:
  void picked() override;
  void changeEvent(QEvent* event) override;

 private:
  class Paths;
  class ExtentDelegate;
  // The sum of the path's character advances as shown: its width but for kerning.
  int estimatedWidth(const std::string& path);
  // Notes the widths of every row anew.
  void noteAllWidths();

  Paths* paths_;
  ExtentDelegate* delegate_;
  std::vector<int> advances_;  // of each character in the list's font, -1 until measured
  WidestTexts widest_;
  // Whether rows went without their widths being noted again, so that widest_ no longer holds.
  bool widestStale_ = false;
};

}  // namespace quintrel
