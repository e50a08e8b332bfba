// Profiles: the profile list, loading, saving and deleting profiles, and the profile editor's
// check boxes.
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

#include "Utils/FileHelpers.h"
#include "Utils/ListHelpers.h"
#include "core/cp1251.h"
#include "core/mask.h"
#include "core/profile_file.h"
#include "main/fmMain.h"
#include "platform/file_info.h"

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка!");
// ClearProfileEditor leaves this prefix alone as the group box title, and LoadProfile appends the
// loaded file's name to it.
const QString kCaptionPrefix = QStringLiteral("Текущий профиль: ");
// Limits the text typed in the profile name dialog; ".pfl" is appended to it afterwards.
constexpr int kMaxProfileNameLength = 255;

// Runs a handler on every double click in a widget, on an item or not.
class DoubleClickFilter : public QObject {
 public:
  // Parented to the watched list, so the filter is deleted together with it.
  DoubleClickFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event is passed on rather than consumed, so the widget still handles the double click
    // itself.
    if (event->type() == QEvent::MouseButtonDblClick) handler_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> handler_;
};

// Converts profile file text from Windows-1251 to a QString by way of UTF-8.
QString fromCodePage(const std::string& text) { return QString::fromStdString(quintrel::cp1251::toUtf8(text)); }

QStringList fromCodePage(const std::vector<std::string>& items) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) texts.append(fromCodePage(item));
  return texts;
}

// The items in Windows-1251; nothing when one holds a character the code page lacks, unless
// unicodeItems takes such items (in UTF-8, by row; the item then holds "?" for each such character).
std::optional<std::vector<std::string>> itemsInCodePage(const QListWidget* list,
                                                        std::map<std::size_t, std::string>* unicodeItems = nullptr) {
  std::vector<std::string> items;
  for (int row = 0; row < list->count(); ++row) {
    const std::string text = list->item(row)->text().toStdString();
    quintrel::cp1251::Encoded encoded = quintrel::cp1251::fromUtf8(text);
    // Each earlier row has pushed exactly one item, so items.size() is this row's index and is the
    // key in unicodeItems.
    if (!encoded.ok && unicodeItems) {
      (*unicodeItems)[items.size()] = text;
      encoded.text = quintrel::cp1251::fromUtf8Lossy(text);
    } else if (!encoded.ok) {
      // A single unconvertible row with no unicodeItems map fails the whole list, so no partial
      // list is returned.
      return std::nullopt;
    }
    items.push_back(std::move(encoded.text));
  }
  return items;
}

// The description as lines joined by CR LF (the memo's raw text keeps every character as typed).
QString descriptionText(const QPlainTextEdit* memo) {
  // The raw text holds line breaks as U+2029 or U+2028, not "\n"; both become CR LF, so two typed
  // lines "a" and "b" give "a\r\nb".
  QString text = memo->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return text;
}

// The last part of a path (system bytes).
std::string fileNameOf(const std::string& path) {
  // "/data/Profiles/Work.pfl" gives "Work.pfl"; a path with no slash is returned whole.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name with blanks and control characters stripped from both ends.
QString stripped(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first].unicode() <= u' ') ++first;
  while (last > first && text[last - 1].unicode() <= u' ') --last;
  return text.mid(first, last - first);
}

void selectRowQuietly(QListWidget* list, int row) {
  // Blocking signals keeps selection handlers from running when the row is set from code; a row of
  // -1 clears the selection.
  const QSignalBlocker quiet(list);
  if (row < 0) {
    list->clearSelection();
  } else {
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
}

}  // namespace

