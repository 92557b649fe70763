// The shared class-name path; see ClassPath.h.
#include "common/mangling/ClassPath.h"

#include <utility>

namespace mangling {

ClassPath& ClassPath::operator=(const ClassPath& other) {
  std::shared_ptr<Entry> kept = other.inner_;  // held first: other may be this path
  release(inner_);
  inner_ = std::move(kept);
  return *this;
}

ClassPath& ClassPath::operator=(ClassPath&& other) noexcept {
  if (this != &other) {
    release(inner_);
    inner_ = std::move(other.inner_);
  }
  return *this;
}

ClassPath::~ClassPath() { release(inner_); }

void ClassPath::push(std::string name) {
  auto entry = std::make_shared<Entry>();
  entry->name = std::move(name);
  entry->depth = size() + 1;
  entry->outer = std::move(inner_);
  inner_ = std::move(entry);
}

void ClassPath::pop() {
  if (!inner_) return;
  std::shared_ptr<Entry> outer = inner_->outer;
  release(inner_);
  inner_ = std::move(outer);
}

void ClassPath::truncate(std::size_t count) {
  while (size() > count) pop();
}

std::vector<std::string> ClassPath::names() const {
  std::vector<std::string> names(size());
  std::size_t i = names.size();
  for (const Entry* entry = inner_.get(); entry; entry = entry->outer.get()) names[--i] = entry->name;
  return names;
}

void ClassPath::release(std::shared_ptr<Entry>& entry) {
  // An entry only this path holds goes with its outer link taken out first,
  // so its destructor has nothing left to release.
  while (entry && entry.use_count() == 1) {
    std::shared_ptr<Entry> outer = std::move(entry->outer);
    entry = std::move(outer);
  }
  entry.reset();
}

}  // namespace mangling
