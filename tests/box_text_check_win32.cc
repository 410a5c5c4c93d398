// Checks that the message box on screen shows its whole text, for
// scripts/test-window under Wine: the box's text control must hold the
// rectangle that DrawTextW computes for its text in the box's font, broken to
// the control's width as the box breaks it; with --first-line-whole, the
// text's first line must also fit on one line. Prints the box's text on
// stdout (UTF-8, a line for each line of its own), for the script to read.
//
//   box_text_check [--first-line-whole]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The static control that holds a message box's text.
constexpr int kBoxTextId = 0xFFFF;

std::string Utf8(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(size_t(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr,
                        nullptr);
  return utf8;
}

// The text on stdout, each carriage return a line break.
void PrintLines(std::wstring text) {
  std::replace(text.begin(), text.end(), L'\r', L'\n');
  const std::string utf8 = Utf8(text + L'\n');
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

int Fail(const char* why) {
  std::fprintf(stderr, "box_text_check: %s\n", why);
  return 1;
}

// The rectangle DrawTextW gives text in the message boxes' font, at most
// width wide.
RECT Measured(const std::wstring& text, int width, UINT format) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
  const HDC dc = ::GetDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  RECT rect{0, 0, width, 0};
  ::DrawTextW(dc, text.c_str(), int(text.size()), &rect,
              format | DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
  ::SelectObject(dc, previous);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  return rect;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool first_line_whole = argc > 1 && std::wstring(argv[1]) == L"--first-line-whole";
  ::SetProcessDPIAware();  // as bigindex.exe is
  const HWND box = ::FindWindowW(L"#32770", nullptr);
  if (!box) return Fail("no message box on screen");
  const HWND control = ::GetDlgItem(box, kBoxTextId);
  if (!control) return Fail("the message box has no text control");
  std::wstring text(size_t(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(size_t(::GetWindowTextW(control, text.data(), int(text.size()))));
  PrintLines(text);
  RECT client{};
  ::GetClientRect(control, &client);
  const RECT needed = Measured(text, client.right, DT_WORDBREAK);
  if (needed.right > client.right || needed.bottom > client.bottom) {
    std::fprintf(stderr, "box_text_check: the text needs %ldx%ld pixels, the control has %ldx%ld\n",
                 needed.right, needed.bottom, client.right, client.bottom);
    return 1;
  }
  if (first_line_whole) {
    const std::wstring first = text.substr(0, text.find_first_of(L"\r\n"));
    const RECT line = Measured(first, 0, DT_SINGLELINE);
    if (line.right > client.right) return Fail("the first line is broken");
  }
  return 0;
}
