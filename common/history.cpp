#include "common/history.h"

#include <algorithm>
#include <iterator>

namespace common {
namespace {

// A step in the log: its flags (1: the length changed, 2: the whole content
// was replaced); with the first flag the
// old and the new length and the tail (the bytes beyond the shorter one, of
// whichever content is the longer); then its runs, each as the distance from
// the end of the run before, its length, the old bytes and the new bytes.
constexpr std::uint64_t kResized = 1;
constexpr std::uint64_t kWhole = 2;

void PutNumber(std::vector<std::uint8_t>& log, std::uint64_t n) {
  while (n >= 0x80) {
    log.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  log.push_back(static_cast<std::uint8_t>(n));
}

void PutBytes(std::vector<std::uint8_t>& log, std::span<const std::uint8_t> bytes) {
  log.insert(log.end(), bytes.begin(), bytes.end());
}

// Reads what PutNumber and PutBytes wrote; the log is our own, so it is
// trusted to be whole.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool Done() const { return at_ >= data_.size(); }
  std::uint64_t Number() {
    std::uint64_t n = 0;
    for (int shift = 0; at_ < data_.size(); shift += 7) {
      const std::uint8_t byte = data_[at_++];
      n |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    return n;
  }
  std::span<const std::uint8_t> Take(std::size_t n) {
    const auto part = data_.subspan(at_, n);
    at_ += n;
    return part;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

struct StepView {
  bool resized = false;
  bool whole = false;
  std::uint32_t old_size = 0, new_size = 0;
  std::span<const std::uint8_t> tail;
  Reader runs{{}};
};

StepView View(std::span<const std::uint8_t> step) {
  StepView view;
  Reader reader(step);
  const std::uint64_t flags = reader.Number();
  view.resized = (flags & kResized) != 0;
  view.whole = (flags & kWhole) != 0;
  if (view.resized) {
    view.old_size = static_cast<std::uint32_t>(reader.Number());
    view.new_size = static_cast<std::uint32_t>(reader.Number());
    view.tail = reader.Take(std::max(view.old_size, view.new_size) -
                            std::min(view.old_size, view.new_size));
  }
  view.runs = reader;
  return view;
}

// Calls f(pos, old, new) for each run of a step, in ascending order.
template <typename F>
void ForEachRun(Reader runs, F f) {
  std::uint64_t end = 0;
  while (!runs.Done()) {
    const std::uint64_t pos = end + runs.Number();
    const std::size_t size = runs.Number();
    const auto old_bytes = runs.Take(size);
    const auto new_bytes = runs.Take(size);
    f(static_cast<std::uint32_t>(pos), old_bytes, new_bytes);
    end = pos + size;
  }
}

// Appends runs for the bytes of [from, from + old.size()) where `old` and
// `now` differ; `end` is the end of the last run written.
void PutDifferences(std::vector<std::uint8_t>& log, std::uint32_t from,
                    std::span<const std::uint8_t> old, std::span<const std::uint8_t> now,
                    std::uint64_t& end) {
  std::size_t i = 0;
  while (i < old.size()) {
    i = static_cast<std::size_t>(std::mismatch(old.begin() + i, old.end(), now.begin() + i).first -
                                 old.begin());
    if (i == old.size()) break;
    std::size_t j = i;
    while (j < old.size() && old[j] != now[j]) ++j;
    const std::uint64_t pos = from + i;
    PutNumber(log, pos - end);
    PutNumber(log, j - i);
    PutBytes(log, old.subspan(i, j - i));
    PutBytes(log, now.subspan(i, j - i));
    end = pos + (j - i);
    i = j;
  }
}

}  // namespace

void History::Clear() {
  log_ = {};
  ends_ = {};
  done_ = 0;
  open_.clear();
  saved_at_ = 0;
  saved_.reset();
  unsaved_ = false;
}

void History::End(std::span<const std::uint8_t> bytes) {
  if (depth_ == 0 || --depth_ > 0 || open_.empty()) return;
  const std::size_t start = log_.size();
  PutNumber(log_, 0);
  std::uint64_t end = 0;
  for (const auto& [pos, old] : open_)
    PutDifferences(log_, pos, old, bytes.subspan(pos, old.size()), end);
  open_.clear();
  Changed();
  if (log_.size() == start + 1) {  // it wrote back what was there
    log_.resize(start);
    return;
  }
  ends_.push_back(log_.size());
  ++done_;
}

void History::Record(std::span<const std::uint8_t> bytes, std::uint32_t pos,
                     std::span<const std::uint8_t> incoming) {
  if (done_ < ends_.size()) DropRedo(bytes);
  Changed();
  // The run this write makes, joined with the runs it overlaps or touches;
  // each position keeps the old byte it had before the step.
  const std::uint64_t lo = pos, hi = lo + incoming.size();
  auto first = open_.upper_bound(pos);
  if (first != open_.begin()) {
    const auto before = std::prev(first);
    if (before->first + before->second.size() >= lo) first = before;
  }
  std::uint64_t from = lo, to = hi;
  auto last = first;
  for (; last != open_.end() && last->first <= hi; ++last) {
    from = std::min<std::uint64_t>(from, last->first);
    to = std::max<std::uint64_t>(to, last->first + last->second.size());
  }
  std::vector<std::uint8_t> old(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                bytes.begin() + static_cast<std::ptrdiff_t>(to));
  for (auto run = first; run != last; ++run)
    std::copy(run->second.begin(), run->second.end(),
              old.begin() + static_cast<std::ptrdiff_t>(run->first - from));
  open_.erase(first, last);
  open_.emplace(static_cast<std::uint32_t>(from), std::move(old));
}

void History::RecordWhole(std::span<const std::uint8_t> bytes,
                          std::span<const std::uint8_t> incoming) {
  if (std::ranges::equal(bytes, incoming)) return;
  if (done_ < ends_.size()) DropRedo(bytes);
  const bool resized = bytes.size() != incoming.size();
  const std::size_t common = std::min(bytes.size(), incoming.size());
  PutNumber(log_, kWhole | (resized ? kResized : 0));
  if (resized) {
    PutNumber(log_, bytes.size());
    PutNumber(log_, incoming.size());
    PutBytes(log_, (bytes.size() > common ? bytes : incoming).subspan(common));
  }
  std::uint64_t end = 0;
  PutDifferences(log_, 0, bytes.first(common), incoming.first(common), end);
  ends_.push_back(log_.size());
  ++done_;
  Changed();
}

StepResult History::Apply(std::size_t step, bool forward, std::vector<std::uint8_t>& bytes) {
  const std::size_t begin = step == 0 ? 0 : ends_[step - 1];
  const StepView view =
      View(std::span<const std::uint8_t>(log_).subspan(begin, ends_[step] - begin));
  StepResult result;
  result.done = true;
  result.whole = view.whole;
  ForEachRun(view.runs, [&](std::uint32_t pos, auto old_bytes, auto new_bytes) {
    const auto source = forward ? new_bytes : old_bytes;
    std::ranges::copy(source, bytes.begin() + pos);
    result.ranges.push_back({pos, static_cast<std::uint32_t>(source.size())});
  });
  if (view.resized) {
    const std::uint32_t from = forward ? view.old_size : view.new_size;
    const std::uint32_t to = forward ? view.new_size : view.old_size;
    bytes.resize(to);
    if (to > from) std::ranges::copy(view.tail, bytes.begin() + from);
    result.resized = true;
  }
  Changed();
  return result;
}

StepResult History::Undo(std::vector<std::uint8_t>& bytes) {
  if (!CanUndo()) return {};
  StepResult result = Apply(done_ - 1, false, bytes);
  --done_;
  return result;
}

StepResult History::Redo(std::vector<std::uint8_t>& bytes) {
  if (!CanRedo()) return {};
  StepResult result = Apply(done_, true, bytes);
  ++done_;
  return result;
}

void History::MarkSaved(std::span<const std::uint8_t> bytes) {
  if (depth_ > 0) {
    // The writes so far become a step of their own; the rest of the open
    // step follows as another.
    const int depth = depth_;
    depth_ = 1;
    End(bytes);
    depth_ = depth;
  }
  saved_at_ = done_;
  saved_.reset();
  unsaved_ = false;
}

bool History::Unsaved(std::span<const std::uint8_t> bytes) const {
  if (!unsaved_) {
    if (saved_at_ == done_ && !saved_ && open_.empty()) {
      unsaved_ = false;
    } else {
      const Saved saved = SavedContent(bytes);
      unsaved_ = saved.size != bytes.size() ||
                 std::ranges::any_of(saved.bytes, [&](const auto& b) { return bytes[b.first] != b.second; });
    }
  }
  return *unsaved_;
}

std::vector<std::uint8_t> History::SavedBytes(std::span<const std::uint8_t> bytes) const {
  const Saved saved = SavedContent(bytes);
  std::vector<std::uint8_t> content(bytes.begin(), bytes.end());
  content.resize(saved.size);
  for (const auto& [pos, byte] : saved.bytes) content[pos] = byte;
  return content;
}

History::Saved History::SavedContent(std::span<const std::uint8_t> bytes) const {
  // Every position that may differ, with its byte on disk (or none: beyond
  // the length on disk); of several, the one nearest the state on disk,
  // which has the lowest order.
  struct Entry {
    std::uint32_t pos;
    std::uint32_t order;
    std::uint8_t byte;
    bool present;
  };
  std::vector<Entry> entries;
  std::uint32_t order = 0;
  std::optional<std::uint32_t> size;
  if (saved_) {
    size = saved_->size;
    for (const auto& [pos, byte] : saved_->bytes) entries.push_back({pos, order, byte, true});
    ++order;
  }
  // A step seen from the state on disk: before it (its old side) when the
  // state on disk comes first, else after it (its new side).
  const auto visit = [&](std::size_t step, bool old_side) {
    const std::size_t begin = step == 0 ? 0 : ends_[step - 1];
    const StepView view =
        View(std::span<const std::uint8_t>(log_).subspan(begin, ends_[step] - begin));
    if (view.resized) {
      const std::uint32_t here = old_side ? view.old_size : view.new_size;
      const std::uint32_t there = old_side ? view.new_size : view.old_size;
      if (!size) size = here;
      for (std::uint32_t i = std::min(here, there); i < std::max(here, there); ++i) {
        const bool present = here > there;
        entries.push_back({i, order, present ? view.tail[i - std::min(here, there)] : std::uint8_t{0},
                           present});
      }
    }
    ForEachRun(view.runs, [&](std::uint32_t pos, auto old_bytes, auto new_bytes) {
      const auto side = old_side ? old_bytes : new_bytes;
      for (std::size_t i = 0; i < side.size(); ++i)
        entries.push_back({static_cast<std::uint32_t>(pos + i), order, side[i], true});
    });
    ++order;
  };
  if (saved_at_ <= done_) {
    for (std::size_t step = saved_at_; step < done_; ++step) visit(step, true);
  } else {
    for (std::size_t step = saved_at_; step-- > done_;) visit(step, false);
  }
  // What the open step wrote over: the content after the steps done.
  for (const auto& [pos, old] : open_)
    for (std::size_t i = 0; i < old.size(); ++i)
      entries.push_back({static_cast<std::uint32_t>(pos + i), order, old[i], true});

  std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
    return a.pos != b.pos ? a.pos < b.pos : a.order < b.order;
  });
  Saved saved;
  saved.size = size.value_or(static_cast<std::uint32_t>(bytes.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (i > 0 && entries[i - 1].pos == e.pos) continue;
    if (e.present && e.pos < saved.size) saved.bytes.emplace_back(e.pos, e.byte);
  }
  return saved;
}

void History::DropRedo(std::span<const std::uint8_t> bytes) {
  if (saved_at_ > done_) {
    // The state on disk lies among the steps dropped: keep, beside the
    // content now, the bytes in which it differs.
    Saved saved = SavedContent(bytes);
    std::erase_if(saved.bytes, [&](const auto& b) {
      return b.first < bytes.size() && bytes[b.first] == b.second;
    });
    saved_ = std::move(saved);
    saved_at_ = done_;
  }
  ends_.resize(done_);
  log_.resize(done_ == 0 ? 0 : ends_.back());
}

std::size_t History::Footprint() const {
  std::size_t total = log_.capacity() + ends_.capacity() * sizeof(std::uint64_t);
  if (saved_) total += saved_->bytes.capacity() * sizeof(saved_->bytes[0]);
  for (const auto& [pos, old] : open_) total += old.capacity() + 64;  // with the map's node
  return total;
}

}  // namespace common
