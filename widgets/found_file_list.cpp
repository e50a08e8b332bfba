#include "widgets/found_file_list.h"

#include <QApplication>
#include <QAbstractListModel>
#include <QEvent>
#include <QFile>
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

// How many of the widest estimates are measured exactly. The estimate misses kerning only, a pixel
// or two: the widest path is among them unless that many others come within those pixels of it,
// and then the extent's margin of 5 covers the difference.
constexpr int kExactlyMeasured = 16;

bool isAscii(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// The text the list shows for a path given as the system's bytes.
QString shownPathText(const std::string& path) {
  // Most paths are plain ASCII, which reads the same in every encoding.
  if (isAscii(path)) return QString::fromLatin1(path.data(), static_cast<qsizetype>(path.size()));
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

void WidestTexts::add(int estimate) {
  const auto narrowestFirst = [](const Kept& a, const Kept& b) { return a.estimate > b.estimate; };
  const qsizetype order = added_++;
  if (kept_.size() < static_cast<std::size_t>(kExactlyMeasured)) {
    kept_.push_back({estimate, order});
    std::push_heap(kept_.begin(), kept_.end(), narrowestFirst);
  } else if (estimate > kept_.front().estimate) {
    std::pop_heap(kept_.begin(), kept_.end(), narrowestFirst);
    kept_.back() = {estimate, order};
    std::push_heap(kept_.begin(), kept_.end(), narrowestFirst);
  }
}

int WidestTexts::extent(const std::function<int(qsizetype order)>& exactWidth) const {
  std::vector<qsizetype> inOrder;
  for (const Kept& kept : kept_) inOrder.push_back(kept.order);
  std::sort(inOrder.begin(), inOrder.end());
  int extent = 0;
  for (const qsizetype order : inOrder) {
    const int width = exactWidth(order);
    if (width > extent) extent = width + 5;
  }
  return extent;
}

// The rows of the list: the paths as bytes, their texts made as they are asked for (only the rows
// in view ever are).
class FoundFileList::Paths : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  std::vector<std::string> paths;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(paths.size());
  }

  // The view asks for the index of every row at each layout: answered without calling the two
  // counts through the model as the default does.
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid() || column != 0 || row < 0 || static_cast<std::size_t>(row) >= paths.size()) return {};
    return createIndex(row, 0);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return shownPathText(paths[static_cast<std::size_t>(index.row())]);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

  void append(std::vector<std::string> more) {
    if (more.empty()) return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    if (paths.empty()) {
      paths = std::move(more);
    } else {
      paths.insert(paths.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    endInsertRows();
  }

  void remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    paths.erase(paths.begin() + row);
    endRemoveRows();
  }

  void clear() {
    beginResetModel();
    paths = {};
    endResetModel();
  }
};

// Gives every item the same size: the extent's width (none before an extent is set: the rows are
// then as wide as the view), the height of a row of one line. With it the list lays out any number
// of items without measuring their texts, and scrolls sideways only once an extent is set.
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
  mutable int rowHeight = 0;  // measured when first asked for, again after a change of font
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    if (rowHeight == 0) {
      // What the standard drawing asks for a row showing one line of text.
      QStyleOptionViewItem oneLine = option;
      oneLine.features = QStyleOptionViewItem::HasDisplay;
      oneLine.text = QStringLiteral("/");
      const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
      rowHeight = style->sizeFromContents(QStyle::CT_ItemViewItem, &oneLine, QSize(), option.widget).height();
    }
    return QSize(extent, rowHeight);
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
    : SingleSelection<QListView>(parent, RightClick::SelectsItem),
      paths_(new Paths(this)),
      delegate_(new ExtentDelegate(this)) {
  setModel(paths_);
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int FoundFileList::count() const { return paths_->rowCount(); }

const std::string& FoundFileList::filePath(int row) const { return paths_->paths.at(static_cast<std::size_t>(row)); }

QString FoundFileList::text(int row) const { return shownPathText(filePath(row)); }

int FoundFileList::estimatedWidth(const std::string& path) {
  // Each character's advance is measured when it first comes: measuring one the font lacks (a
  // control character, say) looks through the fallback fonts.
  if (advances_.empty()) advances_.assign(0x10000, -1);
  const auto advance = [this](char16_t c) {
    int& known = advances_[c];
    if (known < 0) known = fontMetrics().horizontalAdvance(QChar(c));
    return known;
  };
  int width = 0;
  for (const char byte : path) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      width = 0;
      for (const QChar c : shownPathText(path)) width += advance(c.unicode());
      return width;
    }
    width += advance(static_cast<unsigned char>(byte));
  }
  return width;
}

void FoundFileList::noteAllWidths() {
  widest_ = WidestTexts();
  for (const std::string& path : paths_->paths) widest_.add(estimatedWidth(path));
  widestStale_ = false;
}

void FoundFileList::appendPaths(std::vector<std::string> paths) {
  if (widestStale_) noteAllWidths();
  for (const std::string& path : paths) widest_.add(estimatedWidth(path));
  paths_->append(std::move(paths));
}

void FoundFileList::removeRow(int row) {
  paths_->remove(row);
  widestStale_ = true;
}

void FoundFileList::clear() {
  selectionModel()->clear();
  paths_->clear();
  widest_ = WidestTexts();
  widestStale_ = false;
}

int FoundFileList::currentRow() const { return currentIndex().row(); }

int FoundFileList::selectedRow() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void FoundFileList::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
  selectionModel()->setCurrentIndex(paths_->index(row), command);
}

void FoundFileList::fitHorizontalExtent() {
  if (widestStale_) noteAllWidths();
  const QFontMetrics metrics(font());
  setHorizontalExtent(widest_.extent([&](qsizetype row) { return metrics.horizontalAdvance(text(static_cast<int>(row))); }));
}

void FoundFileList::picked() { emit itemPicked(); }

void FoundFileList::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    advances_.clear();
    widestStale_ = true;
    delegate_->rowHeight = 0;
  }
  SingleSelection<QListView>::changeEvent(event);
}

void FoundFileList::setHorizontalExtent(int extent) {
  delegate_->extent = count() > 0 ? extent : 0;
  doItemsLayout();
}

int FoundFileList::horizontalExtentSet() const { return delegate_->extent; }

}  // namespace quintrel
