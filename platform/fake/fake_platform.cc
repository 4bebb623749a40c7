#include "platform/fake/fake_platform.h"

FakeLine Line;
FakeClock Clock;
FakeKeyboard Keyboard;
FakeSystem System;