void TfmMain::connectProfileHandlers() {
  const auto onClick = [this](QPushButton* button, void (TfmMain::*handler)()) {
    // Each button runs its member handler inside guarded, as the other handlers do.
    connect(button, &QPushButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
  };
  onClick(btSaveProf, &TfmMain::btSaveProfClick);
  onClick(btDelProf, &TfmMain::btDelProfClick);
  // Whenever the state changes, by the user or by a load.
  connect(chbKeyWords, &QCheckBox::toggled, this, [this] { guarded([this] { chbKeyWordsClick(); }); });
  // Mouse events reach the list's viewport, not the list itself. A double click on empty space
  // also loads whatever row is selected.
  ProfList->viewport()->installEventFilter(
      new DoubleClickFilter(ProfList, [this] { guarded([this] { ProfListDblClick(); }); }));
}

std::string TfmMain::ProfilesDir() const { return DataDir + "/Profiles"; }

void TfmMain::openProfilesFolder(const std::error_code& creationError) {
  const std::string folder = ProfilesDir();
  std::error_code entered;
  // On success the process's working directory becomes the profile folder; a missing folder counts
  // as a failure.
  if (quintrel::folderExists(folder)) std::filesystem::current_path(folder, entered);
  else entered = std::make_error_code(std::errc::no_such_file_or_directory);
  if (entered) {
    // The caller's creation error explains better why the folder is missing, so it wins over the
    // error from entering the folder.
    const std::string reason = (creationError ? creationError : entered).message();
    throw std::runtime_error("Не удалось открыть папку профилей «" + folder + "»: " + reason);
  }
  refreshProfList();
}

void TfmMain::refreshProfList() {
  // Hidden files are left out; the mask is the scan's own.
  const quintrel::MaskSet profileMask({"*.pfl"});
  QStringList names;
  for (const QString& name : QDir(QFile::decodeName(QByteArray::fromStdString(ProfilesDir())))
                                 .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
    // Each name is matched as system bytes, the same form the scan's masks use.
    if (profileMask.matches(QFile::encodeName(name).toStdString())) names.append(name);
  }
  quintrel::SetListItems(ProfList, names);
  quintrel::SortListOnce(ProfList);
}

std::string TfmMain::selectedProfilePath() const {
  const int row = quintrel::SelectedRow(ProfList);
  // With nothing selected, callers get an empty path and pass it on.
  if (row < 0) return {};
  return ProfilesDir() + "/" + QFile::encodeName(ProfList->item(row)->text()).toStdString();
}

void TfmMain::selectProfile(const QString& fileName) {
  int found = -1;
  // The loop stops at the first row that matches.
  for (int row = 0; row < ProfList->count() && found < 0; ++row) {
    if (quintrel::ItemTextsEqual(ProfList->item(row)->text(), fileName)) found = row;
  }
  // When no row matches, found stays -1 and the selection is cleared.
  selectRowQuietly(ProfList, found);
}

void TfmMain::ClearProfileEditor() {
  quintrel::ClearList(lbValues);
  quintrel::ClearList(lbExtensions);
  edExt->clear();
  edValue->clear();
  ProfComment->clear();
  GB->setTitle(kCaptionPrefix);
}

bool TfmMain::LoadProfile(const std::string& path) {
  // The editor is emptied first, so a missing file leaves it blank. CurrProfileFile is not changed
  // in that case.
  ClearProfileEditor();
  if (!quintrel::fileExists(path)) return false;
  // A file that cannot be read gives the profile of a file without sections.
  const quintrel::Profile profile = quintrel::loadProfileFile(path).profile;
  quintrel::SetListItems(lbExtensions, fromCodePage(profile.masks));
  QStringList keys = fromCodePage(profile.keys);
  // Each key saved in UTF-8 replaces, at its row, the lossy Windows-1251 form that was read.
  for (const auto& [index, text] : profile.unicodeKeys) keys[static_cast<qsizetype>(index)] = QString::fromStdString(text);
  quintrel::SetListItems(lbValues, keys);
  ProfComment->setPlainText(fromCodePage(profile.description));
  // CurrProfileFile is set only once the file was found.
  CurrProfileFile = path;
  GB->setTitle(kCaptionPrefix + QFile::decodeName(QByteArray::fromStdString(fileNameOf(path))));
  for (QListWidget* list : {lbExtensions, lbValues}) {
    if (list->count() == 0) continue;
    quintrel::SortListOnce(list);
    // Signals are blocked here, so the edit boxes stay empty after the load.
    selectRowQuietly(list, 0);
  }
  chbKeyWords->setChecked(profile.keyWords);
  chbCaseSens->setChecked(profile.caseSensitive);
  chbUtf->setChecked(profile.utfEncodings);
  // setChecked emits toggled only when the state changes, so the enabled states are set explicitly
  // for an unchanged check box.
  chbKeyWordsClick();
  return true;
}

bool TfmMain::SaveProfile(const std::string& path) {
  quintrel::Profile profile;
  profile.utfEncodings = chbUtf->isChecked();
  std::optional<std::vector<std::string>> masks = itemsInCodePage(lbExtensions);
  std::optional<std::vector<std::string>> keys =
      itemsInCodePage(lbValues, profile.utfEncodings ? &profile.unicodeKeys : nullptr);
  const quintrel::cp1251::Encoded description = quintrel::cp1251::fromUtf8(descriptionText(ProfComment).toStdString());
  // All three parts are converted before the check, and nothing is written if any of them fails.
  if (!masks || !keys || !description.ok) return false;
  profile.masks = std::move(*masks);
  profile.keys = std::move(*keys);
  profile.description = description.text;
  profile.keyWords = chbKeyWords->isChecked();
  profile.caseSensitive = chbCaseSens->isChecked();
  if (!quintrel::saveProfileFile(path, profile).ok) return false;
  // The refresh makes a newly created file appear in the list.
  refreshProfList();
  return true;
}

void TfmMain::chbKeyWordsClick() {
  // Case sensitivity and the UTF encodings only apply to the key filter, so their boxes follow its
  // state.
  chbCaseSens->setEnabled(chbKeyWords->isChecked());
  chbUtf->setEnabled(chbKeyWords->isChecked());
}

void TfmMain::ProfListDblClick() {
  if (!LoadProfile(selectedProfilePath())) {
    dialogs_.message(this, QStringLiteral("Ошибка при загрузке профиля!"), kErrorCaption,
                     quintrel::Dialogs::Icon::Warning);
  }
}

void TfmMain::btSaveProfClick() {
  const auto refuse = [this](const QString& text) {
    dialogs_.message(this, text, kErrorCaption, quintrel::Dialogs::Icon::Warning);
  };
  // Returns the void result of refuse, so the click ends right after the message.
  if (lbExtensions->count() == 0) return refuse(QStringLiteral("Необходимо задать расширения файлов!"));
  // The file holds the description in Windows-1251: a character it lacks is refused before a
  // name is asked for.
  const quintrel::cp1251::Encoded description = quintrel::cp1251::fromUtf8(descriptionText(ProfComment).toStdString());
  if (!description.ok) {
    const char32_t character = description.unrepresentable;
    return refuse(QStringLiteral("Описание профиля содержит символ «%1», которого нет в кодировке Windows-1251!")
                      .arg(QString::fromUcs4(&character, 1)));
  }
  // The current profile's name without its four last characters, the extension.
  QString proposal = QFile::decodeName(QByteArray::fromStdString(fileNameOf(CurrProfileFile)));
  // "Work.pfl" becomes "Work". With no current profile the name is empty, and chop leaves it
  // empty.
  proposal.chop(4);
  const std::optional<QString> name =
      dialogs_.inputText(this, QStringLiteral("Имя профиля"), QStringLiteral("Введите имя профиля без расширения:"),
                         proposal, kMaxProfileNameLength);
  if (!name) return;
  // A name made only of blanks is refused even if it is a valid file name.
  if (stripped(*name).isEmpty() || !quintrel::IsValidFileName(*name)) {
    return refuse(QStringLiteral("Некорректное имя профиля!"));
  }
  const std::string path = ProfilesDir() + "/" + QFile::encodeName(*name).toStdString() + ".pfl";
  if (!SaveProfile(path)) return refuse(QStringLiteral("Ошибка при сохранении профиля!"));
  // The saved file is selected and then read back, so the editor shows the sorted, converted
  // contents as stored.
  selectProfile(QFile::decodeName(QByteArray::fromStdString(fileNameOf(path))));
  if (!LoadProfile(path)) refuse(QStringLiteral("Ошибка при загрузке профиля!"));
}

void TfmMain::btDelProfClick() {
  const auto refuse = [this](const QString& text) {
    dialogs_.message(this, text, kErrorCaption, quintrel::Dialogs::Icon::Warning);
  };
  const std::string path = selectedProfilePath();
  // An empty selection gives an empty path here.
  if (!quintrel::fileExists(path)) return refuse(QStringLiteral("Файл профиля не найден!"));
  if (!quintrel::DeleteToRecycleBin(this, path, true, dialogs_)) {
    return refuse(QStringLiteral("Ошибка при удалении  профиля!"));
  }
  // The editor is emptied whichever profile was deleted, then refilled by the load at the end.
  ClearProfileEditor();
  refreshProfList();
  if (CurrProfileFile == path) {
    // The current profile is gone: the first one left takes its place.
    if (ProfList->count() == 0) return;
    selectRowQuietly(ProfList, 0);
  } else {
    // Another one is gone: the current profile is read again from its file.
    selectProfile(QFile::decodeName(QByteArray::fromStdString(fileNameOf(CurrProfileFile))));
    // If the current profile is no longer listed, the editor stays empty.
    if (quintrel::SelectedRow(ProfList) < 0) return;
  }
  // Loads either the first remaining profile or the current profile again, whichever was selected
  // above.
  if (!LoadProfile(selectedProfilePath())) refuse(QStringLiteral("Ошибка при загрузке профиля!"));
}
