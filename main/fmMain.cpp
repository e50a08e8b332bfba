// The main window: its controls, creation and destruction, shortcuts, the settings-panel toggle,
// exit, the info box, the folder box and its recent-folder list, and the general error report.
#include "main/fmMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <filesystem>
#include <limits>
#include <system_error>

#include "main/window_rules.h"
#include "core/scan_engine.h"
#include "widgets/find_bar.h"
#include "widgets/large_file_view.h"
#include "widgets/rich_viewer.h"
#include "widgets/single_selection_list.h"

namespace {

const QString kWindowTitle = QStringLiteral("Morvane: Quintrel v 1.0.0 [build 04.10.08]");
constexpr int kMinWidth = 775;
constexpr int kMinHeight = 520;
constexpr int kToolPanelHeight = 40;
constexpr int kSettingsPanelHeight = 283;
constexpr int kStatusBarHeight = 19;
constexpr int kFilePanelWidth = 270;
constexpr int kSplitterWidth = 7;
constexpr int kMinPaneWidth = 30;
constexpr int kStatusPanelWidth = 200;

// Right-anchored buttons of the tool panel: the distance of their right edge from the panel's.
constexpr int kSettingsRightGap = 118;
constexpr int kInfoRightGap = 62;
constexpr int kExitRightGap = 6;

QFont windowFont() {
  // Tahoma where the system has it, else the closest sans-serif face: Liberation Sans is about as
  // wide, so the captions fit their boxes; DejaVu Sans runs wider.
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QPushButton* pictureButton(QWidget* parent, const char* name, const QString& hint, const char* icon,
                           QRect geometry) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  button->setIcon(QIcon(QStringLiteral(":/icons/%1.xpm").arg(QString::fromLatin1(icon))));
  button->setIconSize(QSize(16, 16));
  button->setGeometry(geometry);
  return button;
}

// A label that shows its text as it is: a file name or a typed text holding markup is neither
// formatted nor followed to the files it names.
QLabel* plainLabel(QWidget* parent, const QString& objectName) {
  auto* result = new QLabel(parent);
  result->setObjectName(objectName);
  result->setTextFormat(Qt::PlainText);
  return result;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint at) {
  QLabel* result = plainLabel(parent, QString::fromLatin1(name));
  result->setText(text);
  result->adjustSize();
  result->move(at);
  return result;
}

QListWidget* listBox(QWidget* parent, const char* name, const QString& accessibleName, QRect geometry) {
  auto* list = new quintrel::SingleSelectionList(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setAccessibleName(accessibleName);
  list->setGeometry(geometry);
  return list;
}

QLineEdit* editBox(QWidget* parent, const char* name, const QString& accessibleName, QRect geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // Qt's default cut at 32,767 characters lifted: the boxes take text of any length.
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setAccessibleName(accessibleName);
  edit->setGeometry(geometry);
  return edit;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// A widget sending a right click's menu request to a pop-up menu, which takes the font of the
// window that owns it (a pop-up is a window of its own and would not inherit it).
void attachPopup(QWidget* widget, QMenu* menu) {
  menu->setFont(menu->parentWidget()->font());
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [widget, menu](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
}

}  // namespace

// The button pictures live in the window library's resources, which a static library must
// register itself.
static void registerIcons() { Q_INIT_RESOURCE(icons); }

TfmMain::TfmMain(quintrel::Dialogs& dialogs, quintrel::ShellServices& shell, std::string dataDir, QWidget* parent)
    : QMainWindow(parent),
      DataDir(std::move(dataDir)),
      dialogs_(dialogs),
      shell_(shell),
      engine_(std::make_unique<quintrel::ScanEngine>()) {
  registerIcons();
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(kWindowTitle);
  setFont(windowFont());
  resize(kMinWidth, kMinHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  createControls();
  connectHandlers();
  // Key preview: the shortcut table sees every key before the focused control.
  qApp->installEventFilter(this);
  guarded([this] { FormCreate(); });
}

TfmMain::~TfmMain() {
  qApp->removeEventFilter(this);
  if (worker_.joinable()) {
    engine_->abort();
    worker_.join();
  }
  guarded([this] { FormDestroy(); });
}

void TfmMain::createControls() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("WindowClient"));
  auto* docking = new QVBoxLayout(central);
  docking->setContentsMargins(0, 0, 0, 0);
  docking->setSpacing(0);
  setCentralWidget(central);

  createToolPanel();
  createSettingsPanel();
  createWorkArea();
  createStatusBars();
  createPopupMenus();

  docking->addWidget(Panel2);
  docking->addWidget(PanSettings);
  docking->addWidget(Splr, 1);
  docking->addWidget(SBname);
  docking->addWidget(SBStat);

  // Tab order: the tool panel (buttons first, then the folder box), the settings panel, the file
  // pane, the viewer pane.
  setTabOrder(btOpenDir, btScan);
  setTabOrder(btScan, btStop);
  setTabOrder(btStop, btSettings);
  setTabOrder(btSettings, btInfo);
  setTabOrder(btInfo, btExit);
  setTabOrder(btExit, cbPath);
  setTabOrder(cbPath, PageControl1);
  setTabOrder(btDelReg, lbFiles);
  setTabOrder(lbFiles, RV);
  setTabOrder(RV, RVLarge);
  setTabOrder(RVLarge, PanFind->edFind);
  setTabOrder(PanFind->edFind, PanFind->chbFindCase);
  setTabOrder(PanFind->chbFindCase, PanFind->btFindPrev);
  setTabOrder(PanFind->btFindPrev, PanFind->btFindNext);
  setTabOrder(PanFind->btFindNext, PanFind->btFindClose);
}

void TfmMain::createToolPanel() {
  auto* panel = new QFrame(centralWidget());
  panel->setObjectName(QStringLiteral("Panel2"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setFixedHeight(kToolPanelHeight);
  panel->setAccessibleName(QStringLiteral("Панель инструментов"));
  Panel2 = panel;

  btOpenDir = pictureButton(Panel2, "btOpenDir", QStringLiteral("Выбрать папку"), "open_dir", {381, 6, 28, 28});
  btScan = pictureButton(Panel2, "btScan", QStringLiteral("Запустить поиск файлов"), "scan", {409, 6, 56, 28});
  btStop = pictureButton(Panel2, "btStop", QStringLiteral("Остановить поиск файлов"), "stop", {465, 6, 56, 28});
  btSettings = pictureButton(Panel2, "btSettings", QStringLiteral("Показать / скрыть панель настроек"), "settings",
                             {0, 6, 56, 28});
  btInfo = pictureButton(Panel2, "btInfo", QStringLiteral("Информация"), "info", {0, 6, 56, 28});
  btExit = pictureButton(Panel2, "btExit", QStringLiteral("Выход из программы"), "exit", {0, 6, 56, 28});

  cbPath = new QComboBox(Panel2);
  cbPath->setObjectName(QStringLiteral("cbPath"));
  cbPath->setEditable(true);
  cbPath->setInsertPolicy(QComboBox::NoInsert);
  // Enter keeps the text as typed: file names differ by letter case here, so a recent folder that
  // differs only in case is another folder.
  cbPath->completer()->setCaseSensitivity(Qt::CaseSensitive);
  cbPath->setAccessibleName(QStringLiteral("Папка для поиска"));
  cbPath->lineEdit()->setAccessibleName(QStringLiteral("Папка для поиска"));
  cbPath->view()->setAccessibleName(QStringLiteral("Недавние папки"));
  cbPath->setGeometry(6, 10, 370, 21);
  // The right-anchored buttons follow every resize of the panel.
  Panel2->installEventFilter(this);
}

void TfmMain::createSettingsPanel() {
  PanSettings = new QWidget(centralWidget());
  PanSettings->setObjectName(QStringLiteral("PanSettings"));
  PanSettings->setFixedHeight(kSettingsPanelHeight);
  PanSettings->setAccessibleName(QStringLiteral("Панель настроек"));
  auto* fill = new QVBoxLayout(PanSettings);
  fill->setContentsMargins(0, 0, 0, 0);

  PageControl1 = new QTabWidget(PanSettings);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setAccessibleName(QStringLiteral("Настройки"));
  fill->addWidget(PageControl1);

  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  TabSheet2->setAccessibleName(QStringLiteral("Профили"));
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet1->setAccessibleName(QStringLiteral("Прочее"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Профили"));
  PageControl1->addTab(TabSheet1, QStringLiteral("Прочее"));
  PageControl1->setCurrentWidget(TabSheet2);

  Label3 = label(TabSheet2, "Label3", QStringLiteral("Профили (даблклик для выбора):"), {11, 5});
  ProfList = listBox(TabSheet2, "ProfList", QStringLiteral("Список профилей"), {9, 23, 194, 218});
  ProfList->setUniformItemSizes(true);
  btSaveProf = pictureButton(TabSheet2, "btSaveProf", QStringLiteral("Сохранить профиль"), "save", {211, 44, 25, 25});
  btDelProf = pictureButton(TabSheet2, "btDelProf", QStringLiteral("Удалить профиль"), "delete", {211, 76, 25, 25});

  GB = new QGroupBox(QStringLiteral("Текущий профиль: "), TabSheet2);
  GB->setObjectName(QStringLiteral("GB"));
  GB->setGeometry(242, 5, 506, 239);
  QFont bold = font();
  bold.setBold(true);
  GB->setFont(bold);

  Label2 = label(GB, "Label2", QStringLiteral("Типы файлов:"), {12, 20});
  Label5 = label(GB, "Label5", QStringLiteral("Ключевые значения:"), {100, 20});
  Label4 = label(GB, "Label4", QStringLiteral("Описание профиля:"), {301, 20});
  lbExtensions = listBox(GB, "lbExtensions", QStringLiteral("Список типов файлов"), {10, 38, 80, 132});
  edExt = editBox(GB, "edExt", QStringLiteral("Тип файла"), {10, 178, 80, 21});
  btModExt = pictureButton(GB, "btModExt", QStringLiteral("Заменить текущее значение"), "replace", {11, 205, 25, 25});
  btAddExt = pictureButton(GB, "btAddExt", QStringLiteral("Добавить значение"), "add", {38, 205, 25, 25});
  btDelExt = pictureButton(GB, "btDelExt", QStringLiteral("Удалить значение"), "delete", {65, 205, 25, 25});
  lbValues = listBox(GB, "lbValues", QStringLiteral("Список ключевых значений"), {97, 38, 195, 132});
  // The key-value list starts with one empty item, which stays until it is replaced, deleted or
  // cleared, or a profile is loaded.
  lbValues->addItem(QString());
  edValue = editBox(GB, "edValue", QStringLiteral("Ключевое значение"), {97, 178, 195, 21});
  btModValue =
      pictureButton(GB, "btModValue", QStringLiteral("Заменить текущее значение"), "replace", {213, 205, 25, 25});
  btAddValue = pictureButton(GB, "btAddValue", QStringLiteral("Добавить значение"), "add", {240, 205, 25, 25});
  btDelValue = pictureButton(GB, "btDelValue", QStringLiteral("Удалить значение"), "delete", {267, 205, 25, 25});

  ProfComment = new QPlainTextEdit(GB);
  ProfComment->setObjectName(QStringLiteral("ProfComment"));
  ProfComment->setAccessibleName(QStringLiteral("Описание профиля"));
  ProfComment->setGeometry(299, 38, 195, 132);

  chbKeyWords = new QCheckBox(QStringLiteral("Ключевые значения"), GB);
  chbKeyWords->setObjectName(QStringLiteral("chbKeyWords"));
  chbKeyWords->setToolTip(QStringLiteral("Показывать только файлы, содержащие ключевые значения"));
  chbKeyWords->setGeometry(315, 181, 129, 17);
  chbKeyWords->setChecked(true);
  chbCaseSens = new QCheckBox(QStringLiteral("Учитывать регистр"), GB);
  chbCaseSens->setObjectName(QStringLiteral("chbCaseSens"));
  chbCaseSens->setToolTip(QStringLiteral("Поиск / подсветка с учётом регистра"));
  chbCaseSens->setGeometry(315, 204, 129, 17);
  chbUtf = new QCheckBox(QStringLiteral("Также UTF-8 и UTF-16"), GB);
  chbUtf->setObjectName(QStringLiteral("chbUtf"));
  chbUtf->setToolTip(QStringLiteral("Искать и показывать ключевые значения также в файлах UTF-8 и UTF-16"));
  chbUtf->setGeometry(315, 221, 170, 17);

  // Only the group box's caption is bold: the weight is set outright, or the children would
  // inherit the caption's.
  QFont regular = font();
  regular.setWeight(QFont::Normal);
  for (QWidget* child : GB->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(regular);

  Label6 = label(TabSheet1, "Label6", QStringLiteral("Пункт в меню \"Проводника\""), {8, 5});
  btAddReg = pictureButton(TabSheet1, "btAddReg", QStringLiteral("Добавить"), "add", {14, 29, 25, 25});
  btDelReg = pictureButton(TabSheet1, "btDelReg", QStringLiteral("Удалить"), "delete", {41, 29, 25, 25});
}

void TfmMain::createWorkArea() {
  Splr = new QSplitter(Qt::Horizontal, centralWidget());
  Splr->setObjectName(QStringLiteral("Splr"));
  Splr->setHandleWidth(kSplitterWidth);
  Splr->setChildrenCollapsible(false);
  // The new width is applied when the drag ends.
  Splr->setOpaqueResize(false);

  Panel4 = new QWidget(Splr);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setMinimumWidth(kMinPaneWidth);
  auto* fileFill = new QVBoxLayout(Panel4);
  fileFill->setContentsMargins(0, 0, 0, 0);
  lbFiles = new quintrel::FoundFileList(Panel4);
  lbFiles->setObjectName(QStringLiteral("lbFiles"));
  lbFiles->setAccessibleName(QStringLiteral("Найденные файлы"));
  lbFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  fileFill->addWidget(lbFiles);

  Panel3 = new QWidget(Splr);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setMinimumWidth(kMinPaneWidth);
  auto* viewerFill = new QVBoxLayout(Panel3);
  viewerFill->setContentsMargins(0, 0, 0, 0);
  RV = new quintrel::RichViewer(Panel3);
  RV->setObjectName(QStringLiteral("RV"));
  RV->setAccessibleName(QStringLiteral("Просмотр файла"));
  RV->setLineWrapMode(QPlainTextEdit::NoWrap);
  viewerFill->addWidget(RV);
  shownView_ = RV;
  RVLarge = new quintrel::LargeFileView(dialogs_, Panel3);
  RVLarge->setObjectName(QStringLiteral("RVLarge"));
  RVLarge->setAccessibleName(QStringLiteral("Просмотр файла"));
  RVLarge->hide();
  viewerFill->addWidget(RVLarge);
  PanFind = new quintrel::FindBar(Panel3);
  PanFind->hide();
  viewerFill->addWidget(PanFind);

  Splr->addWidget(Panel4);
  Splr->addWidget(Panel3);
  // The file pane keeps its width when the window is resized; the viewer takes the rest.
  Splr->setStretchFactor(0, 0);
  Splr->setStretchFactor(1, 1);
  setFilePanelWidth(kFilePanelWidth);
  Splr->handle(1)->setAccessibleName(QStringLiteral("Разделитель"));
}

void TfmMain::setFilePanelWidth(int width) {
  Splr->setSizes({width, std::max(0, this->width() - width - kSplitterWidth)});
}

void TfmMain::createStatusBars() {
  SBname = new QStatusBar(centralWidget());
  SBname->setObjectName(QStringLiteral("SBname"));
  SBname->setFixedHeight(kStatusBarHeight);
  SBname->setSizeGripEnabled(false);
  SBname->setAccessibleName(QStringLiteral("Просматриваемый файл"));
  SBnamePanel = plainLabel(SBname, QStringLiteral("SBnamePanel"));
  SBname->addWidget(SBnamePanel, 1);
  SBnameNote = plainLabel(SBname, QStringLiteral("SBnameNote"));
  SBnameNote->hide();
  SBname->addPermanentWidget(SBnameNote);
  SBnameEncoding = plainLabel(SBname, QStringLiteral("SBnameEncoding"));
  SBnameEncoding->setToolTip(QStringLiteral("Кодировка показанного файла"));
  SBnameEncoding->setContentsMargins(0, 0, 6, 0);
  SBnameEncoding->hide();
  SBname->addPermanentWidget(SBnameEncoding);
  SBnameCount = plainLabel(SBname, QStringLiteral("SBnameCount"));
  // Its accessible name is the count it shows, as for the other panels.
  SBnameCount->setToolTip(QStringLiteral("Сколько выделенных вхождений ключевых значений в показанном файле; "
                                         "F3 и Shift+F3 — к следующему и предыдущему"));
  SBnameCount->setAccessibleDescription(SBnameCount->toolTip());
  SBnameCount->setContentsMargins(0, 0, 6, 0);
  SBnameCount->hide();
  SBname->addPermanentWidget(SBnameCount);

  SBStat = new QStatusBar(centralWidget());
  SBStat->setObjectName(QStringLiteral("SBStat"));
  SBStat->setFixedHeight(kStatusBarHeight);
  SBStat->setAccessibleName(QStringLiteral("Состояние поиска"));
  for (int panel = 0; panel < 4; ++panel) {
    // A panel's accessible name is its current text (a label without a name of its own).
    QLabel* text = plainLabel(SBStat, QStringLiteral("SBStatPanel%1").arg(panel));
    const bool last = panel == 3;
    // Of the bar's height a panel gets one line of its font. A panel of fixed size repaints alone
    // when its count changes, many times a second during a scan; otherwise each change would lay
    // out the bar and the whole window again.
    if (!last) text->setFixedSize(kStatusPanelWidth, SBStat->fontMetrics().height());
    SBStat->addWidget(text, last ? 1 : 0);
    SBStatPanels[panel] = text;
  }
}

void TfmMain::createPopupMenus() {
  ViewerPopup = new QMenu(this);
  ViewerPopup->setObjectName(QStringLiteral("ViewerPopup"));
  mSelAll = menuItem(ViewerPopup, "mSelAll", QStringLiteral("Выделить всё"));
  mCopy = menuItem(ViewerPopup, "mCopy", QStringLiteral("Копировать"));
  attachPopup(RV, ViewerPopup);
  attachPopup(RVLarge, ViewerPopup);

  FileListPopup = new QMenu(this);
  FileListPopup->setObjectName(QStringLiteral("FileListPopup"));
  mOpenFile = menuItem(FileListPopup, "mOpenFile", QStringLiteral("Открыть файл"));
  mOpenDir = menuItem(FileListPopup, "mOpenDir", QStringLiteral("Открыть папку с файлом"));
  mDelFile = menuItem(FileListPopup, "mDelFile", QStringLiteral("Удалить этот файл"));
  attachPopup(lbFiles, FileListPopup);

  extPopup = new QMenu(this);
  extPopup->setObjectName(QStringLiteral("extPopup"));
  mExtLoadTXT = menuItem(extPopup, "mExtLoadTXT", QStringLiteral("Загрузить из файла"));
  mExtClear = menuItem(extPopup, "mExtClear", QStringLiteral("Очистить список"));
  attachPopup(lbExtensions, extPopup);

  ValPopup = new QMenu(this);
  ValPopup->setObjectName(QStringLiteral("ValPopup"));
  mValLoadTXT = menuItem(ValPopup, "mValLoadTXT", QStringLiteral("Загрузить из файла"));
  mValClear = menuItem(ValPopup, "mValClear", QStringLiteral("Очистить список"));
  attachPopup(lbValues, ValPopup);
}

void TfmMain::connectHandlers() {
  // Every handler runs inside the general error report.
  const auto onClick = [this](QPushButton* button, void (TfmMain::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
  };
  const auto onTrigger = [this](QAction* action, void (TfmMain::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
  };
  // A list's click handler runs when the user changes its selection; code that selects an item
  // itself blocks the list's signals.
  const auto onSelect = [this](QListWidget* list, void (TfmMain::*handler)()) {
    // The user's selection only: a list taking the focus moves its current row without selecting.
    connect(list, &QListWidget::itemSelectionChanged, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
  };

  onClick(btOpenDir, &TfmMain::btOpenDirClick);
  onClick(btScan, &TfmMain::btScanClick);
  onClick(btStop, &TfmMain::btStopClick);
  onClick(btSettings, &TfmMain::btSettingsClick);
  onClick(btInfo, &TfmMain::btInfoClick);
  onClick(btExit, &TfmMain::btExitClick);
  connect(cbPath, &QComboBox::editTextChanged, this, [this] { guarded([this] { cbPathChange(); }); });

  onSelect(lbExtensions, &TfmMain::lbExtensionsClick);
  onSelect(lbValues, &TfmMain::lbValuesClick);
  onClick(btModExt, &TfmMain::btModExtClick);
  onClick(btAddExt, &TfmMain::btAddExtClick);
  onClick(btDelExt, &TfmMain::btDelExtClick);
  onClick(btModValue, &TfmMain::btModValueClick);
  onClick(btAddValue, &TfmMain::btAddValueClick);
  onClick(btDelValue, &TfmMain::btDelValueClick);
  onTrigger(mExtLoadTXT, &TfmMain::mExtLoadTXTClick);
  onTrigger(mExtClear, &TfmMain::mExtClearClick);
  onTrigger(mValLoadTXT, &TfmMain::mValLoadTXTClick);
  onTrigger(mValClear, &TfmMain::mValClearClick);

  connectProfileHandlers();

  // Every click shows the file, also the one already shown: it may have grown or come back.
  connect(lbFiles, &quintrel::FoundFileList::itemPicked, this, [this] { guarded([this] { lbFilesClick(); }); });
  connect(RVLarge, &quintrel::LargeFileView::indexChanged, this, [this] { guarded([this] { updateLargeFileNote(); }); });
  connect(RV, &quintrel::RichViewer::occurrencesChanged, this, [this] { guarded([this] { updateOccurrenceCounters(); }); });
  connect(RVLarge, &quintrel::LargeFileView::occurrencesChanged, this,
          [this] { guarded([this] { updateOccurrenceCounters(); }); });
  connect(PanFind, &quintrel::FindBar::searchChanged, this, [this] { guarded([this] { edFindChange(); }); });
  connect(PanFind, &quintrel::FindBar::stepRequested, this,
          [this](bool forward) { guarded([this, forward] { FindStep(forward); }); });
  connect(PanFind, &quintrel::FindBar::closeRequested, this, [this] { guarded([this] { FindBarClose(); }); });
  onTrigger(mSelAll, &TfmMain::mSelAllClick);
  onTrigger(mCopy, &TfmMain::mCopyClick);
  onTrigger(mOpenFile, &TfmMain::mOpenFileClick);
  onTrigger(mOpenDir, &TfmMain::mOpenDirClick);
  onTrigger(mDelFile, &TfmMain::mDelFileClick);

  onClick(btAddReg, &TfmMain::btAddRegClick);
  onClick(btDelReg, &TfmMain::btDelRegClick);

  refreshTimer_ = new QTimer(this);
  refreshTimer_->setInterval(33);
  connect(refreshTimer_, &QTimer::timeout, this, [this] { guarded([this] { SearcherProgress(); }); });
}

void TfmMain::FormCreate() {
  // Folders dragged from the file manager may be dropped on the window.
  setAcceptDrops(true);
  AppDir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  // A folder that cannot be created is reported by the next step, which needs it.
  std::error_code created;
  std::filesystem::create_directories(ProfilesDir(), created);
  openProfilesFolder(created);
  ReadSettings();
  PanSettings->hide();
  {
    // Selecting the first items runs no click handler, so the edit boxes stay as they are.
    const QSignalBlocker extensions(lbExtensions);
    const QSignalBlocker values(lbValues);
    if (lbExtensions->count() > 0) lbExtensions->setCurrentRow(0);
    if (lbValues->count() > 0) lbValues->setCurrentRow(0);
  }
  setStatus(0, QStringLiteral("Статус: Ожидание..."));
  setStatus(1, QStringLiteral("Просмотрено: 0"));
  setStatus(2, QStringLiteral("Найдено: 0"));
  setStatus(3, QStringLiteral("Время поиска: 0 сек"));
  ShowReadMe();
}

void TfmMain::FormDestroy() {
  setAcceptDrops(false);
  AppDir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  // The settings are written beside the profiles; their folder is made again if it has gone.
  std::error_code ignored;
  std::filesystem::create_directories(ProfilesDir(), ignored);
  WriteSettings();
}

void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  btOpenDir->setFocus();
  // The command-line folder is scanned once the window is up. Not at its activation: a window
  // manager may leave a newly started window inactive, and without one nothing activates it.
  QTimer::singleShot(0, this, [this] { guarded([this] { FormActivate(); }); });
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbPath && event->type() == QEvent::ToolTip && !cbPath->toolTip().isEmpty()) {
    // The hint is the folder as typed; a tooltip would read markup in it as rich text.
    const QString asTyped = QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(cbPath->toolTip().toHtmlEscaped());
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), asTyped, cbPath);
    return true;
  }
  if (watched == Panel2 && event->type() == QEvent::Resize) {
    const int right = Panel2->width();
    btSettings->move(right - kSettingsRightGap - btSettings->width(), 6);
    btInfo->move(right - kInfoRightGap - btInfo->width(), 6);
    btExit->move(right - kExitRightGap - btExit->width(), 6);
  } else if (watched->isWidgetType() && dragDropFilter(static_cast<QWidget*>(watched), event)) {
    return true;
  } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    // The key reaches the focused control first; seen from there only, not again as it
    // propagates to the parents.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focused = focusWidget();
    if (widget->window() == this && widget == (focused ? focused : this)) {
      const auto* key = static_cast<QKeyEvent*>(event);
      guarded([this, key] { FormKeyDown(key->key(), key->modifiers()); });
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfmMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  if (key == Qt::Key_F3 && !ctrl) FindStep(!modifiers.testFlag(Qt::ShiftModifier));
  if (key == Qt::Key_F && ctrl) FindBarOpen();
  if (key == Qt::Key_F2) btSettingsClick();
  if (key == Qt::Key_F5) btScanClick();
  if (key == Qt::Key_O && ctrl) btOpenDirClick();
  if (key == Qt::Key_C && (focusWidget() == RV || focusWidget() == RVLarge) && ctrl) mCopyClick();
  if (key == Qt::Key_Delete && focusWidget() == lbFiles && ctrl) mDelFileClick();
}

void TfmMain::btSettingsClick() {
  if (IsScanning) return;
  PanSettings->setVisible(PanSettings->isHidden());
}

void TfmMain::btExitClick() { close(); }

bool TfmMain::FormCloseQuery() {
  if (!IsScanning) return true;
  const bool insist = dialogs_.question(this, QStringLiteral("Сканирование не завершено!\r\nНастаиваете на выходе?"),
                                        QStringLiteral("Запрос"), quintrel::Dialogs::Icon::Information);
  if (!insist) return false;
  btStopClick();
  return true;
}

void TfmMain::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  guarded([this, &mayClose] { mayClose = FormCloseQuery(); });
  if (mayClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TfmMain::btInfoClick() {
  const QString rule = QString(49, u'-');
  const QString text = QStringLiteral("Morvane: Quintrel v 1.0b\r\n") + rule +
                       QStringLiteral("\r\nПрограмма для поиска ключевых слов\r\nв текстовых файлах.\r\n") + rule +
                       QStringLiteral("\r\nКлавиши: F5 — поиск, F2 — настройки, Ctrl+O — выбор папки, Ctrl+F — поиск в "
                                      "файле, F3 / Shift+F3 — следующее / предыдущее вхождение.");
  dialogs_.message(this, text, QStringLiteral("Инфо"), quintrel::Dialogs::Icon::Information);
}

void TfmMain::cbPathChange() {
  ScanDir = cbPath->currentText();
  cbPath->setToolTip(ScanDir);
}

QStringList TfmMain::recentPaths() const {
  QStringList paths;
  for (int i = 0; i < cbPath->count(); ++i) paths.append(cbPath->itemText(i));
  return paths;
}

void TfmMain::setRecentPaths(const QStringList& paths) {
  // Changing the drop-down items never changes the box's text.
  const QSignalBlocker quiet(cbPath);
  const QString text = cbPath->currentText();
  cbPath->clear();
  cbPath->addItems(paths);
  cbPath->setCurrentIndex(-1);
  cbPath->setEditText(text);
}

void TfmMain::AddRecentPath(const QString& path) {
  QStringList recent = recentPaths();
  quintrel::addRecentPath(recent, path, quintrel::isExistingFolder);
  if (recent != recentPaths()) setRecentPaths(recent);
}

void TfmMain::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    showErrorReport(QString::fromUtf8(error.what()));
  }
}

void TfmMain::showErrorReport(const QString& text) {
  dialogs_.message(this, quintrel::withFullStop(text), quintrel::applicationTitle(), quintrel::Dialogs::Icon::Stop);
}

void TfmMain::setStatus(int panel, const QString& text) { SBStatPanels[panel]->setText(text); }
