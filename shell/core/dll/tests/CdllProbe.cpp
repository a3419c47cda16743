// A library with one entry; the binding tests load it.
extern "C" __declspec(dllexport) int ProbeValue() { return 42; }
