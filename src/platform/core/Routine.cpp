#include "platform/core/Routine.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every frame goes to the heap and back, so that a use of a finished
// routine's frame is caught instead of landing in a recycled one.
void* Routine::promise_type::operator new(std::size_t size) { return ::operator new(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t) noexcept { ::operator delete(frame); }
#else
namespace {
// Freed coroutine frames by size class (64-byte steps up to 4 KiB), each class a list threaded
// through the freed frames themselves; larger frames go straight to the heap. Per thread, as
// engines are, and trivially destructible, so that a frame freed late at exit still has a list.
// An empty class takes a whole slab of frames at once: the routines an enemy keeps running for
// its life (one per enemy woken) then come from the slab its first one took, instead of each
// new enemy reaching the heap. Slabs are kept for the thread's life; their frames circulate.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;
thread_local void* tFreeFrames[kFrameClasses] = {};
constexpr std::size_t kSlabBytes = 16 * 1024;
constexpr std::size_t kSlabMinFrames = 8;
constexpr std::size_t kSlabMaxFrames = 64;
std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }

// Carves a new slab into frames of class `c` and returns the first; the rest go on its list.
void* TakeSlab(std::size_t c) {
  const std::size_t bytes = c * kFrameStep;
  const std::size_t frames = std::clamp(kSlabBytes / bytes, kSlabMinFrames, kSlabMaxFrames);
  auto* slab = static_cast<std::byte*>(::operator new(frames * bytes));
  for (std::size_t i = frames - 1; i > 0; --i) {
    void* frame = slab + i * bytes;
    *static_cast<void**>(frame) = tFreeFrames[c];
    tFreeFrames[c] = frame;
  }
  return slab;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) return ::operator new(size);
  if (void* p = tFreeFrames[c]) {
    tFreeFrames[c] = *static_cast<void**>(p);
    return p;
  }
  return TakeSlab(c);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  *static_cast<void**>(frame) = tFreeFrames[c];
  tFreeFrames[c] = frame;
}
#endif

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
