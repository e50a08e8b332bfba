// The settings file: read at window creation, written at window destruction.
#include <QFile>
#include <QListWidget>
#include <QSignalBlocker>
#include <stdexcept>

#include "core/settings_file.h"
#include "main/fmMain.h"
#include "main/window_rules.h"
#include "platform/file_info.h"

std::string TfmMain::SettingsFile() const { return DataDir + "/Settings.ini"; }

void TfmMain::ReadSettings() {
  // A missing or unreadable file gives the defaults, silently.
  const quintrel::StoredSettings stored = readStoredSettings(quintrel::readIniFile(SettingsFile()).file);

  QStringList recent;
  for (const std::string& path : stored.recentPaths) recent.append(QFile::decodeName(QByteArray::fromStdString(path)));
  quintrel::pruneRecentPaths(recent, quintrel::isExistingFolder);
  setRecentPaths(recent);

  // The window's minimum size raises either value.
  resize(width(), stored.height);
  resize(stored.width, height());
  setFilePanelWidth(stored.filePanelWidth);

  CurrProfileFile = stored.currentProfile;
  if (quintrel::fileExists(CurrProfileFile)) {
    // The profile of that name in the profile folder is loaded, as a double click loads it.
    const std::size_t slash = CurrProfileFile.rfind('/');
    selectProfile(QFile::decodeName(QByteArray::fromStdString(CurrProfileFile.substr(slash + 1))));
    ProfListDblClick();
  } else if (ProfList->count() > 0) {
    const QSignalBlocker quiet(ProfList);
    ProfList->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  }
}

void TfmMain::WriteSettings() {
  QStringList recent = recentPaths();
  quintrel::pruneRecentPaths(recent, quintrel::isExistingFolder);
  setRecentPaths(recent);

  quintrel::StoredSettings stored;
  for (const QString& path : recent) stored.recentPaths.push_back(QFile::encodeName(path).toStdString());
  // A maximised or minimised window stores its normal size, so that the next start is a normal
  // window that fits the screen.
  const QSize size = normalGeometry().isValid() ? normalGeometry().size() : this->size();
  stored.height = size.height();
  stored.width = size.width();
  stored.currentProfile = CurrProfileFile;
  stored.filePanelWidth = Panel4->width();

  const quintrel::IniWriteResult written =
      quintrel::updateIniFile(SettingsFile(), [&](quintrel::IniFile& file) { storeSettings(file, stored); });
  if (!written.ok) throw std::runtime_error("Unable to write to " + SettingsFile());
}
