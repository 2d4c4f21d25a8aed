#include "platform/core/Routine.h"

#include <exception>
#include <new>
#include <string>

#include "platform/core/BlockCache.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

// Frames come and go with every shot and every enemy's wake: they are kept by size for reuse.
void* Routine::promise_type::operator new(std::size_t size) { return BlockCache::Take(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { BlockCache::Give(frame, size); }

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
