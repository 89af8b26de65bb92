#include "ui/help.h"

#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#else
#include "ui/help_viewer.h"
#endif

namespace pelmox {

QString helpLocation(const QString& programPath, QChar separator) {
    const QString directory = programPath.left(programPath.lastIndexOf(separator));
    return directory + separator + QLatin1String(kHelpFileName) + QLatin1String("::/intro.htm");
}

#ifdef _WIN32

void openHelp(QWidget* window, const QString& location) {
    using HtmlHelpA = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
    constexpr UINT kDisplayToc = 0x0001;  // HH_DISPLAY_TOC
    // Loaded on first use, from the system directory only.
    static const HtmlHelpA htmlHelp = [] {
        HMODULE control = LoadLibraryExW(L"hhctrl.ocx", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return control ? reinterpret_cast<HtmlHelpA>(GetProcAddress(control, "HtmlHelpA"))
                       : nullptr;
    }();
    if (htmlHelp == nullptr) {
        return;
    }
    // HtmlHelpA takes 8-bit text: each character becomes the byte of the same value. A path
    // with a character beyond that cannot be named to it.
    QByteArray narrowed;
    for (const QChar c : location) {
        if (c.unicode() > 0xFF) {
            return;
        }
        narrowed += static_cast<char>(c.unicode());
    }
    htmlHelp(reinterpret_cast<HWND>(window->winId()), narrowed.constData(), kDisplayToc, 0);
}

#else

void openHelp(QWidget* window, const QString& location) {
    // No HTML Help here: the program's own viewer reads the help file.
    HelpViewer::showHelp(location, window);
}

#endif

}  // namespace pelmox
