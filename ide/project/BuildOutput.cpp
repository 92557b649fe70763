// The cancel token on an eventfd, which a poll on a tool's pipe also waits for.
#include "ide/project/BuildOutput.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ide {

CBuildCancelToken::CBuildCancelToken() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CBuildCancelToken::~CBuildCancelToken() {
  if (wake_ >= 0) ::close(wake_);
}

bool CBuildCancelToken::Cancel() {
  if (cancelled_.exchange(true)) return false;
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  }
  return true;
}

}  // namespace ide
