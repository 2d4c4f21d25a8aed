#pragma once
// Timed routines: C++20 coroutines that belong to a component and run on game time.
//
//   Routine PlayerHealth::GameOverC() {
//     co_await WaitSeconds{0.5f};
//     ...
//   }
//   StartRoutine(GameOverC());   or   StartRoutine("GameOverC");
//
// A routine runs at once up to its first wait. It ends when it returns, when StopAllRoutines()
// is called, or when its entity is deactivated or destroyed. After every wait, re-resolve any
// Ref you hold: the world may have changed.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace gw {

struct WaitSeconds {  // scaled game time
  float seconds;
};
struct WaitRealtime {  // unscaled time
  float seconds;
};
struct NextFrame {};
struct NextFixedStep {};

class Routine {
 public:
  enum class Wait : uint8_t { None, Scaled, Realtime, Frame, FixedStep, Child };

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0;  // for Scaled/Realtime: time at which to resume
    uint64_t frame = 0;  // for Frame: resume in a later frame than this one
    std::coroutine_handle<promise_type> child;  // for Child: resume when it is done

    // Frames come from the per-thread cache of freed blocks (BlockCache), so that a routine
    // started every shot or every enemy wake does not reach the heap once play is under way.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealtime w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(NextFixedStep);
    // co_await Other() runs the child to completion first (it belongs to the same component).
    std::suspend_always await_transform(Routine&& child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Identifies a started routine, for StopRoutine.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace gw
