#include "toolkit/win32/win32_backend.h"

#include <algorithm>
#include <vector>

#include "toolkit/win32/dialog_window.h"
#include "toolkit/win32/shell.h"
#include "toolkit/win32/text_codec.h"
#include "toolkit/win32/windows_api.h"

#include <winternl.h>

// ntdll's own calls for the token, which MinGW's headers do not declare.
extern "C" NTSTATUS NTAPI NtOpenProcessToken(HANDLE process, ACCESS_MASK access, PHANDLE token);
extern "C" NTSTATUS NTAPI NtQueryInformationToken(HANDLE token, TOKEN_INFORMATION_CLASS what,
                                                  PVOID buffer, ULONG size, PULONG needed);

namespace toolkit::win32 {
namespace {

UINT BoxIcon(Icon icon) {
  switch (icon) {
    case Icon::None: return 0;
    case Icon::Exclamation: return MB_ICONEXCLAMATION;
    case Icon::Information: return MB_ICONINFORMATION;
    case Icon::Question: return MB_ICONQUESTION;
    case Icon::Stop: return MB_ICONSTOP;
  }
  return 0;
}

// The user's security identifier as text ("S-1-5-21-..."); the user's name
// should the token not tell it. From ntdll, which every process has loaded,
// rather than advapi32, whose loading would slow every start.
std::wstring UserIdentity() {
  std::wstring identity;
  HANDLE token = nullptr;
  if (NtOpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) >= 0) {
    ULONG size = 0;
    NtQueryInformationToken(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    UNICODE_STRING text{};
    if (size != 0 &&
        NtQueryInformationToken(token, TokenUser, buffer.data(), size, &size) >= 0 &&
        RtlConvertSidToUnicodeString(&text, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                     TRUE) >= 0) {
      identity.assign(text.Buffer, text.Length / sizeof(wchar_t));
      RtlFreeUnicodeString(&text);
    }
    NtClose(token);
  }
  if (identity.empty()) {
    if (const wchar_t* user = _wgetenv(L"USERNAME")) identity = user;
  }
  return identity;
}

// The chooser's DLL is loaded when a chooser first opens, not at the start.
using OpenFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
OpenFileNameFunction OpenFileNameCall() {
  static const OpenFileNameFunction call = [] {
    const HMODULE dll = LoadLibraryW(L"comdlg32.dll");
    return dll != nullptr ? reinterpret_cast<OpenFileNameFunction>(
                                reinterpret_cast<void*>(GetProcAddress(dll, "GetOpenFileNameW")))
                          : nullptr;
  }();
  return call;
}

std::wstring CurrentDirectory() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring dir(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, dir.data());
  if (length == 0 || length >= size) return {};
  dir.resize(length);
  return dir;
}

// A later start asks the running one, whose window carries `name`, to come
// forward: it may take the foreground from us, and raises itself (or the
// modal dialog over it) on our message. Nothing here waits for that
// process, so a busy or hung first start cannot hold this one.
void RaiseRunning(std::string_view name, std::string_view file) {
  const HWND window = FindWindowW(WindowClassName(name).c_str(), nullptr);
  if (window == nullptr) return;  // still starting (its first dialog is up): nothing to raise
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != 0) AllowSetForegroundWindow(process);
  PostMessageW(window, RaiseMessage(), 0, 0);
  if (file.empty()) return;
  // The path's own bytes; the window copies them and loads the file later,
  // so this waits only for the copy.
  COPYDATASTRUCT data{};
  data.dwData = HandOverMessage();
  data.cbData = static_cast<DWORD>(file.size());
  data.lpData = const_cast<char*>(file.data());
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      5000, &answer);
}

}  // namespace

struct Win32Backend::State {
  void* key_hook = nullptr;
  std::vector<HANDLE> instances;  // held while the program runs
};

Win32Backend::Win32Backend() : state_(std::make_unique<State>()) {
  state_->key_hook = InstallKeyHook();
}

Win32Backend::~Win32Backend() {
  RemoveKeyHook(state_->key_hook);
  for (HANDLE instance : state_->instances) CloseHandle(instance);
}

int Win32Backend::RunModal(const Template& tmpl, Dialog* owner, DialogProc proc,
                           std::intptr_t param) {
  return RunDialog(tmpl, owner, proc, param);
}

int Win32Backend::ShowMessage(Dialog* owner, std::string_view text, std::string_view caption,
                              Icon icon, Buttons buttons) {
  UINT type = BoxIcon(icon) | (buttons == Buttons::OkCancel         ? MB_OKCANCEL
                               : buttons == Buttons::YesNo          ? MB_YESNO
                               : buttons == Buttons::YesNoDefaultNo ? MB_YESNO | MB_DEFBUTTON2
                               : buttons == Buttons::YesNoCancel    ? MB_YESNOCANCEL
                                                                    : MB_OK);
  const HWND window = static_cast<HWND>(WindowOf(owner));
  // A box with no window of ours under it (the settings' message after the
  // main window closed) comes to the front rather than behind other windows.
  if (window == nullptr) type |= MB_SETFOREGROUND;
  const int answer = MessageBoxW(window,
                                 ToWide(text, TextKind::FileName).c_str(),
                                 ToWide(caption, TextKind::FileName).c_str(), type);
  if (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo)
    return answer == IDYES ? kIdYes : kIdNo;
  if (buttons == Buttons::YesNoCancel)
    return answer == IDYES ? kIdYes : answer == IDNO ? kIdNo : kIdCancel;
  return answer == IDOK ? kIdOk : kIdCancel;
}

