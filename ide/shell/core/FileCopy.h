// The two file copies of the temporary twins: a copy that refuses an
// existing target, and an atomic write-back that keeps the target's mode.
#pragma once

#include <string>

namespace ide {

// Copies `from` to the new file `to`; false (nothing left behind) when `to`
// exists or either file cannot be used. `error` gets the system's reason.
bool CopyToNewFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// Writes the bytes of `from` over `to` through a temporary file beside it and
// a rename, keeping the mode of `to`; the file gets a new modification time.
// False (the old `to` untouched) on failure.
bool CopyOverAtomic(const std::string& from, const std::string& to, std::string* error = nullptr);

}  // namespace ide
