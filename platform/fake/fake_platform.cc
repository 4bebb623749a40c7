/*
 * Holds the one shared state the fakes and tests both change.
 */
#include "platform/fake/fake_platform.h"

namespace klinkum {

FakeLine Line;
FakeClock Clock;
FakeKeyboard Keyboard;
FakeSystem System;

}  // namespace klinkum