std::optional<OpenFileResult> Win32Backend::ChooseFile(const OpenFileRequest& request) {
  // "Description\0pattern\0" for each filter, and one more '\0' at the end.
  std::wstring filters;
  for (const FileFilter& filter : request.filters) {
    const std::wstring pattern = ToWide(filter.pattern, TextKind::FileName);
    const std::wstring description = ToWide(filter.description, TextKind::Game);
    filters += description.empty() ? pattern : description;
    filters += L'\0';
    filters += pattern;
    filters += L'\0';
  }
  filters += L'\0';
  const std::wstring initial_dir = ToWide(request.initial_dir, TextKind::FileName);
  std::vector<wchar_t> file(32768, L'\0');

  OPENFILENAMEW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = static_cast<HWND>(TopWindow());  // the dialog on top stays behind it
  chooser.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
  chooser.nFilterIndex = 1;
  chooser.lpstrFile = file.data();
  chooser.nMaxFile = static_cast<DWORD>(file.size());
  chooser.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
  // Nothing is written but the settings: no entry in the recent documents.
  chooser.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                  OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  const auto open_file_name = OpenFileNameCall();
  if (open_file_name == nullptr) return std::nullopt;
  // OFN_NOCHANGEDIR does not keep the chooser from changing the current
  // directory while it is open, and a relative path in the settings names a
  // file from there: it is put back however the chooser ends.
  const std::wstring current_dir = CurrentDirectory();
  const BOOL chose = open_file_name(&chooser);
  if (!current_dir.empty()) SetCurrentDirectoryW(current_dir.c_str());
  if (!chose) return std::nullopt;

  const std::wstring chosen(file.data());
  const DWORD attributes = GetFileAttributesW(chosen.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  std::size_t name_at = chosen.find_last_of(L"\\/");
  name_at = name_at == std::wstring::npos ? 0 : name_at + 1;
  if (chooser.nFileOffset > 0 && chooser.nFileOffset <= chosen.size()) name_at = chooser.nFileOffset;
  // Converted strictly: a name with a lone surrogate would become another
  // name; it is shown, and refused, as it is.
  const std::optional<std::string> exact = ExactFileName(chosen);
  const std::string path = exact ? *exact : FromWide(chosen, TextKind::FileName);
  const std::string name = FromWide(std::wstring_view(chosen).substr(name_at), TextKind::FileName);
  return OpenFileResult{path, path.size() - std::min(name.size(), path.size()), exact.has_value()};
}

std::wstring InstanceObjectName(std::string_view name) {
  std::wstring object = L"Local\\" + ToWide(name, TextKind::Game) + L"-" + UserIdentity();
  // A backslash would name a namespace of its own.
  for (std::size_t i = 6; i < object.size(); ++i)
    if (object[i] == L'\\') object[i] = L'_';
  return object;
}

bool Win32Backend::ClaimSingleInstance(std::string_view name, std::string_view file) {
  const HANDLE instance = CreateMutexW(nullptr, FALSE, InstanceObjectName(name).c_str());
  const DWORD error = GetLastError();
  if (instance == nullptr) {
    // Denied: the same user's elevated run holds it, so one is running.
    if (error == ERROR_ACCESS_DENIED) {
      RaiseRunning(name, file);
      return false;
    }
    return true;  // no object of ours could be made: run without the claim
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(instance);
    RaiseRunning(name, file);
    return false;
  }
  state_->instances.push_back(instance);
  return true;
}

std::vector<Argument> CommandLineArguments() {
  const std::wstring_view line = GetCommandLineW();
  // The program's name ends at its closing quote, or unquoted at a blank;
  // without more than blanks after it, shell32 is not needed.
  std::size_t end = 0;
  if (!line.empty() && line[0] == L'"') {
    end = line.find(L'"', 1);
    end = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    end = std::min(line.find_first_of(L" \t"), line.size());
  }
  if (line.find_first_not_of(L" \t", end) == std::wstring_view::npos) return {};

  using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  const auto split = ShellCall<Split>("CommandLineToArgvW");
  int count = 0;
  LPWSTR* words = split != nullptr ? split(GetCommandLineW(), &count) : nullptr;
  if (words == nullptr) return {};
  std::vector<Argument> arguments;
  for (int i = 1; i < count; ++i) {
    const std::optional<std::string> exact = ExactFileName(words[i]);
    arguments.push_back(exact ? Argument{*exact, true}
                              : Argument{FromWide(words[i], TextKind::FileName), false});
  }
  LocalFree(words);
  return arguments;
}

int RunApplication(int (*body)()) {
  Win32Backend backend;
  SetBackend(&backend);
  const int result = body();
  SetBackend(nullptr);
  return result;
}

}  // namespace toolkit::win32
