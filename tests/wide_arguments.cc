// Test helper for the Windows build: runs a program with arguments that
// may hold any UTF-16 unit, even half of a surrogate pair, which a command
// line made from bytes cannot. In ARGUMENT, "%XXXX" stands for the unit of
// that hex value. The standard handles are this helper's; ends with the
// program's exit status. Usage: wide_arguments PROGRAM ARGUMENT...

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Unescaped(const wchar_t* argument) {
  std::wstring text;
  for (const wchar_t* at = argument; *at != L'\0'; ++at) {
    if (*at == L'%' && std::wcslen(at) >= 5) {
      text += static_cast<wchar_t>(std::wcstoul(std::wstring(at + 1, 4).c_str(), nullptr, 16));
      at += 4;
    } else {
      text += *at;
    }
  }
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  std::wstring command_line = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int k = 2; k < argc; ++k) command_line += L" " + Unescaped(argv[k]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return 4;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
