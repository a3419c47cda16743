// A program whose library crashes as it loads (CrashOnLoad.cpp).
#include <cstdio>

extern "C" __declspec(dllimport) int CrashOnLoadAnswer();

int main() {
    std::printf("Running main() from %s: %d\n", __FILE__, CrashOnLoadAnswer());
    return 0;
}
