/*
 * Pins down the in-memory platform's own behavior: calendar roll-over, waits that move the clock,
 * the no-carrier event, scripted input and the program end. Each test starts from
 * ResetFakePlatform, then scripts the shared Line, Clock or System and reads the result back from
 * them. Raised lies outside that reset, so a test that installs CountRaise sets it to zero first.
 */
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace klinkum {

namespace {

class FakePlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakePlatform(); }
};

int Raised = 0;
void CountRaise() {
  Raised++;
  // SendString marks the loss before it calls the handler, so this nested send returns quietly
  // instead of recursing.
  SendString("the handler's own output");  // must not raise again
}

// The 1500 ms row shows 12:00:01 because TimeText drops the fraction. The last row needs two
// passes of the day loop: January 30, 31, then February 1.
TEST_F(FakePlatformTest, ClockRollsOverDaysMonthsAndYears) {
  struct Row {
    const char* name;
    int year, month, day, hour, minute, second;
    int64_t advance;
    std::string date, time;
  } rows[] = {
      {"same day", 1995, 3, 7, 12, 0, 0, 1500, "03-07-1995", "12:00:01"},
      {"midnight", 1995, 3, 7, 23, 59, 59, 1000, "03-08-1995", "00:00:00"},
      {"month end", 1995, 4, 30, 23, 59, 30, 60000, "05-01-1995", "00:00:30"},
      {"leap day", 1996, 2, 28, 23, 0, 0, 3600000, "02-29-1996", "00:00:00"},
      {"no leap day", 1995, 2, 28, 23, 0, 0, 3600000, "03-01-1995", "00:00:00"},
      {"year end", 1995, 12, 31, 23, 59, 59, 2000, "01-01-1996", "00:00:01"},
      {"two days", 1995, 1, 30, 12, 0, 0, 2 * 86400000LL, "02-01-1995", "12:00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetFakeDateTime(row.year, row.month, row.day, row.hour, row.minute, row.second);
    AdvanceFakeClock(row.advance);
    EXPECT_EQ(DateText(), row.date);
    EXPECT_EQ(TimeText(), row.time);
  }
}

TEST_F(FakePlatformTest, WaitsAdvanceTheClockAndCallOnWait) {
  int waits = 0;
  Clock.OnWait = [&] { waits++; };
  WaitSeconds(0);
  EXPECT_EQ(Clock.WaitedMillis, 0);
  WaitSeconds(3);  // 54 ticks
  // 54 ticks at 18.2065 a second are 2965.97 ms, rounded to 2966; the 34 ms pause below completes
  // 3000.
  EXPECT_EQ(Clock.WaitedMillis, 2966);
  PauseMilliseconds(34);
  EXPECT_EQ(Clock.WaitedMillis, 3000);
  EXPECT_EQ(TimeText(), "12:00:03");
  // WaitSeconds(0) returns before OnWait, so two of the three calls count.
  EXPECT_EQ(waits, 2);
}

TEST_F(FakePlatformTest, InputWaitEndsAtNextWholeSecondOrAtInput) {
  int waits = 0;
  Clock.OnWait = [&] { waits++; };
  SetFakeDateTime(1995, 3, 7, 10, 0, 0);
  AdvanceFakeClock(250);
  // From 10:00:00.250 this waits 750 ms. The next call starts exactly on a second and waits a full
  // 1000 ms, not zero.
  WaitForInputOrNextSecond();
  EXPECT_EQ(Clock.Millis % 1000, 0);
  EXPECT_EQ(TimeText(), "10:00:01");
  WaitForInputOrNextSecond();
  EXPECT_EQ(TimeText(), "10:00:02");
  EXPECT_EQ(waits, 2);

  Line.Incoming.push_back('x');
  WaitForInputOrNextSecond();
  Line.Incoming.clear();
  Keyboard.Keys.push_back("a");
  WaitForInputOrNextSecond();
  EXPECT_EQ(TimeText(), "10:00:02");
  EXPECT_EQ(waits, 2);
}

TEST_F(FakePlatformTest, LineRaisesNoCarrierOncePerLoss) {
  Raised = 0;
  // Dropped, since no port is open: Sent below holds just "hello".
  SendString("before open");
  OpenPort(1);
  SetNoCarrierHandler(CountRaise);
  EnableNoCarrierEvent(true);
  SendString("hello");
  EXPECT_EQ(Line.Sent, "hello");
  EXPECT_FALSE(CarrierLost());

  Line.Carrier = false;
  EXPECT_TRUE(CarrierLost());
  SendString("lost");
  SendString("lost again");
  EXPECT_EQ(Raised, 1);
  EXPECT_EQ(Line.EventsRaised, 1);
  EXPECT_EQ(Line.Sent, "hello");

  // A send with carrier up clears the loss mark, which lets the second loss raise again.
  Line.Carrier = true;
  SendString(" back");
  Line.Carrier = false;
  SendString("second loss");
  EXPECT_EQ(Raised, 2);
  EXPECT_EQ(Line.Sent, "hello back");

  ClosePort();
  EXPECT_FALSE(CarrierLost());
  EXPECT_EQ(Line.Closes, 1);
}

TEST_F(FakePlatformTest, DisarmedEventStaysQuiet) {
  Raised = 0;
  const int16_t status = OpenPort(2, {.fossil = true});
  EXPECT_EQ(status, 0x1954);
  SetNoCarrierHandler(CountRaise);
  Line.Carrier = false;
  SendString("x");
  EXPECT_EQ(Raised, 0);
  // The disarmed send did not mark the loss, so arming now still reports the same one.
  EnableNoCarrierEvent(true);
  SendString("x");
  EXPECT_EQ(Raised, 1);
}

TEST_F(FakePlatformTest, ReadCharTakesScriptedBytes) {
  Line.Incoming = {'a', 0xDB};
  // The closed port leaves both bytes queued for the reads after OpenPort.
  EXPECT_EQ(ReadChar(), 0);  // no port open
  OpenPort(1);
  EXPECT_EQ(ReadChar(), 'a');
  EXPECT_EQ(ReadChar(), 0xDB);
  EXPECT_EQ(ReadChar(), 0);
}

TEST_F(FakePlatformTest, EndProgramThrowsAfterGivingBackThePort) {
  OpenPort(1);
  EXPECT_THROW(EndProgram(), ProgramEnded);
  EXPECT_EQ(System.Ends, 1);
  EXPECT_FALSE(Line.Open);
}

}  // namespace

}  // namespace klinkum
