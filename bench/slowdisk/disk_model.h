#pragma once

// The timing of an emulated disk. A read request arrives (Submit), its bytes
// are fetched from wherever the emulation keeps them, and then it waits until
// the modelled disk would have delivered them (Complete). Thread-safe: every
// request is a thread of its own. The disk keeps its own timeline, which
// tells what it served however late the threads ran.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace slowdisk {

using Clock = std::chrono::steady_clock;

// What a disk is made of: `channels` that each serve one request at a time,
// a request taking `latency` and then its bytes at `bytes_per_second` over a
// link the channels share; or, when `spinning`, one head whose seeks and turns
// take the place of the latency.
struct Profile {
  int channels = 1;
  bool spinning = false;
  std::chrono::nanoseconds latency{0};
  double bytes_per_second = 0;
};

// "hdd", "sata", "nvme", or "K,MICROSECONDS,MB_PER_SECOND" (MB = 10^6 bytes).
std::optional<Profile> ParseProfile(std::string_view text);

// One request's place in the disk's queue; lives while the request does.
struct Request {
  uint64_t position = 0;  // the first byte's place on the disk
  uint64_t bytes = 0;
  Clock::time_point arrival;  // when it reached the disk: set before Submit
  Clock::time_point finish;   // set when the disk schedules it
  bool scheduled = false;
  std::condition_variable chosen;
};

// What the disk's own timeline holds so far: how long it had a request to
// serve, and how many requests paid a seek (on a spinning disk).
struct Timeline {
  std::chrono::nanoseconds busy{0};
  uint64_t seeks = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;
  // The request has arrived; it must be completed by the same thread.
  virtual void Submit(Request& request) = 0;
  // Returns when the disk has delivered the request's bytes.
  virtual void Complete(Request& request) = 0;
  virtual Timeline Served() = 0;
};

std::unique_ptr<Disk> MakeDisk(const Profile& profile);

// The disk behind a gate that holds arriving requests until `count` of them
// wait, then hands them over together, as arrived at one instant: so many
// reach the disk at once, however the machine ran their threads. A batch
// still short after 10 s (a count that never comes) goes over as it is.
std::unique_ptr<Disk> Gathering(std::unique_ptr<Disk> disk, uint64_t count);

// What the disk served, for the report at the end.
struct Counters {
  std::atomic<uint64_t> requests{0};
  std::atomic<uint64_t> bytes{0};
  std::atomic<uint64_t> in_flight{0};
  std::atomic<uint64_t> most_in_flight{0};

  void Arrived(uint64_t byte_count);
  void Left() { --in_flight; }
};

}  // namespace slowdisk
