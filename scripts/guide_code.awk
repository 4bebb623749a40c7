# Splits the door-kit guide's C++ blocks into files a build can compile:
# a block with its own main() is a program of its own (whole-N.cc); the
# block that declares the DoorConfig is the guide door's configuration
# (config.inc); every other block is a step of the guide door's body, with
# `call` in scope (step-N.inc, in the guide's order).
# Usage: awk -v out=DIR -f scripts/guide_code.awk doc/door-kit.md
/^```cpp$/ { inside = 1; text = ""; next }
inside && /^```$/ {
  inside = 0
  n++
  if (text ~ /int main\(/) file = sprintf("%s/whole-%02d.cc", out, n)
  else if (text ~ /^const klinkum::DoorConfig config/) file = out "/config.inc"
  else file = sprintf("%s/step-%02d.inc", out, n)
  printf "%s", text > file
  close(file)
  next
}
inside { text = text $0 "\n" }
