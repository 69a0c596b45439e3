#pragma once
// Timed routines as C++20 coroutines:
//
//   engine::Routine Blink() {
//     label->SetEnabled(false);            // runs inside StartCoroutine
//     co_await engine::WaitForSeconds(0.5f);  // game time
//     label->SetEnabled(true);
//   }
//   StartCoroutine(Blink());
//
// A routine belongs to the component that started it: it is resumed by the
// frame loop and its frame is destroyed with that component (destroyed, or its
// scene unloaded), so nothing it captured is touched afterwards.
#include <exception>
#include <utility>

// Some toolchains still ship the coroutine library only under
// <experimental/coroutine> (the web build's libc++); the compiler side is the
// same, so the few names used here are taken from wherever they live.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::co
#endif

namespace engine {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;          // game time for Seconds
  long long afterFrame = 0;  // frame number the wait was entered in
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_{};
};

namespace detail {
// Current game time and frame number, supplied by the World.
double RoutineClock();
long long RoutineFrame();
}  // namespace detail

struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::Seconds, detail::RoutineClock() + seconds, detail::RoutineFrame()};
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::NextFrame, 0, detail::RoutineFrame()};
  }
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::EndOfFrame, 0, detail::RoutineFrame()};
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
