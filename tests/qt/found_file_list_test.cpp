#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "widgets/found_file_list.h"

namespace quintrel {
namespace {

// Texts whose "width" is their length, so the expected extents are easy to follow.
int lengthOf(const QString& text) { return static_cast<int>(text.size()); }

int horizontalExtent(const QStringList& texts, const std::function<int(const QString&)>& exactWidth,
                     const std::function<int(const QString&)>& estimate) {
  WidestTexts widest;
  for (const QString& text : texts) widest.add(estimate(text));
  return widest.extent([&](qsizetype order) { return exactWidth(texts[order]); });
}

TEST(HorizontalExtent, EachWiderTextRaisesTheExtentToItsWidthPlusFive) {
  const struct {
    QStringList texts;
    int extent;
  } cases[] = {
      {{}, 0},
      {{"abc"}, 8},
      // The widest comes first: nothing later is wider than its width + 5.
      {{QString(100, 'x'), QString(103, 'x')}, 105},
      // 98 is not above 94 + 5, but 100 is.
      {{QString(94, 'x'), QString(98, 'x'), QString(100, 'x')}, 105},
      // Within 5 of the first, the wider ones that follow leave the extent alone.
      {{QString(96, 'x'), QString(98, 'x'), QString(100, 'x')}, 101},
      {{QString(80, 'x'), QString(100, 'x'), QString(98, 'x')}, 105},
      {{QString(99, 'x'), QString(100, 'x')}, 104},
  };
  for (const auto& c : cases) EXPECT_EQ(horizontalExtent(c.texts, lengthOf, lengthOf), c.extent) << c.texts.size();
}

TEST(HorizontalExtent, ManyTextsAreMeasuredExactlyOnlyWhereTheWidestMayBe) {
  QStringList texts;
  for (int i = 0; i < 100000; ++i) texts.append(QString(20 + i % 50, 'x'));
  texts[70000] = QString(300, 'y');
  int exactCalls = 0;
  const auto exact = [&](const QString& text) {
    ++exactCalls;
    return lengthOf(text);
  };
  // An estimate that is off by a little either way still finds the widest text.
  const auto estimate = [](const QString& text) { return lengthOf(text) + (text.size() % 3) - 1; };
  const int extent = horizontalExtent(texts, exact, estimate);
  EXPECT_GE(extent, 300);
  EXPECT_LE(extent, 305);
  EXPECT_LT(exactCalls, 1000);
}

TEST(FoundFileList, ScrollsSidewaysOverTheWidestPath) {
  FoundFileList list;
  list.resize(200, 200);
  list.show();
  std::vector<std::string> paths;
  for (int i = 0; i < 1000; ++i) paths.push_back("/short/" + std::to_string(i) + ".log");
  paths.push_back("/a/very/long/path/" + std::string(200, 'w') + ".log");
  list.appendPaths(paths);
  list.fitHorizontalExtent();
  const int wide = list.fontMetrics().horizontalAdvance(list.text(1000));
  EXPECT_GE(list.horizontalExtentSet(), wide);
  EXPECT_LE(list.horizontalExtentSet(), wide + 5);
  EXPECT_GT(list.horizontalScrollBar()->maximum(), wide - list.viewport()->width() - 10);
  EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(), list.horizontalExtentSet());
}

// Rows added keep the extent set last, none at first, until it is fitted again.
TEST(FoundFileList, ScrollsSidewaysOnlyOverTheExtentSetLast) {
  FoundFileList list;
  list.resize(200, 200);
  list.show();
  const auto scrollRange = [&list] {
    QApplication::processEvents();
    return list.horizontalScrollBar()->maximum();
  };
  list.appendPaths({"/logs/" + std::string(100, 'w') + ".log", "/logs/a.log"});
  EXPECT_EQ(scrollRange(), 0);
  list.appendPaths({"/logs/" + std::string(150, 'w') + ".log"});
  EXPECT_EQ(scrollRange(), 0);
  list.fitHorizontalExtent();
  const int fitted = scrollRange();
  EXPECT_GT(fitted, 0);
  list.appendPaths({"/logs/" + std::string(300, 'w') + ".log", "/logs/b.log"});
  EXPECT_EQ(scrollRange(), fitted);
  list.fitHorizontalExtent();
  EXPECT_GT(scrollRange(), fitted);
}

TEST(FoundFileList, ExtentFitsWhatTheListHoldsAfterClearsAndRemovals) {
  FoundFileList list;
  list.resize(200, 200);
  list.show();
  const std::string wide = "/wide/" + std::string(150, 'w') + ".log";
  const int wideWidth = list.fontMetrics().horizontalAdvance(QString::fromStdString(wide));
  std::vector<std::string> shortPaths;
  for (int i = 0; i < 200; ++i) shortPaths.push_back("/s/" + std::to_string(i) + ".log");
  const int shortWidth = list.fontMetrics().horizontalAdvance(QStringLiteral("/s/199.log"));
  // Each fit gives the rows the width fitted (the view's width at least), whatever the one before
  // gave them.
  const auto fitted = [&list] {
    list.fitHorizontalExtent();
    EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(),
              std::max(list.horizontalExtentSet(), list.viewport()->width()));
    return list.horizontalExtentSet();
  };

