#pragma once
// Stand-ins for the window's modal dialogs and shell services: they record every call and answer
// from a script, so that no test ever blocks on a real modal dialog.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "widgets/dialogs.h"
#include "widgets/shell_services.h"

namespace quintrel::testing {

class FakeDialogs : public Dialogs {
 public:
  struct Call {
    enum class Kind { Message, Question, OpenFile, ChooseFolder, InputText };
    Kind kind;
    QString text;     // message and question; the filter for openFile; the prompt for inputText
    QString caption;  // message, question and inputText
    Icon icon = Icon::None;
    QString proposal = {};  // inputText
    int maxLength = 0;      // inputText
  };

  void message(QWidget*, const QString& text, const QString& caption, Icon icon) override {
    calls.push_back({Call::Kind::Message, text, caption, icon});
    if (onMessage) onMessage(text);
  }
  bool question(QWidget*, const QString& text, const QString& caption, Icon icon) override {
    calls.push_back({Call::Kind::Question, text, caption, icon});
    if (questionAnswers.empty()) return false;
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
  }
  std::optional<QString> openFile(QWidget*, const QString& filter) override {
    calls.push_back({Call::Kind::OpenFile, filter, {}, Icon::None});
    return takeChoice(fileAnswers);
  }
  std::optional<QString> chooseFolder(QWidget*) override {
    calls.push_back({Call::Kind::ChooseFolder, {}, {}, Icon::None});
    return takeChoice(folderAnswers);
  }

  std::optional<QString> inputText(QWidget*, const QString& caption, const QString& prompt, const QString& proposal,
                                   int maxLength) override {
    calls.push_back({Call::Kind::InputText, prompt, caption, Icon::None, proposal, maxLength});
    return takeChoice(inputAnswers);
  }

  // The calls of one kind, in order.
  std::vector<Call> callsOf(Call::Kind kind) const {
    std::vector<Call> result;
    for (const Call& call : calls) {
      if (call.kind == kind) result.push_back(call);
    }
    return result;
  }
  std::vector<Call> messages() const { return callsOf(Call::Kind::Message); }
  void clear() { calls.clear(); }

  std::vector<Call> calls;
  // Scripted answers, used front first; when they run out: No, and Cancel for the other dialogs.
  std::deque<bool> questionAnswers;
  std::deque<std::optional<QString>> fileAnswers;
  std::deque<std::optional<QString>> folderAnswers;
  std::deque<std::optional<QString>> inputAnswers;
  // Runs while a message box would be open (to act "inside" it).
  std::function<void(const QString& text)> onMessage;

 private:
  // The next scripted choice, or Cancel. Swapped out rather than copied: GCC 12 warns, wrongly, of
  // an uninitialised QString when a std::optional<QString> is copied out of a container.
  static std::optional<QString> takeChoice(std::deque<std::optional<QString>>& answers) {
    std::optional<QString> answer;
    if (!answers.empty()) {
      answer.swap(answers.front());
      answers.pop_front();
    }
    return answer;
  }
};

class FakeShell : public ShellServices {
 public:
  void open(const std::string& path) override { opened.push_back(path); }
  std::vector<std::string> opened;
};

}  // namespace quintrel::testing
