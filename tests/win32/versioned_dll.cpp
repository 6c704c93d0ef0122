// A DLL that holds nothing but a version resource (versioned_dll.rc), for the tests of the
// file-version queries.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
