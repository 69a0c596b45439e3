// The window loop suspends while the game cannot be seen and resumes when it
// can, through SDL's real event queue, and the time away is not game time.
#include <gtest/gtest.h>

#include <vector>

#include "app/WindowLoop.h"

namespace {

// Just the type and the window event code are set; the other fields stay zero.
SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event Type(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The hooks do nothing but record their calls, and the loop's clock is the member now. A test
// moves time by changing that number, so minutes away cost no real waiting.
class WindowLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the hint SDL may turn SIGINT and SIGTERM into quit events of its own. It has to be
    // set before the subsystem starts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Events alone are enough: no video driver or real window is needed to run these tests.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  // pauseOnFocusLoss true stands for a phone and false for a desktop. The hooks capture the
  // fixture, which outlives the loop a test holds in a local variable.
  app::WindowLoop MakeLoop(bool pauseOnFocusLoss) {
    return app::WindowLoop({.suspend = [this](bool s) { suspendCalls.push_back(s); },
                            .resized = [this] { ++resizes; },
                            .input = [this](const SDL_Event& e) { inputs.push_back(e.type); },
                            .focusLost = [this] { ++focusLosses; }},
                           [this] { return now; }, pauseOnFocusLoss);
  }
  // Queues the events as the platform would and lets the loop take them.
  static void Deliver(app::WindowLoop& loop, const std::vector<SDL_Event>& events) {
    // SDL_PushEvent wants a pointer it may write through, hence the copy. It answers 1 when the
    // event was queued, 0 when it was filtered out and a negative number on failure.
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    loop.Pump();
  }

  double now = 100.0;
  std::vector<bool> suspendCalls;
  int resizes = 0, focusLosses = 0;
  std::vector<Uint32> inputs;
};

TEST_F(WindowLoopTest, ResumesAfterALongSuspensionWithoutATimeJump) {
  struct Case {
    const char* what;
    bool phone;
    std::vector<SDL_Event> away, back;
  };
  // Some rows send two events for one change of state, yet each row must call the suspend hook
  // exactly once each way. The events in away and back are delivered as one batch.
  const Case cases[] = {
      {"minimize, restore", false, {Window(SDL_WINDOWEVENT_MINIMIZED)}, {Window(SDL_WINDOWEVENT_RESTORED)}},
      {"hidden, shown", false, {Window(SDL_WINDOWEVENT_HIDDEN)}, {Window(SDL_WINDOWEVENT_SHOWN)}},
      {"an X11 iconify and map",
       false,
       {Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_MINIMIZED)},
       {Window(SDL_WINDOWEVENT_SHOWN), Window(SDL_WINDOWEVENT_EXPOSED), Window(SDL_WINDOWEVENT_RESTORED)}},
      {"restored only by being exposed", false, {Window(SDL_WINDOWEVENT_MINIMIZED)}, {Window(SDL_WINDOWEVENT_EXPOSED)}},
      {"a phone loses focus", true, {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, {Window(SDL_WINDOWEVENT_FOCUS_GAINED)}},
      {"a phone goes to the background",
       true,
       {Type(SDL_APP_WILLENTERBACKGROUND), Type(SDL_APP_DIDENTERBACKGROUND)},
       {Type(SDL_APP_WILLENTERFOREGROUND), Type(SDL_APP_DIDENTERFOREGROUND)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SDL's queue is shared by the whole process, so an event left by an earlier case would reach
    // this loop.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    suspendCalls.clear();
    app::WindowLoop loop = MakeLoop(c.phone);
    // The first frame is measured from the making of the loop.
    now += 0.016;
    EXPECT_FLOAT_EQ(loop.FrameTime(), 0.016f);

    Deliver(loop, c.away);
    EXPECT_TRUE(loop.suspended());
    now += 600.0;  // ten minutes away
    // The wait takes the first of these; all of them must be handled in this pump.
    Deliver(loop, c.back);
    EXPECT_FALSE(loop.suspended()) << "the game never resumes";
    EXPECT_TRUE(loop.running());
    EXPECT_EQ(suspendCalls, (std::vector<bool>{true, false})) << "audio and touches are paused once and resumed once";

    // Only these 16 ms may count. If the clock were not restarted on resume, the 600 s away would
    // show up here as a step at the cap.
    now += 0.016;
    EXPECT_FLOAT_EQ(loop.FrameTime(), 0.016f) << "the first frame back counts from the resume";
    EXPECT_TRUE(inputs.empty()) << "window and app events are not input";
  }
}

TEST_F(WindowLoopTest, StaysSuspendedUntilEveryCauseIsGone) {
  app::WindowLoop loop = MakeLoop(true);
  // Two causes are set in turn, minimized and background. Each call queues an event before
  // pumping, because a suspended loop waits for one.
  Deliver(loop, {Window(SDL_WINDOWEVENT_MINIMIZED)});
  Deliver(loop, {Type(SDL_APP_WILLENTERBACKGROUND)});
  Deliver(loop, {Window(SDL_WINDOWEVENT_RESTORED)});
  EXPECT_TRUE(loop.suspended()) << "still in the background";
  // WILLENTERFOREGROUND comes before the app is really in front, so it must not clear the
  // background cause; DIDENTERFOREGROUND does.
  Deliver(loop, {Type(SDL_APP_WILLENTERFOREGROUND)});
  EXPECT_TRUE(loop.suspended()) << "the surface is back only once the app is in front";
  Deliver(loop, {Type(SDL_APP_DIDENTERFOREGROUND)});
  EXPECT_FALSE(loop.suspended());
  EXPECT_EQ(suspendCalls, (std::vector<bool>{true, false}));
}

TEST_F(WindowLoopTest, ADesktopWindowThatLosesFocusAsksTheGameToPause) {
  app::WindowLoop loop = MakeLoop(false);
  // On a desktop the lost focus goes to the focusLost hook and leaves the suspend hook alone. The
  // test below sends the same event to a phone and expects the reverse.
  Deliver(loop, {Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_FALSE(loop.suspended()) << "the loop keeps drawing the pause panel";
  EXPECT_TRUE(suspendCalls.empty());
  EXPECT_EQ(focusLosses, 1);
  Deliver(loop, {Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(focusLosses, 1) << "coming back leaves the game paused until RESUME";
}

TEST_F(WindowLoopTest, APhoneSuspendsOnFocusLossInsteadOfPausingTheGame) {
  app::WindowLoop loop = MakeLoop(true);
  Deliver(loop, {Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_TRUE(loop.suspended());
  EXPECT_EQ(focusLosses, 0);
}

TEST_F(WindowLoopTest, QuitEndsTheLoopEvenWhileSuspended) {
  for (Uint32 quit : {SDL_QUIT, SDL_APP_TERMINATING}) {
    SCOPED_TRACE(quit);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A loop that has ended stays out of use, so each kind of quit gets a new one.
    app::WindowLoop loop = MakeLoop(false);
    Deliver(loop, {Window(SDL_WINDOWEVENT_MINIMIZED)});
    ASSERT_TRUE(loop.suspended());
    Deliver(loop, {Type(quit)});
    EXPECT_FALSE(loop.running());
  }
}

TEST_F(WindowLoopTest, InputAndResizesReachTheirHooksWhileRunning) {
  app::WindowLoop loop = MakeLoop(false);
  // The size change sits between two input events to show that it goes to its own hook and leaves
  // the order of the inputs as queued.
  Deliver(loop, {Type(SDL_KEYDOWN), Window(SDL_WINDOWEVENT_SIZE_CHANGED), Type(SDL_FINGERDOWN)});
  EXPECT_EQ(inputs, (std::vector<Uint32>{SDL_KEYDOWN, SDL_FINGERDOWN}));
  EXPECT_EQ(resizes, 1);
}

TEST_F(WindowLoopTest, AStallIsOneCappedStep) {
  app::WindowLoop loop = MakeLoop(false);
  now += 5.0;
  EXPECT_FLOAT_EQ(loop.FrameTime(), app::WindowLoop::kMaxFrameTime);
  // The part of the 5 s above the cap is dropped, not paid out later, so the next frame is its
  // plain 20 ms.
  now += 0.02;
  EXPECT_FLOAT_EQ(loop.FrameTime(), 0.02f);
}

// Frames are due one display period apart; the pacer sleeps up to the next
// due time, measured on the ends of frames.
TEST(FramePacer, SleepsUntilTheNextFrameIsDue) {
  constexpr double p = 1.0 / 60;
  // The first call has nothing to wait for and answers 0. From an end at 10.0 the next frame is
  // due at 10 + p, so ending at 10.004 leaves p - 0.004. After a wake 3 ms late the due time stays
  // at 10 + 2p, so the sleep shrinks to p - 0.007. A frame of 30 ms has missed its due time: it
  // gets 0, and the schedule restarts from its end.
  const struct {
    const char* what;
    int hz;
    std::vector<double> ends;    // when successive frames end
    std::vector<double> sleeps;  // what the pacer answers at each
  } cases[] = {
      {"fast frames on a 60 Hz menu", 60, {10.0, 10.0 + 0.004, 10.0 + p + 0.004}, {0, p - 0.004, p - 0.004}},
      {"a sleep that woke 3 ms late is made up by the next", 60, {10.0, 10.0 + 0.004, 10.0 + p + 0.003 + 0.004},
       {0, p - 0.004, p - 0.007}},
      {"a slow frame is not slowed further, nor rushed after", 60, {10.0, 10.0 + 0.030, 10.0 + 0.030 + 0.004},
       {0, 0, p - 0.004}},
      {"a 144 Hz display", 144, {10.0, 10.002}, {0, 1.0 / 144 - 0.002}},
      {"a display that reports no rate counts as 60 Hz", 0, {10.0, 10.004}, {0, p - 0.004}},
      {"a clock that stepped back counts afresh", 60, {10.0, 5.0, 5.004}, {0, 0, p - 0.004}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The pacer remembers when the next frame is due, so each case needs its own.
    app::FramePacer pacer;
    for (size_t i = 0; i < c.ends.size(); ++i) EXPECT_NEAR(pacer.SleepAt(c.ends[i], c.hz), c.sleeps[i], 1e-9) << "frame " << i;
  }
}

}  // namespace
