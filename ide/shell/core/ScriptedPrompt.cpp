// The scripted prompt and the small helpers of prompt answers.
#include "ide/shell/core/IPrompt.h"

#include <strings.h>

namespace ide {

// Answers questions from a prepared queue and converts between answers and their words. Ask starts
// from the default for the buttons, lets the front of the queue replace it when it fits, then
// records the result and reports it to the listener.
PromptAnswer DefaultAnswer(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::Ok:
    case PromptButtons::OkCancel: return PromptAnswer::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel: return PromptAnswer::Yes;
  }
  return PromptAnswer::Ok;
}

bool AnswerFits(PromptButtons buttons, PromptAnswer answer) {
  switch (buttons) {
    case PromptButtons::Ok: return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel: return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo: return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    // Of the four answers only Ok has no button here, so ruling it out is enough.
    case PromptButtons::YesNoCancel: return answer != PromptAnswer::Ok;
  }
  return false;
}

const char* AnswerName(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::Ok: return "ok";
    case PromptAnswer::Cancel: return "cancel";
    case PromptAnswer::Yes: return "yes";
    case PromptAnswer::No: return "no";
  }
  return "ok";
}

bool ParseAnswer(const std::string& word, PromptAnswer& answer) {
  static const PromptAnswer all[] = {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Yes,
                                     PromptAnswer::No};
  for (PromptAnswer a : all) {
    // Matching against AnswerName keeps reading and writing on one spelling; case is ignored, so
    // "YES" reads as Yes.
    if (strcasecmp(word.c_str(), AnswerName(a)) == 0) {
      answer = a;
      return true;
    }
  }
  return false;
}

PromptAnswer CScriptedPrompt::Ask(const PromptRequest& request) {
  PromptAnswer answer = DefaultAnswer(request.buttons);
  if (!answers_.empty()) {
    if (AnswerFits(request.buttons, answers_.front())) answer = answers_.front();
    // The answer is used up even when it did not fit: a queued Ok for a YesNo question gives Yes,
    // and the next question takes the next entry.
    answers_.pop_front();
  }
  records_.push_back({request, answer});
  if (listener_) listener_(records_.back());
  return answer;
}

}  // namespace ide
