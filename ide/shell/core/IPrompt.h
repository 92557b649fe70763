// The message-box seam. The Qt program shows a QMessageBox with plain text;
// tests and scripts answer through CScriptedPrompt, which records every
// question it was asked.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ide {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Warning, Question, Error };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptRequest {
  std::string caption;  // the window title (the application title when empty)
  std::string text;
  PromptButtons buttons = PromptButtons::Ok;
  PromptIcon icon = PromptIcon::None;
};

class IPrompt {
 public:
  virtual ~IPrompt() = default;
  virtual PromptAnswer Ask(const PromptRequest& request) = 0;
};

// The button a box takes when the user just presses Enter: its first one.
PromptAnswer DefaultAnswer(PromptButtons buttons);
// Whether `answer` is one of the box's buttons.
bool AnswerFits(PromptButtons buttons, PromptAnswer answer);
// "yes", "no", "cancel", "ok"; the parse is case-insensitive.
const char* AnswerName(PromptAnswer answer);
bool ParseAnswer(const std::string& word, PromptAnswer& answer);

// Answers from a queue; an empty queue, or a queued answer the box does not
// have, gives the box's default button. Every question is recorded, and an
// optional listener hears each one with its answer.
class CScriptedPrompt : public IPrompt {
 public:
  struct Record {
    PromptRequest request;
    PromptAnswer answer;
  };

  PromptAnswer Ask(const PromptRequest& request) override;

  void QueueAnswer(PromptAnswer answer) { answers_.push_back(answer); }
  const std::vector<Record>& Records() const { return records_; }
  std::size_t PendingAnswers() const { return answers_.size(); }
  void Clear() { records_.clear(); answers_.clear(); }
  void SetListener(std::function<void(const Record&)> listener) { listener_ = std::move(listener); }

 private:
  std::deque<PromptAnswer> answers_;
  std::vector<Record> records_;
  std::function<void(const Record&)> listener_;
};

}  // namespace ide
