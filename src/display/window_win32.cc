#include <windows.h>
// After windows.h, which they need.
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/error.h"
#include "display/completion_text.h"
#include "display/layout.h"
#include "display/message_box_text.h"
#include "display/resource_ids.h"
#include "display/text_progress.h"
#include "display/window.h"
#include "display/window_geometry.h"
#include "language/language.h"
#include "platform/stop_requests_win32.h"
#include "platform/system.h"
#include "platform/system_error_text_win32.h"
#include "platform/unicode_win32.h"

namespace bigindex {
namespace {

constexpr wchar_t kClassName[] = L"bigindex.Form1";
constexpr wchar_t kWindowText[] = L"Form1";
constexpr COLORREF kFillColour = RGB(0, 0, 255);
// Tahoma, bold, is on every Windows and in Wine.
constexpr wchar_t kCaptionFont[] = L"Tahoma";

// Deletes a GDI object when it goes out of scope.
class GdiObject {
 public:
  explicit GdiObject(HGDIOBJ object) : object_(object) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { ::DeleteObject(object_); }
  HGDIOBJ get() const { return object_; }
  HBRUSH brush() const { return static_cast<HBRUSH>(object_); }

 private:
  HGDIOBJ object_;
};

RECT ToRect(const PixelRect& rect) {
  return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

// The layout follows the display's density: the program declares itself
// DPI-aware, so Windows does not stretch it into a blur, and converts the
// twips at the screen's dots per inch, stretching the picture to match.
int ScreenDotsPerInch() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kStandardDotsPerInch;
}

// Every box of the program. Windows breaks its lines to the box's width and
// sizes the box to hold them: breaks of the program's own would not match
// its font and get the widest line clipped. A carriage return is a line
// break. False when the box cannot be shown.
bool ShowSystemBox(HWND owner, const std::string& message, TextCode title, UINT type) {
  return ::MessageBoxW(owner, WideFromUtf8(message).c_str(), WideFromUtf8(Localized(title)).c_str(),
                       type) != 0;
}

// The caption under the bar, drawn over the picture at the display's density.
void DrawCaption(HDC dc, const std::wstring& caption, int dpi) {
  const CaptionPlace place = CaptionPlaceAt(dpi);
  const GdiObject font(::CreateFontW(-place.size, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, kCaptionFont));
  const HGDIOBJ previous = ::SelectObject(dc, font.get());
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(kCaptionRed, kCaptionGreen, kCaptionBlue));
  // Centred on place.centre: as far to its left as to its right.
  const int reach = std::min(place.centre, WindowRect(dpi).width - place.centre);
  const int top = place.baseline - metrics.tmAscent;
  RECT line{place.centre - reach, top, place.centre + reach, top + metrics.tmHeight};
  ::DrawTextW(dc, caption.c_str(), int(caption.size()), &line,
              DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  ::SelectObject(dc, previous);
}

class Win32Window final : public Progress {
 public:
  Win32Window(HBITMAP background, int dpi) : background_(background), dpi_(dpi) {}
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  ~Win32Window() override {
    if (window_) ::DestroyWindow(window_);
    ::DeleteObject(background_);
  }

  // Creates the window, hidden, centred on the screen. False on failure.
  bool Create(HINSTANCE instance) {
    const PixelRect size = WindowRect(dpi_);
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - size.width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - size.height) / 2;
    window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, kWindowText, WS_POPUP, left, top,
                                size.width, size.height, nullptr, nullptr, instance, this);
    return window_ != nullptr;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_PAINT:
        if (self) self->Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;  // the picture covers the whole client area
      case WM_CLOSE:
        return 0;  // a run cannot be stopped; the window goes when the program ends
      case WM_QUERYENDSESSION:
        // A log-off or shutdown, which the console's events do not bring to a
        // program with a window. The run, which sees this only between
        // archives, before it writes anything, stops at once.
        RequestStop();
        return TRUE;
      default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
  }

  void SetProgress(int done, int total) override {
    fill_ = FillTwips(done, total);
    if (window_) ::InvalidateRect(window_, nullptr, FALSE);
  }

  void Show() override {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
  }

  void ProcessEvents() override {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::UpdateWindow(window_);
  }

  // MessageBox shows the carriage return as a line break; MB_OK alone has no icon.
  void ShowCompletion(const RunSummary& summary) override {
    const std::string text = BoxLines(CompletionLines(summary, DecimalSeparator()));
    if (ShowSystemBox(window_, text, TextCode::title_information, MB_OK)) return;
    terminal_.ShowCompletion(summary);
  }

  void ShowWarning(const Message& warning) override {
    terminal_.ShowWarning(warning);
    ShowSystemBox(window_, WarningBoxText(warning), TextCode::title_warning,
                  MB_OK | MB_ICONWARNING);
  }

  // On stderr too, where a script that started the program finds it.
  void ShowError(const Message& failure) override {
    terminal_.ShowError(failure);
    ShowSystemBox(window_, FailureText(failure), TextCode::title_error, MB_OK | MB_ICONERROR);
  }

