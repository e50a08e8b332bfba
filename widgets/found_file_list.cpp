#include "widgets/found_file_list.h"

#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>
#include <vector>

namespace quintrel {

namespace {

// How many of the widest estimates are measured exactly: the estimate misses kerning only, a pixel
// or two, so the widest path is always among them.
constexpr int kExactlyMeasured = 64;

}  // namespace

int horizontalExtent(const QStringList& texts, const std::function<int(const QString&)>& exactWidth,
                     const std::function<int(const QString&)>& estimate) {
  std::vector<int> order(static_cast<std::size_t>(texts.size()));
  std::iota(order.begin(), order.end(), 0);
  if (texts.size() > kExactlyMeasured) {
    std::vector<int> estimates(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) estimates[i] = estimate(texts[static_cast<int>(i)]);
    std::nth_element(order.begin(), order.begin() + kExactlyMeasured, order.end(),
                     [&](int a, int b) { return estimates[static_cast<std::size_t>(a)] > estimates[static_cast<std::size_t>(b)]; });
    order.resize(kExactlyMeasured);
    std::sort(order.begin(), order.end());
  }
  int extent = 0;
  for (const int i : order) {
    const int width = exactWidth(texts[i]);
    if (width > extent) extent = width + 5;
  }
  return extent;
}

// Gives every item the same size: the extent's width, the height of one row. With it the list
// lays out any number of items without measuring their texts.
class FoundFileList::ExtentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int extent = 0;
  int rowHeight = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return extent > 0 ? QSize(extent, rowHeight) : QStyledItemDelegate::sizeHint(option, index);
  }
};

// A right click picks the file that the pop-up menu then acts on.
FoundFileList::FoundFileList(QWidget* parent)
    : SingleSelectionList(parent, RightClick::SelectsItem), delegate_(new ExtentDelegate(this)) {
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void FoundFileList::fitHorizontalExtent() {
  QStringList texts;
  texts.reserve(count());
  for (int i = 0; i < count(); ++i) texts.append(item(i)->text());
  const QFontMetrics metrics(font());
  // Each character's advance, measured once: their sum is the text's width but for kerning.
  std::vector<int> advances(0x10000, -1);
  const auto estimate = [&](const QString& text) {
    int width = 0;
    for (const QChar c : text) {
      int& advance = advances[c.unicode()];
      if (advance < 0) advance = metrics.horizontalAdvance(c);
      width += advance;
    }
    return width;
  };
  const auto exactWidth = [&](const QString& text) { return metrics.horizontalAdvance(text); };
  setHorizontalExtent(horizontalExtent(texts, exactWidth, estimate));
}

void FoundFileList::setHorizontalExtent(int extent) {
  delegate_->extent = 0;
  delegate_->rowHeight = count() > 0 ? sizeHintForRow(0) : 0;
  delegate_->extent = delegate_->rowHeight > 0 ? extent : 0;
  // The list keeps the item size it measured first; switching uniform sizes off for one layout
  // makes it ask again, and the delegate answers without measuring any text.
  setUniformItemSizes(false);
  doItemsLayout();
  setUniformItemSizes(true);
}

int FoundFileList::horizontalExtentSet() const { return delegate_->extent; }

}  // namespace quintrel
