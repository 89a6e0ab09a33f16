// Test helper for the Windows build: runs a program whose standard input is
// the console this helper is attached to, set to the input mode asked for,
// with ENTER pressed once; standard output is this helper's. Ends with the
// program's exit status, or 124 when the program still waits after ten
// seconds. Usage: console_host line|raw PROGRAM [ARGUMENT...]

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const bool line_input = std::wstring(argv[1]) == L"line";
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                                   0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return 3;
  const DWORD mode = line_input ? ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT
                                : ENABLE_PROCESSED_INPUT;
  if (!SetConsoleMode(input, mode)) return 3;
  INPUT_RECORD enter[2] = {};
  for (int k = 0; k < 2; ++k) {
    enter[k].EventType = KEY_EVENT;
    enter[k].Event.KeyEvent.bKeyDown = k == 0;
    enter[k].Event.KeyEvent.wRepeatCount = 1;
    enter[k].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    enter[k].Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  DWORD written;
  if (!WriteConsoleInputW(input, enter, 2, &written)) return 3;
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

  std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int k = 3; k < argc; ++k) command_line += L" " + std::wstring(argv[k]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[2], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return 4;
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 124);
    return 124;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
