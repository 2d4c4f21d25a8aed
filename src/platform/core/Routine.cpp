#include "platform/core/Routine.h"

#include <array>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

namespace {
// Freed coroutine frames by size class (64-byte steps up to 4 KiB); larger ones go straight to
// the heap. Per thread, as engines are: a frame is freed on the thread that made it.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;
struct FrameCache {
  std::array<std::vector<void*>, kFrameClasses> free;
  ~FrameCache() {
    for (auto& list : free)
      for (void* p : list) ::operator delete(p);
  }
};
thread_local FrameCache tFrames;
std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c < kFrameClasses && !tFrames.free[c].empty()) {
    void* p = tFrames.free[c].back();
    tFrames.free[c].pop_back();
    return p;
  }
  return ::operator new(c < kFrameClasses ? c * kFrameStep : size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  try {
    tFrames.free[c].push_back(frame);
  } catch (...) {
    ::operator delete(frame);
  }
}

void Routine::promise_type::unhandled_exception() {
  // A routine that throws ends; the game keeps running, and the log says why.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("timed routine ended by an error: ") + e.what());
  } catch (...) {
    Log::Error("timed routine ended by an unknown error");
  }
  wait = Wait::None;
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = Wait::Scaled;
  until = Engine::Get().time().time + static_cast<double>(w.seconds);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitRealtime w) {
  wait = Wait::Realtime;
  until = Engine::Get().time().unscaledTime + static_cast<double>(w.seconds);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  frame = Engine::Get().time().frameCount;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFixedStep) {
  wait = Wait::FixedStep;
  frame = Engine::Get().time().fixedStepCount;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(Routine&& c) {
  child = c.Release();
  wait = child ? Wait::Child : Wait::Frame;
  frame = Engine::Get().time().frameCount;
  return {};
}

}  // namespace gw
