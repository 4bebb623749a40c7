/*
 * Ordinary definitions of a few screen, clock and name functions, which displace weak placeholders
 * of the same signature.
 */
#include <cstdlib>
#include "platform/clock.h"
#include "platform/local_screen.h"
#include "door/time_limits.h"
LocalScreenState LocalScreen;
void ResetLocalScreen() {}
// atoi stops at the colon, so "09:26:53" gives 32400 + 1560 + 53 = 34013.
int32_t SecondsSinceMidnight() { std::string t = TimeText(); return std::atoi(t.c_str())*3600 + std::atoi(t.c_str()+3)*60 + std::atoi(t.c_str()+6); }
#include "platform/bios.h"
void ProperCase(std::string& t) { bool start = true; for (char& c : t) { bool letter = (c>='a'&&c<='z')||(c>='A'&&c<='Z'); if (letter) { if (start && c>='a') c-=32; else if (!start && c<='Z') c+=32; start=false;} else start=true; } }
