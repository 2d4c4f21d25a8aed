#pragma once
// A static that the game names: it lives across scene loads and goes back to its initial value
// when an Engine is created (program start, or a new world in a test). The holder records that
// value itself, so a reset never restates the default and cannot drift from the declaration.
#include <type_traits>
#include <utility>

namespace gw {

class StaticBase {
 public:
  // Puts every Static<T> of the program back to its initial value.
  static void ResetAll();

 protected:
  StaticBase();
  StaticBase(const StaticBase&) = delete;
  StaticBase& operator=(const StaticBase&) = delete;
  ~StaticBase() = default;
  virtual void Reset() = 0;

 private:
  StaticBase* next_ = nullptr;  // intrusive list: needs no constructed container at static init
};

template <class T>
class Static final : public StaticBase {
 public:
  explicit Static(T initial) : value_(initial), initial_(std::move(initial)) {}

  Static& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  operator T&() { return value_; }
  operator const T&() const { return value_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  // Handles held in a static read like the handle itself: `instance->Field`, `instance.get()`,
  // `if (instance)`; other values expose their members through the arrow.
  auto operator->() const
    requires requires(const T& t) { t.get(); }
  {
    return value_.get();
  }
  T* operator->()
    requires(!requires(const T& t) { t.get(); })
  {
    return &value_;
  }
  auto get() const
    requires requires(const T& t) { t.get(); }
  {
    return value_.get();
  }
  decltype(auto) operator*() const
    requires requires(const T& t) { *t; }
  {
    return *value_;
  }
  template <class U>
    requires(!std::is_same_v<U, Static>) && requires(const T& t, const U& u) { t == u; }
  friend bool operator==(const Static& a, const U& b) {
    return a.value_ == b;
  }
  explicit operator bool() const
    requires(!std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>)
  {
    return static_cast<bool>(value_);
  }
  T& operator++() { return ++value_; }
  T& operator--() { return --value_; }
  T operator++(int) { return value_++; }
  T operator--(int) { return value_--; }
  template <class U>
  T& operator+=(const U& u) {
    return value_ += u;
  }
  template <class U>
  T& operator-=(const U& u) {
    return value_ -= u;
  }

 private:
  void Reset() override { value_ = initial_; }
  T value_;
  const T initial_;
};

}  // namespace gw
