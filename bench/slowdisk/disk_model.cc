#include "disk_model.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <utility>
#include <vector>

namespace slowdisk {
namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;

// A 7 200 rpm disk of 2 TB: a seek of the whole surface takes 15 ms, of
// which 1 ms is the settling on the track, and the seek grows with the square
// root of the distance (the arm accelerates, then brakes). A request near the
// end of the last one (the next track, or the same) costs no seek: the head
// waits for the gap to pass under it.
constexpr uint64_t kNearBytes = 256 << 10;
constexpr double kSurfaceBytes = 2e12;
constexpr nanoseconds kSettle = std::chrono::milliseconds(1);
constexpr nanoseconds kFullSeek = std::chrono::milliseconds(14);
constexpr nanoseconds kHalfTurn = nanoseconds(60'000'000'000 / 7'200 / 2);
constexpr double kSpinningBytesPerSecond = 160e6;

nanoseconds TransferTime(uint64_t bytes, double bytes_per_second) {
  return nanoseconds(int64_t(double(bytes) / bytes_per_second * 1e9));
}

// A request that starts up to kNearBytes after the last one's end waits for
// the gap to turn by; any other pays the settling, the seek and, on average,
// half a turn before its first byte comes under the head.
bool IsNear(uint64_t head, uint64_t position) {
  return position >= head && position - head <= kNearBytes;
}

nanoseconds SpinningServiceTime(uint64_t head, uint64_t position, uint64_t bytes) {
  nanoseconds access;
  if (IsNear(head, position)) {
    access = TransferTime(position - head, kSpinningBytesPerSecond);
  } else {
    const double distance = double(position > head ? position - head : head - position);
    const double seek = std::sqrt(std::min(distance / kSurfaceBytes, 1.0));
    access = kSettle + duration_cast<nanoseconds>(kFullSeek * seek) + kHalfTurn;
  }
  return access + TransferTime(bytes, kSpinningBytesPerSecond);
}

void SleepUntil(Clock::time_point when) {
  const auto since_epoch = duration_cast<nanoseconds>(when.time_since_epoch()).count();
  const timespec deadline{time_t(since_epoch / 1'000'000'000), long(since_epoch % 1'000'000'000)};
  // steady_clock is CLOCK_MONOTONIC; an interrupted sleep resumes.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
  }
}

// K channels in front of one link. A request takes the channel that frees
// first, in arrival order, holds it for the latency and then for its turn on
// the link: so the finish time is known on arrival, and nothing wakes anyone.
class ChannelDisk : public Disk {
 public:
  explicit ChannelDisk(const Profile& profile) : profile_(profile) {
    for (int i = 0; i < profile.channels; ++i) free_at_.push(Clock::time_point{});
  }

  void Submit(Request& request) override {
    const std::lock_guard lock(mutex_);
    const Clock::time_point start = std::max(request.arrival, free_at_.top());
    free_at_.pop();
    const Clock::time_point on_link = std::max(start + profile_.latency, link_free_at_);
    request.finish = on_link + TransferTime(request.bytes, profile_.bytes_per_second);
    // Finishes follow the arrivals (the link is shared): the disk is busy
    // for what this one adds past the last.
    timeline_.busy += request.finish - std::max(request.arrival, link_free_at_);
    link_free_at_ = request.finish;
    free_at_.push(request.finish);
  }

  void Complete(Request& request) override { SleepUntil(request.finish); }

  Timeline Served() override {
    const std::lock_guard lock(mutex_);
    return timeline_;
  }

 private:
  const Profile profile_;
  std::mutex mutex_;
  std::priority_queue<Clock::time_point, std::vector<Clock::time_point>,
                      std::greater<Clock::time_point>>
      free_at_;
  Clock::time_point link_free_at_;
  Timeline timeline_;
};

// One head serving the waiting requests in C-LOOK order: upwards from where
// the last one ended, then from the lowest again. The request that finishes
// chooses the next and wakes it alone. Times are kept on the disk's own
// timeline, so a thread that wakes late does not slow the disk down.
class SpinningDisk : public Disk {
 public:
  void Submit(Request& request) override {
    const std::lock_guard lock(mutex_);
    if (busy_) {
      waiting_.emplace(request.position, &request);
      return;
    }
    busy_ = true;
    Schedule(request, std::max(request.arrival, free_at_));
  }

