#pragma once

// The timing of an emulated disk. A read request arrives (Submit), its bytes
// are fetched from wherever the emulation keeps them, and then it waits until
// the modelled disk would have delivered them (Complete). Thread-safe: every
// request is a thread of its own.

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
  Clock::time_point arrival;  // set by Submit
  Clock::time_point finish;   // set when the disk schedules it
  bool scheduled = false;
  std::condition_variable chosen;
};

class Disk {
 public:
  virtual ~Disk() = default;
  // The request has arrived; it must be completed by the same thread.
  virtual void Submit(Request& request) = 0;
  // Returns when the disk has delivered the request's bytes.
  virtual void Complete(Request& request) = 0;
};

std::unique_ptr<Disk> MakeDisk(const Profile& profile);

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
