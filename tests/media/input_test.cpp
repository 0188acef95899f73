#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "media/input.h"

namespace {
// Any non-null window stands for the game's own.
const HostWindow* const GameWindow = reinterpret_cast<const HostWindow*>(&Keys);
} // namespace

TEST(Keys, ATapBetweenTwoPollsIsReportedOnce) {
  HeadlessHost host;
  host.TapKey('A');
  EXPECT_TRUE(KeyDown(GameWindow, 'A'));
  EXPECT_FALSE(KeyDown(GameWindow, 'A'));
}

TEST(Keys, AHeldKeyStaysDownUntilReleased) {
  HeadlessHost host;
  host.QueueKey(VK_OEM_7, true);
  EXPECT_TRUE(KeyDown(nullptr, VK_OEM_7));
  EXPECT_TRUE(KeyDown(nullptr, 222));
  host.QueueKey(VK_OEM_7, false);
  EXPECT_FALSE(KeyDown(nullptr, VK_OEM_7));
}

TEST(Keys, AnInactiveWindowReadsNoKeysUnlessFullScreen) {
  HeadlessHost host;
  host.HoldKey(VK_SPACE, true);
  host.Active = false;
  EXPECT_FALSE(KeyDown(GameWindow, VK_SPACE));
  EXPECT_TRUE(KeyDown(nullptr, VK_SPACE)); // no window given: always read
  DisplayFullScreen = true;
  EXPECT_TRUE(KeyDown(GameWindow, VK_SPACE));
  DisplayFullScreen = false;
}

TEST(Keys, OutOfRangeCodesAreNeverDown) {
  HeadlessHost host;
  HostKeyEvent(300, true);
  EXPECT_FALSE(KeyDown(nullptr, 300));
  EXPECT_FALSE(KeyDown(nullptr, -1));
}

TEST(Keys, WaitKeysUpReturnsOnceEveryKeyIsReleased) {
  HeadlessHost host;
  host.HoldKey(VK_RETURN, true);
  host.HoldKey(VK_LBUTTON, true);
  // Released while the program waits.
  host.QueueKey(VK_RETURN, false);
  host.QueueKey(VK_LBUTTON, false);
  WaitKeysUp(GameWindow);
  EXPECT_FALSE(Keys.Down[VK_RETURN]);
  EXPECT_FALSE(KeyDown(GameWindow, VK_LBUTTON));

  // A release that never comes (it went to a dialog) holds the program a second, not for good.
  host.HoldKey(VK_CONTROL, true);
  const int32_t slept = host.Slept;
  WaitKeysUp(GameWindow);
  EXPECT_GE(host.Slept - slept, KeysUpPatience);
  EXPECT_LT(host.Slept - slept, KeysUpPatience + 10);
}

TEST(Joystick, DirectionsFollowTheReportedRanges) {
  HeadlessHost host;
  host.Joystick = true;
  host.Caps = {0, 65535, 0, 65535};
  InitJoystick();
  struct Case {
    int32_t x, y;
    bool left, right, up, down;
  } cases[] = {
      {32767, 32767, false, false, false, false},
      {16382, 32767, true, false, false, false}, // below 65535 / 4 = 16383
      {16383, 32767, false, false, false, false},
      {49151, 32767, false, true, false, false}, // above 3 * (65535 / 2) / 2 = 49150
      {49150, 32767, false, false, false, false},
      {32767, 0, false, false, true, false},
      {32767, 65535, false, false, false, true},
  };
  for (const Case& c : cases) {
    host.Stick.X = c.x;
    host.Stick.Y = c.y;
    EXPECT_EQ(JoyLeft(), c.left) << c.x << "," << c.y;
    EXPECT_EQ(JoyRight(), c.right) << c.x << "," << c.y;
    EXPECT_EQ(JoyUp(), c.up) << c.x << "," << c.y;
    EXPECT_EQ(JoyDown(), c.down) << c.x << "," << c.y;
  }
}

TEST(Joystick, ButtonsOneToFourOnly) {
  HeadlessHost host;
  host.Joystick = true;
  host.Stick.Buttons = 0xFF;
  InitJoystick();
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(JoyButton(n)) << n;
  EXPECT_FALSE(JoyButton(0));
  EXPECT_FALSE(JoyButton(5));
  host.JoystickFails = true;
  EXPECT_FALSE(JoyButton(1));
}

TEST(Joystick, AbsentOrFailingAtStartMeansNoJoystickForGood) {
  HeadlessHost host;
  host.Joystick = true;
  host.JoystickFails = true;
  host.Stick.X = 0;
  InitJoystick();
  host.JoystickFails = false; // a device that turns up later is not read
  EXPECT_FALSE(JoyLeft());

  host.Joystick = false;
  InitJoystick();
  EXPECT_FALSE(JoyLeft());
  EXPECT_FALSE(JoyButton(1));
}

TEST(Pointer, SwitchedOnlyOnAChange) {
  HeadlessHost host;
  SetCursorShown(true); // the state every program starts in
  EXPECT_EQ(host.PointerSwitches, 0);
  SetCursorShown(false);
  SetCursorShown(false);
  EXPECT_EQ(host.PointerSwitches, 1);
  EXPECT_FALSE(host.PointerShown);
  SetCursorShown(true);
  EXPECT_EQ(host.PointerSwitches, 2);
  EXPECT_TRUE(host.PointerShown);
}

// The pointer as SDL reports it: motion and the warps back to the centre arrive as events,
// in the order they happened, at the next pump.
TEST(Pointer, MovementCountsEveryMotionAndNoWarp) {
  HeadlessHost host;
  int32_t dx = 0, dy = 0;
  host.MoveMouse(100, 80);
  TakePointerMove(dx, dy);
  host.WarpPointer(160, 120); // from (100, 80): the warp's event is still to come
  TakePointerMove(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(Keys.MouseX, 160);

  // Motion made after a warp was asked for, but before its event came, counts from where
  // the pointer was; the warp's own event is no movement.
  host.MoveMouse(170, 120);
  host.WarpPointer(160, 120);
  host.MoveMouse(150, 125);
  host.MoveMouse(140, 130);
  TakePointerMove(dx, dy);
  EXPECT_EQ(dx, 10 - 20);
  EXPECT_EQ(dy, 10);
  TakePointerMove(dx, dy);
  EXPECT_EQ(dx, 0); // taken once

  // A warp to where the pointer already is sends nothing, and takes nothing away.
  host.WarpPointer(140, 130);
  host.MoveMouse(141, 130);
  TakePointerMove(dx, dy);
  EXPECT_EQ(dx, 1);
}