  void Complete(Request& request) override {
    std::unique_lock lock(mutex_);
    request.chosen.wait(lock, [&] { return request.scheduled; });
    lock.unlock();
    SleepUntil(request.finish);
    lock.lock();
    free_at_ = request.finish;
    if (waiting_.empty()) {
      busy_ = false;
      return;
    }
    auto next = waiting_.lower_bound(head_);
    if (next == waiting_.end()) next = waiting_.begin();
    Request& chosen = *next->second;
    waiting_.erase(next);
    Schedule(chosen, std::max(chosen.arrival, free_at_));
    chosen.chosen.notify_one();
  }

  Timeline Served() override {
    const std::lock_guard lock(mutex_);
    return timeline_;
  }

 private:
  void Schedule(Request& request, Clock::time_point start) {
    const nanoseconds service = SpinningServiceTime(head_, request.position, request.bytes);
    request.finish = start + service;
    request.scheduled = true;
    timeline_.busy += service;
    timeline_.seeks += !IsNear(head_, request.position);
    head_ = request.position + request.bytes;
  }

  std::mutex mutex_;
  std::multimap<uint64_t, Request*> waiting_;
  bool busy_ = false;
  Clock::time_point free_at_;
  uint64_t head_ = 0;
  Timeline timeline_;
};

constexpr auto kGatherTimeout = std::chrono::seconds(10);

class GatheringDisk : public Disk {
 public:
  GatheringDisk(std::unique_ptr<Disk> disk, uint64_t count)
      : disk_(std::move(disk)), count_(count) {}

  void Submit(Request& request) override {
    std::unique_lock lock(mutex_);
    const uint64_t batch = batches_;
    gathered_.push_back(&request);
    if (gathered_.size() == count_ ||
        !handed_over_.wait_for(lock, kGatherTimeout, [&] { return batches_ != batch; })) {
      HandOver();
    }
  }

  void Complete(Request& request) override { disk_->Complete(request); }
  Timeline Served() override { return disk_->Served(); }

 private:
  void HandOver() {
    const Clock::time_point now = Clock::now();
    for (Request* request : gathered_) {
      request->arrival = now;
      disk_->Submit(*request);
    }
    gathered_.clear();
    ++batches_;
    handed_over_.notify_all();
  }

  const std::unique_ptr<Disk> disk_;
  const uint64_t count_;
  std::mutex mutex_;
  std::condition_variable handed_over_;
  std::vector<Request*> gathered_;
  uint64_t batches_ = 0;
};

// A positive number that is all of text.
std::optional<double> Number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !(value > 0)) {
    return std::nullopt;
  }
  return value;
}

Profile ChannelProfile(int channels, double microseconds, double megabytes_per_second) {
  return Profile{channels, false, nanoseconds(int64_t(microseconds * 1e3)),
                 megabytes_per_second * 1e6};
}

}  // namespace

std::optional<Profile> ParseProfile(std::string_view text) {
  if (text == "hdd") return Profile{1, true, nanoseconds(0), kSpinningBytesPerSecond};
  if (text == "sata") return ChannelProfile(8, 90, 530);
  if (text == "nvme") return ChannelProfile(32, 70, 3000);
  const size_t first = text.find(',');
  const size_t second = text.find(',', first + 1);
  if (first == text.npos || second == text.npos) return std::nullopt;
  const auto channels = Number(text.substr(0, first));
  const auto microseconds = Number(text.substr(first + 1, second - first - 1));
  const auto megabytes_per_second = Number(text.substr(second + 1));
  if (!channels || !microseconds || !megabytes_per_second || *channels != std::floor(*channels) ||
      *channels > 4096) {
    return std::nullopt;
  }
  return ChannelProfile(int(*channels), *microseconds, *megabytes_per_second);
}

std::unique_ptr<Disk> MakeDisk(const Profile& profile) {
  if (profile.spinning) return std::make_unique<SpinningDisk>();
  return std::make_unique<ChannelDisk>(profile);
}

std::unique_ptr<Disk> Gathering(std::unique_ptr<Disk> disk, uint64_t count) {
  return std::make_unique<GatheringDisk>(std::move(disk), count);
}

void Counters::Arrived(uint64_t byte_count) {
  ++requests;
  bytes += byte_count;
  const uint64_t now = ++in_flight;
  uint64_t most = most_in_flight.load();
  while (now > most && !most_in_flight.compare_exchange_weak(most, now)) {
  }
}

}  // namespace slowdisk
