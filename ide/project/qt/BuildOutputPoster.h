// The builder's output on the user-interface thread: an IBuildOutput whose
// Show, called on the build worker, posts each batch to the thread of a
// context object with a queued call, where the deliver function writes it
// into the output window (the Build tab's lines, msg_out's forms, the
// warning prompt, the class view). Batches arrive in the order shown; one
// posted after the context is gone is dropped.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "ide/project/BuildOutput.h"

namespace ide {

class CBuildOutputPoster : public IBuildOutput {
 public:
  using Deliver = std::function<void(const std::vector<BuildMessage>&)>;
  CBuildOutputPoster(QObject* context, Deliver deliver);

  using IBuildOutput::Show;
  void Show(const std::vector<BuildMessage>& batch) override;

 private:
  QPointer<QObject> context_;
  Deliver deliver_;
};

}  // namespace ide
