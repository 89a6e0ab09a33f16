// Test helper for the Windows build: runs a program the way a launcher may
// that hands over no standard input: its standard input handle is NULL,
// its standard output and error are this helper's. Ends with the
// program's exit status. Usage: without_standard_input PROGRAM [ARGUMENT...]

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring command_line = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int k = 2; k < argc; ++k) command_line += L" \"" + std::wstring(argv[k]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return 4;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
