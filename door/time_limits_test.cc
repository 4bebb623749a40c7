/*
 * Runs the call's time keeping against a fake clock, line and screen: minute counters, keyboard
 * time-out, expired time, port re-opens during idle waits and loss of carrier. A test starts a
 * remote or local call and then either calls the code under test at a chosen time or lets AskInput
 * move the fake clock on through its own waits, with a hook noting what happens at which second.
 * The end of the program arrives as an exception, so line, screen and drop file can be examined
 * afterwards. Clock and caller record are shared, so the tables that end calls reset the kit
 * before each row.
 */
#include "door/time_limits.h"

#include <gtest/gtest.h>

#include "door/ask_input.h"
#include "door/door_testing.h"
#include "door/end_call.h"
#include "door/kit_reset.h"
#include "dropfiles/caller_global.h"
#include "screen/display.h"

namespace klinkum {

namespace {

using TimeLimitsTest = DoorTest;

int32_t SecondsOf(int hour, int minute, int second) { return hour * 3600 + minute * 60 + second; }

TEST_F(TimeLimitsTest, SecondsSinceMidnightReadsTheClock) {
  struct Row {
    int hour, minute, second;
  } rows[] = {{0, 0, 0}, {12, 34, 56}, {23, 59, 59}};
  for (const Row& row : rows) {
    SetFakeDateTime(1995, 1, 2, row.hour, row.minute, row.second);
    EXPECT_EQ(SecondsSinceMidnight(), SecondsOf(row.hour, row.minute, row.second));
  }
}

// A start later than the present minute means that midnight has passed, so 1440 is added. In the
// first row 00:10 is minute 10, before door start 1430, so now becomes 1450: 20 minutes in the
// door, 30 since logon at 1420 and 60 - 20 = 40 left. In the second row only the logon lies before
// midnight, so now stays 15 and the wrap touches the minutes used alone: 15 - 1435 + 1440 = 20.
TEST_F(TimeLimitsTest, UpdateTimeCountersKeepsTheMinutes) {
  struct Row {
    const char* name;
    int16_t doorStart, logon, left, adjust;
    int hour, minute, second;
    int16_t nowMinute, doorMinutes, used, leftNow;
  } rows[] = {
      {"door started before midnight", 1430, 1420, 60, 0, 0, 10, 0, 1450, 20, 30, 40},
      {"logon before midnight, door after", 5, 1435, 60, 0, 0, 15, 0, 15, 10, 20, 50},
      {"sysop gave five minutes", 720, 700, 30, -5, 12, 12, 0, 732, 12, 32, 23},
      {"seconds are ignored", 720, 700, 30, -5, 12, 12, 59, 732, 12, 32, 23},
      {"time used up stays at 0", 720, 700, 30, -5, 12, 40, 0, 760, 40, 60, 0},
      {"sysop took more than was left", 720, 700, 30, 45, 12, 1, 0, 721, 1, 21, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TheCaller().DoorStartMinute = row.doorStart;
    TheCaller().LogonMinute = row.logon;
    TheCaller().MinutesLeft = row.left;
    // The adjustment is subtracted, so a negative one gives time: 30 + 5 - 12 = 23. Taking 45
    // leaves 30 - 45 - 1 = -16, which is held at 0.
    TheCaller().TimeAdjust = row.adjust;
    SetFakeDateTime(1995, 1, 2, row.hour, row.minute, row.second);
    const CallMinutes minutes = UpdateTimeCounters();
    EXPECT_EQ(minutes.nowMinute, row.nowMinute);
    EXPECT_EQ(minutes.doorMinutes, row.doorMinutes);
    EXPECT_EQ(TheCaller().MinutesUsed, row.used);
    EXPECT_EQ(TheCaller().MinutesLeftNow, row.leftNow);
  }
}

// The limit must be passed, not just reached: 300 idle seconds go on, 301 end the call. Across
// midnight the start is second 86370 and now is second 40, so the idle time is 40 - 86370 + 86400
// = 70. That passes a limit of 69, which the message gives as 69 / 60 = 1.15 minutes. A limit
// below 60 is replaced by 300, hence 5.0 minutes for both 0 and 59.
TEST_F(TimeLimitsTest, KeyboardTimeoutAfterTheLimit) {
  struct Row {
    const char* name;
    int32_t idleStart;  // seconds since midnight
    int hour, minute, second;
    int16_t limit;
    const char* message;  // nullptr: the call goes on
  } rows[] = {
      {"idle exactly 300 s", SecondsOf(12, 0, 0), 12, 5, 0, 0, nullptr},
      {"idle 301 s", SecondsOf(12, 0, 0), 12, 5, 1, 0, "Keyboard timeout after 5.0 minutes . . ."},
      {"below 60 means 300", SecondsOf(12, 0, 0), 12, 5, 1, 59, "Keyboard timeout after 5.0 minutes . . ."},
      {"70 s across midnight, limit 70", SecondsOf(23, 59, 30), 0, 0, 40, 70, nullptr},
      {"70 s across midnight, limit 69", SecondsOf(23, 59, 30), 0, 0, 40, 69,
       "Keyboard timeout after 1.15 minutes . . ."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    SetFakeDateTime(1995, 1, 2, row.hour, row.minute, row.second);
    StartRemoteCall();
    SetTimeLimits({.idleSeconds = row.limit});
    int32_t idleStart = row.idleStart;
    const bool ended = Ends([&] { CheckTimeLimits(idleStart); });
    EXPECT_EQ(ended, row.message != nullptr);
    if (row.message == nullptr) {
      EXPECT_EQ(Line.Sent, "");
      continue;
    }
    // The bell goes with the message; the farewell follows three seconds later.
    EXPECT_NE(Line.Sent.find(std::string(row.message) + "\a"), std::string::npos) << Line.Sent;
    EXPECT_NE(Line.Sent.find("Thank you for using Klinkum"), std::string::npos);
    // A lower bound, so that further waits on the way to the end do no harm.
    EXPECT_GE(Clock.WaitedMillis, 2966);
  }
}

// Time counts as expired while a minute is still left: 2 goes on, 1 and 0 end the call.
TEST_F(TimeLimitsTest, TimeExpiredBelowTwoMinutes) {
  for (int16_t left : {2, 1, 0}) {
    SCOPED_TRACE(left);
    ResetKit();
    StartRemoteCall();
    TheCaller().MinutesLeftNow = left;
    int32_t idleStart = IdleStart();
    const bool ended = Ends([&] { CheckTimeLimits(idleStart); });
    EXPECT_EQ(ended, left < 2);
    if (!ended) continue;
    EXPECT_NE(Line.Sent.find("Sorry, but your time has expired!\a"), std::string::npos) << Line.Sent;
    EXPECT_NE(Line.Sent.find("Thank you for using Klinkum"), std::string::npos);
    // Unlike the keyboard time-out, this end has no pause before the farewell.
    EXPECT_EQ(Clock.WaitedMillis, 0);
  }
}

// An idle start of 0 means none is set yet. The check takes the present second instead and returns
// it, so that the next pass can measure from there.
TEST_F(TimeLimitsTest, IdleStartBelowOneStartsNow) {
  StartRemoteCall();
  EXPECT_EQ(CheckTimeLimits(0).idleStart, SecondsSinceMidnight());
}

// Seconds of idle time at which a re-open of the port began (its wait runs
// with the carrier event off) during one idle period that ends with the
// keyboard time-out. Every wait is checked to find the line open: a closed
// line is in the BBS's settings, which may echo the caller's keys.
std::vector<int32_t> ReopensWhileIdle(int32_t start) {
  std::vector<int32_t> reopens;
  // The clock as the hook last saw it, so that a wait is dated by its beginning and not by its
  // end.
  int64_t waitStart = Clock.Millis;
  Clock.OnWait = [&] {
    // A local call never opens the port, so a closed line is only wrong once there has been an
    // open.
    if (Line.Opens > 0) {
      EXPECT_TRUE(Line.Open) << "waiting with the line closed";
    }
    if (Line.Opens > 0 && !Line.EventEnabled) {
      // From a start at 23:58:08, second 86288, a wait begun at second 0 gives -86288, and adding
      // 86400 makes it 112 seconds of idle time.
      int32_t idle = static_cast<int32_t>(waitStart / 1000) - start;
      reopens.push_back(idle < 0 ? idle + 86400 : idle);
    }
    waitStart = Clock.Millis;
  };
  // The time-out leaves AskInput as an exception. It is caught here so that the list gathered up
  // to then can be returned.
  try {
    AskInput("", {.echoFg = kLightGreen});
  } catch (const ProgramEnded&) {
  }
  // The hook refers to locals of this function, so it must be gone before they are.
  Clock.OnWait = nullptr;
  return reopens;
}

TEST_F(TimeLimitsTest, RemoteCallReopensThePortInBothIdleWindows) {
  StartRemoteCall();
  const int32_t start = SecondsSinceMidnight();
  // Each re-open waits 2 seconds, so a window sees it on every other second.
  EXPECT_EQ(ReopensWhileIdle(start), (std::vector<int32_t>{50, 52, 54, 110, 112, 114}));
  // One open at the start of the call and one for each of the six re-opens.
  EXPECT_EQ(Line.Opens, 7);
  EXPECT_NE(Line.Sent.find("Keyboard timeout after 5.0 minutes"), std::string::npos);
}

// A pty or a handed line gets its settings back in place: it is never
// closed, and the windows stay as they are.
TEST_F(TimeLimitsTest, LineThatWouldHangUpIsReopenedInPlace) {
  StartRemoteCall();
  Line.ReopensInPlace = true;
  const int32_t start = SecondsSinceMidnight();
  EXPECT_EQ(ReopensWhileIdle(start), (std::vector<int32_t>{50, 52, 54, 110, 112, 114}));
  EXPECT_EQ(Line.InPlaceReopens, 6);
  EXPECT_EQ(Line.Opens, 1);
  EXPECT_EQ(Line.Closes, 1);  // only at the end of the call
  EXPECT_TRUE(Line.EventEnabled);
}

TEST_F(TimeLimitsTest, ReopenWindowsAcrossMidnight) {
  // The second window opens at 23:59:58 and closes at 00:00:03.
  SetFakeDateTime(1995, 1, 2, 23, 58, 8);
  StartRemoteCall();
  const int32_t start = SecondsSinceMidnight();
  EXPECT_EQ(ReopensWhileIdle(start), (std::vector<int32_t>{50, 52, 54, 110, 112, 114}));
  // The call began on day 2, so this proves that the idle period did run past midnight.
  EXPECT_EQ(Clock.Day, 3);
}

TEST_F(TimeLimitsTest, IdleCallerTimesOutAt301Seconds) {
  struct Row {
    const char* name;
    int hour, minute;
    bool remote;
  } rows[] = {
      {"local call at noon", 12, 0, false},
      {"remote call at noon", 12, 0, true},
      {"local call across midnight", 23, 58, false},
      {"remote call across midnight", 23, 58, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    SetFakeDateTime(1995, 1, 2, row.hour, row.minute, 0);
    if (row.remote) {
      StartRemoteCall();
    } else {
      StartLocalCall();
    }
    int32_t quietUntil = 0;
    OnEverySecond(SecondsSinceMidnight(), [&](int32_t elapsed) {
      // The screen is searched rather than the line, because a local call sends nothing to a port.
      if (ScreenText().find("Keyboard timeout") == std::string::npos) quietUntil = elapsed;
    });
    EXPECT_TRUE(Ends([] { AskInput("", {.echoFg = kLightGreen}); }));
    // The last second without the message is 301, not 300: the hook sees that second before the
    // check that ends the call.
    EXPECT_EQ(quietUntil, 301);
    EXPECT_NE(ScreenText().find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
  }
}

TEST_F(TimeLimitsTest, TimeRunsOutWhileTheCallerWaits) {
  // Three minutes left at 12:00:00: two at the refresh of 12:01:00, one at
  // 12:02:00, and the check of the next pass ends the call.
  SetFakeDateTime(1995, 1, 2, 12, 0, 0);
  StartRemoteCall();
  // The check reads MinutesLeftNow, while each refresh works it out again from MinutesLeft, so
  // both must start at 3.
  TheCaller().MinutesLeft = 3;
  TheCaller().MinutesLeftNow = 3;
  std::string quietUntil;
  Clock.OnWait = [&] {
    if (Line.Sent.find("Sorry, but your time has expired!") == std::string::npos) quietUntil = TimeText();
  };
  EXPECT_TRUE(Ends([] { AskInput("", {.echoFg = kLightGreen}); }));
  EXPECT_EQ(quietUntil, "12:02:01");
  EXPECT_EQ(TheCaller().MinutesLeftNow, 1);
  EXPECT_EQ(Line.Sent.find("Keyboard timeout"), std::string::npos);
}

TEST_F(TimeLimitsTest, ReopenedPortWatchesCarrierAgain) {
  StartRemoteCall();
  SetFakeDateTime(1995, 1, 2, 12, 0, 50);
  // The clock stands 50 seconds later, at the start of the first re-open window, so a single check
  // is enough to re-open the port.
  int32_t idleStart = SecondsOf(12, 0, 0);
  CheckTimeLimits(idleStart);
  EXPECT_EQ(Line.Opens, 2);
  EXPECT_EQ(Line.Closes, 1);
  EXPECT_TRUE(Line.Open);
  EXPECT_TRUE(Line.EventEnabled);
  // Closing and opening must put the handler and the carrier event back, or a later loss of
  // carrier would go unnoticed.
  EXPECT_EQ(Line.Handler, &CarrierEventHandler);
  EXPECT_FALSE(TheCaller().LocalMode);
}

TEST_F(TimeLimitsTest, ReopenFindingNoCarrierEndsTheCall) {
  StartRemoteCall();
  Line.Carrier = false;
  // 52 idle seconds lie inside the first window, so it is the re-open that meets the missing
  // carrier.
  SetFakeDateTime(1995, 1, 2, 12, 0, 52);
  int32_t idleStart = SecondsOf(12, 0, 0);
  EXPECT_TRUE(Ends([&] { CheckTimeLimits(idleStart); }));
  EXPECT_EQ(ScreenRow(10), std::string(19, ' ') + "Carrier lost ... Loading Test BBS");
}

TEST_F(TimeLimitsTest, ReopenWithoutFossilAnswerEndsTheCall) {
  StartRemoteCall();
  // Set after the call has started, so the first open is not affected and only the re-open, at 110
  // idle seconds, asks for the FOSSIL driver.
  TheDoor().FossilMode = true;
  Line.FossilAnswer = 0;
  SetFakeDateTime(1995, 1, 2, 12, 1, 50);
  int32_t idleStart = SecondsOf(12, 0, 0);
  EXPECT_TRUE(Ends([&] { CheckTimeLimits(idleStart); }));
  EXPECT_NE(Line.Sent.find("Fossil driver not initialized!"), std::string::npos);
  EXPECT_NE(Line.Sent.find("Thank you for using Klinkum"), std::string::npos);
}

TEST_F(TimeLimitsTest, LocalCallNeverTouchesThePort) {
  StartLocalCall();
  const int32_t start = SecondsSinceMidnight();
  EXPECT_TRUE(ReopensWhileIdle(start).empty());
  EXPECT_EQ(Line.Opens, 0);
  EXPECT_EQ(Line.Closes, 0);
  EXPECT_NE(ScreenText().find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
}

TEST_F(TimeLimitsTest, CarrierLostWhileWaitingIsHandledOnce) {
  StartRemoteCall();
  ReadSampleDoorSys();
  // Overwrites the file after it has been read, so that any other content at the end proves it was
  // written again.
  PutBytes("DOOR.SYS", "stale");
  const int32_t start = SecondsSinceMidnight();
  OnEverySecond(start, [](int32_t elapsed) {
    if (elapsed == 20) Line.Carrier = false;
  });
  // The time-out is far beyond the 20 seconds at which the carrier drops, so an end at exactly 20
  // can only come from the loss.
  EXPECT_TRUE(Ends([] { AskInput("", {.timeout = 180, .echoFg = kLightGreen}); }));
  EXPECT_EQ(SecondsSinceMidnight() - start, 20);
  // The notice's own screen clearing met the dead line and raised the event.
  EXPECT_EQ(Line.EventsRaised, 1);
  EXPECT_EQ(System.Ends, 1);
  EXPECT_EQ(ScreenRow(10), std::string(19, ' ') + "Carrier lost ... Loading Test BBS");
  EXPECT_NE(Contents("DOOR.SYS"), "stale");  // handed back
  EXPECT_EQ(Line.Sent.find("Thank you"), std::string::npos);
}

TEST_F(TimeLimitsTest, CarrierLostWhileSendingIsHandledOnce) {
  StartRemoteCall();
  ReadSampleDoorSys();
  PutBytes("DOOR.SYS", "stale");
  Line.Carrier = false;
  // Here no wait is involved: sending the text is what meets the dead line.
  EXPECT_TRUE(Ends([] { PrintText("Hello", {.newLine = true}); }));
  EXPECT_EQ(Line.EventsRaised, 1);
  EXPECT_EQ(System.Ends, 1);
  EXPECT_EQ(ScreenRow(10), std::string(19, ' ') + "Carrier lost ... Loading Test BBS");
  EXPECT_NE(Contents("DOOR.SYS"), "stale");
  EXPECT_FALSE(Line.Open);
}

TEST_F(TimeLimitsTest, CarrierLostDuringTheFarewellLetsTheEndRunOn) {
  StartRemoteCall();
  ReadSampleDoorSys();
  PutBytes("DOOR.SYS", "stale");
  Line.Carrier = false;
  // The farewell meets the dead line and raises the event, but the call is already ending. The
  // notice must stay away, and the rest of the end must still hand back the drop file and close
  // the port.
  EXPECT_TRUE(Ends([] { EndCall("Y"); }));
  EXPECT_EQ(Line.EventsRaised, 1);
  EXPECT_EQ(ScreenText().find("Carrier lost"), std::string::npos);
  EXPECT_NE(Contents("DOOR.SYS"), "stale");
  EXPECT_FALSE(Line.Open);
}

// With the local display off the loss still ends the call, but the screen must keep what it
// showed.
TEST_F(TimeLimitsTest, CarrierLostWithDisplayOffShowsNothing) {
  StartRemoteCall();
  TheCaller().DisplayOn = false;
  const std::string before = ScreenText();
  Line.Carrier = false;
  EXPECT_TRUE(Ends([] { HandleCarrierLoss(); }));
  EXPECT_EQ(ScreenText(), before);
}

}  // namespace

}  // namespace klinkum
