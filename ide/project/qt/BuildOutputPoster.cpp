// Posting the builder's batches with QMetaObject::invokeMethod: a queued
// call runs in the context's thread, and Qt discards it with the context.
#include "ide/project/qt/BuildOutputPoster.h"

#include <QMetaObject>

namespace ide {

CBuildOutputPoster::CBuildOutputPoster(QObject* context, Deliver deliver)
    : context_(context), deliver_(std::move(deliver)) {}

void CBuildOutputPoster::Show(const std::vector<BuildMessage>& batch) {
  QObject* context = context_.data();
  if (!context || batch.empty()) return;
  QMetaObject::invokeMethod(
      context, [deliver = deliver_, batch]() { deliver(batch); }, Qt::QueuedConnection);
}

}  // namespace ide
