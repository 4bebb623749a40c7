// The entry of a layer's link check: the layer's objects and those below it
// are linked with nothing else, so every symbol they use must be theirs.
int main() { return 0; }
