/* A library a test patch library imports: found only where the loader looks. */
__declspec(dllexport) int __cdecl TestPatchHelper_Answer(void) { return 1; }