 private:
  void Paint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(window_, &paint);
    DrawPicture(dc);
    DrawCaption(dc, caption_, dpi_);
    const GdiObject outline(::CreateSolidBrush(::GetSysColor(COLOR_WINDOWTEXT)));
    const RECT track = ToRect(TrackRect(dpi_));
    ::FrameRect(dc, &track, outline.brush());
    const PixelRect fill_pixels = FillRect(fill_, dpi_);
    if (fill_pixels.width > 0) {
      const GdiObject blue(::CreateSolidBrush(kFillColour));
      const RECT fill = ToRect(fill_pixels);
      ::FillRect(dc, &fill, blue.brush());
      ::FrameRect(dc, &fill, outline.brush());
    }
    ::EndPaint(window_, &paint);
  }

  void DrawPicture(HDC dc) {
    BITMAP picture{};
    ::GetObjectW(background_, sizeof picture, &picture);
    const PixelRect client = WindowRect(dpi_);
    const HDC source = ::CreateCompatibleDC(dc);
    const HGDIOBJ previous = ::SelectObject(source, background_);
    if (client.width != picture.bmWidth || client.height != picture.bmHeight)
      ::SetStretchBltMode(dc, HALFTONE);
    ::StretchBlt(dc, 0, 0, client.width, client.height, source, 0, 0, picture.bmWidth,
                 picture.bmHeight, SRCCOPY);
    ::SelectObject(source, previous);
    ::DeleteDC(source);
  }

  HBITMAP background_;
  int dpi_;
  std::wstring caption_ = WideFromUtf8(Localized(TextCode::window_caption));
  HWND window_ = nullptr;
  TextProgress terminal_{stdout, stderr, false};
  float fill_ = 0;
};

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = Win32Window::Procedure;
  window_class.hInstance = instance;
  window_class.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(BIGINDEX_ICON_ID));
  window_class.hIconSm = static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(BIGINDEX_ICON_ID), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
      ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kClassName;
  return ::RegisterClassExW(&window_class) != 0;
}

std::unique_ptr<Progress> Fail(std::string& why_not, TextCode what) {
  why_not = Localized(what) + " (" + WindowsErrorText(::GetLastError()) + ")";
  return nullptr;
}

}  // namespace

std::unique_ptr<Progress> OpenProgressWindow(std::string& why_not) {
  ::SetProcessDPIAware();
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance)) return Fail(why_not, TextCode::window_unregistered);
  const auto background = static_cast<HBITMAP>(::LoadImageW(
      instance, MAKEINTRESOURCEW(BIGINDEX_BACKGROUND_ID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!background) return Fail(why_not, TextCode::window_picture_unavailable);
  auto window = std::make_unique<Win32Window>(background, ScreenDotsPerInch());
  if (!window->Create(instance)) return Fail(why_not, TextCode::window_not_created);
  return window;
}

void ShowBox(BoxKind kind, const std::string& text) {
  if (kind == BoxKind::kError) {
    ShowSystemBox(nullptr, text, TextCode::title_error, MB_OK | MB_ICONERROR);
  } else {
    ShowSystemBox(nullptr, text, TextCode::title_information, MB_OK | MB_ICONINFORMATION);
  }
}

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ~ComPointer() {
    if (pointer_) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  void** out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

void ThrowIfFailed(HRESULT result) {
  if (SUCCEEDED(result)) return;
  throw Error(MessageCode::folder_dialog_unavailable, WindowsErrorFields({}, DWORD(result)));
}

class Win32FolderDialog final : public FolderDialog {
 public:
  explicit Win32FolderDialog(std::filesystem::path program) : program_(std::move(program)) {}
  Win32FolderDialog(const Win32FolderDialog&) = delete;
  Win32FolderDialog& operator=(const Win32FolderDialog&) = delete;
  ~Win32FolderDialog() override {
    if (com_started_) ::CoUninitialize();
  }

  std::optional<std::filesystem::path> Choose(const std::filesystem::path& start) override {
    if (!com_started_) Start();
    // A new dialog each time: one is shown once.
    ComPointer<IFileOpenDialog> dialog;
    ThrowIfFailed(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IFileOpenDialog, dialog.out()));
    FILEOPENDIALOGOPTIONS options = 0;
    ThrowIfFailed(dialog->GetOptions(&options));
    ThrowIfFailed(
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST));
    ThrowIfFailed(dialog->SetTitle(WideFromUtf8(Localized(TextCode::folder_dialog_title)).c_str()));
    ComPointer<IShellItem> start_item;
    if (SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                                start_item.out())))
      ThrowIfFailed(dialog->SetFolder(start_item.get()));
    const HRESULT shown = dialog->Show(nullptr);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
    ThrowIfFailed(shown);
    ComPointer<IShellItem> chosen;
    ThrowIfFailed(dialog->GetResult(reinterpret_cast<IShellItem**>(chosen.out())));
    wchar_t* name = nullptr;
    ThrowIfFailed(chosen->GetDisplayName(SIGDN_FILESYSPATH, &name));
    std::filesystem::path folder(name);
    ::CoTaskMemFree(name);
    return folder;
  }

 private:
  // Once, before the first dialog: COM, and a word for a player who runs the
  // program from inside its zip.
  void Start() {
    ThrowIfFailed(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    com_started_ = true;
    // Explorer runs a program double-clicked inside a zip from a copy in the
    // temporary folder (Temp1_bigindex-....zip), which the player never
    // chose and which goes when the zip is closed; 7-Zip and WinRAR alike.
    if (LiesInTemporaryFolder(program_)) {
      ShowBox(BoxKind::kInformation, Localized(TextCode::started_from_zip));
    }
  }

  std::filesystem::path program_;
  bool com_started_ = false;
};

}  // namespace

std::unique_ptr<FolderDialog> NewDataFolderDialog(const std::filesystem::path& program) {
  return std::make_unique<Win32FolderDialog>(program);
}

}  // namespace bigindex