  list.appendPaths(shortPaths);
  list.appendPaths({wide});
  EXPECT_GE(fitted(), wideWidth);
  // A new scan empties the list: the wide path of the last one no longer counts.
  list.clear();
  list.appendPaths(shortPaths);
  EXPECT_LT(fitted(), wideWidth / 2);
  EXPECT_GE(list.horizontalExtentSet(), shortWidth);
  // A found file deleted: its width goes with it.
  list.appendPaths({wide});
  list.removeRow(list.count() - 1);
  EXPECT_LT(fitted(), wideWidth / 2);
  // Paths added after a removal count with those before it.
  list.appendPaths({wide});
  EXPECT_GE(fitted(), wideWidth);
  EXPECT_EQ(list.count(), 201);
}

// The standard drawing of an item, at the size the list's own delegate gives it.
class StandardDrawing : public QStyledItemDelegate {
 public:
  StandardDrawing(QAbstractItemDelegate* sizing, QObject* parent) : QStyledItemDelegate(parent), sizing_(sizing) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return sizing_->sizeHint(option, index);
  }

 private:
  QAbstractItemDelegate* sizing_;
};

TEST(FoundFileList, DrawsItsPathsExactlyAsTheStandardDrawingDoes) {
  const QStringList paths = {QStringLiteral("/var/log/app/first.log"),
                             QStringLiteral("/home/user/Документы/журнал.log"),
                             QStringLiteral("/tmp/<b>x</b>.log"),
                             QStringLiteral("/tmp/with\nnewline.log"),
                             QStringLiteral("/srv/שלום/log.log"),
                             QStringLiteral("/a/very/long/path/") + QString(120, 'w') + QStringLiteral(".log"),
                             QStringLiteral("/var/log/app/selected.log"),
                             QStringLiteral("/var/log/app/last.log")};
  const auto drawn = [&paths](bool standard, bool focused) {
    FoundFileList list;
    list.resize(320, 200);
    std::vector<std::string> bytes;
    for (const QString& path : paths) bytes.push_back(path.toStdString());
    list.appendPaths(bytes);
    list.fitHorizontalExtent();
    if (standard) list.setItemDelegate(new StandardDrawing(list.itemDelegate(), &list));
    list.setCurrentRow(6);
    list.show();
    if (focused) {
      list.activateWindow();
      list.setFocus(Qt::TabFocusReason);
    }
    return list.grab().toImage();
  };
  for (const bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    const QImage fast = drawn(false, focused);
    const QImage standard = drawn(true, focused);
    ASSERT_EQ(fast.size(), standard.size());
    EXPECT_TRUE(fast == standard);
  }
}

}  // namespace
}  // namespace quintrel
