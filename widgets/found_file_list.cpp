#include "widgets/found_file_list.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <optional>
#include <vector>

namespace quintrel {

namespace {

// How many of the widest estimates are measured exactly: the estimate misses kerning only, a pixel
// or two, so the widest path is always among them.
constexpr int kExactlyMeasured = 64;

}  // namespace

WidestTexts::WidestTexts(std::function<int(const QString&)> estimate) : estimate_(std::move(estimate)) {}

void WidestTexts::add(const QString& text) {
  const int estimate = estimate_(text);
  const auto narrowestFirst = [](const Kept& a, const Kept& b) { return a.estimate > b.estimate; };
  const qsizetype order = added_++;
  if (kept_.size() < static_cast<std::size_t>(kExactlyMeasured)) {
    kept_.push_back({estimate, order, text});
    std::push_heap(kept_.begin(), kept_.end(), narrowestFirst);
  } else if (estimate > kept_.front().estimate) {
    std::pop_heap(kept_.begin(), kept_.end(), narrowestFirst);
    kept_.back() = {estimate, order, text};
    std::push_heap(kept_.begin(), kept_.end(), narrowestFirst);
  }
}

int WidestTexts::extent(const std::function<int(const QString&)>& exactWidth) const {
  std::vector<const Kept*> inOrder;
  for (const Kept& kept : kept_) inOrder.push_back(&kept);
  std::sort(inOrder.begin(), inOrder.end(), [](const Kept* a, const Kept* b) { return a->order < b->order; });
  int extent = 0;
  for (const Kept* kept : inOrder) {
    const int width = exactWidth(kept->text);
    if (width > extent) extent = width + 5;
  }
  return extent;
}

// Gives every item the same size: the extent's width, the height of one row. With it the list
// lays out any number of items without measuring their texts.
//
// It also draws a path that is neither selected nor current from its text laid out once: the list
// is drawn again each time a scan adds paths, and laying out every visible path anew each time (as
// the standard drawing does, more than once per path) is a good part of the window's work during a
// scan. Such a row is drawn as the standard drawing draws it: its panel, then its text in the
// text colour, from the left margin and centred vertically.
class FoundFileList::ExtentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int extent = 0;
  int rowHeight = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return extent > 0 ? QSize(extent, rowHeight) : QStyledItemDelegate::sizeHint(option, index);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStaticText* text = plainRow(item) ? laidOut(item.text, item.font) : nullptr;
    if (!text) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(item.rect, Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter->setPen(item.palette.color(group, QPalette::Text));
    painter->setFont(item.font);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = item.rect.adjusted(margin, 0, -margin, 0);
    const int height = static_cast<int>(text->size().height());
    const QRect lineRect = QStyle::alignedRect(item.direction, item.displayAlignment & Qt::AlignVertical_Mask,
                                               QSize(textRect.width(), height), textRect);
    painter->drawStaticText(QPointF(textRect.x(), lineRect.top()), *text);
    painter->restore();
  }

 private:
  // A row showing text alone in the default alignment, neither selected nor current: others are
  // left to the standard drawing.
  static bool plainRow(const QStyleOptionViewItem& item) {
    return item.features == QStyleOptionViewItem::HasDisplay &&
           !(item.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing)) &&
           item.direction == Qt::LeftToRight && (item.displayAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
           item.backgroundBrush.style() == Qt::NoBrush;
  }

  // A text of one line, left to right, laid out once; nothing for any other, which the standard
  // drawing shows as it does.
  const QStaticText* laidOut(const QString& text, const QFont& font) const {
    // The rows in view are few: the texts kept are those of about two screens of them.
    if (font != font_ || laidOut_.size() > 256) {
      laidOut_.clear();
      font_ = font;
    }
    auto found = laidOut_.constFind(text);
    if (found == laidOut_.cend()) {
      std::optional<QStaticText> staticText;
      if (std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 0x20 || c.category() == QChar::Separator_Line ||
                   c.category() == QChar::Separator_Paragraph || c.direction() == QChar::DirR ||
                   c.direction() == QChar::DirAL;
          })) {
        staticText.emplace(text);
        staticText->setTextFormat(Qt::PlainText);
        staticText->prepare(QTransform(), font);
      }
      found = laidOut_.insert(text, staticText);
    }
    return found->has_value() ? &**found : nullptr;
  }

  mutable QFont font_;
  mutable QHash<QString, std::optional<QStaticText>> laidOut_;
};

// A right click picks the file that the pop-up menu then acts on.
FoundFileList::FoundFileList(QWidget* parent)
    : SingleSelectionList(parent, RightClick::SelectsItem),
      delegate_(new ExtentDelegate(this)),
      widest_([this](const QString& text) { return estimatedWidth(text); }) {
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { widestStale_ = widestStale_ || !appending_; });
  connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { widestStale_ = true; });
  connect(model(), &QAbstractItemModel::modelReset, this, [this] { widestStale_ = true; });
}

int FoundFileList::estimatedWidth(const QString& text) {
  if (advances_.empty()) advances_.assign(0x10000, -1);
  int width = 0;
  for (const QChar c : text) {
    int& advance = advances_[c.unicode()];
    if (advance < 0) advance = fontMetrics().horizontalAdvance(c);
    width += advance;
  }
  return width;
}

void FoundFileList::noteAllWidths() {
  widest_ = WidestTexts([this](const QString& text) { return estimatedWidth(text); });
  for (int i = 0; i < count(); ++i) widest_.add(item(i)->text());
  widestStale_ = false;
}

void FoundFileList::appendTexts(const QStringList& texts) {
  if (widestStale_) noteAllWidths();
  appending_ = true;
  addItems(texts);
  appending_ = false;
  for (const QString& text : texts) widest_.add(text);
}

void FoundFileList::fitHorizontalExtent() {
  if (widestStale_) noteAllWidths();
  const QFontMetrics metrics(font());
  setHorizontalExtent(widest_.extent([&](const QString& text) { return metrics.horizontalAdvance(text); }));
}

void FoundFileList::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    advances_.clear();
    widestStale_ = true;
  }
  SingleSelectionList::changeEvent(event);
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
