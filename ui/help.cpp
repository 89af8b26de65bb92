#include "ui/help.h"

#include <QFileInfo>
#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#else
#include "ui/dialogs.h"
#include "ui/help_viewer.h"
#endif

namespace pelmox {

namespace {

constexpr char kTopic[] = "::/intro.htm";

// The path cut at its last separator.
QString parentOf(const QString& path, QChar separator) {
    return path.left(path.lastIndexOf(separator));
}

QString locationIn(const QString& directory, QChar separator) {
    return directory + separator + QLatin1String(kHelpFileName) + QLatin1String(kTopic);
}

// The help file's path: the location without its topic.
QString fileOf(const QString& location) {
    return location.left(location.lastIndexOf(QLatin1String(kTopic)));
}

}  // namespace

QString helpLocation(const QString& programPath, QChar separator) {
    return locationIn(parentOf(programPath, separator), separator);
}

QString findHelpLocation(const QString& programPath, QChar separator) {
    const QString beside = helpLocation(programPath, separator);
    if (QFileInfo(fileOf(beside)).isFile()) {
        return beside;
    }
    const QString prefix = parentOf(parentOf(programPath, separator), separator);
    const QString installed = locationIn(
        prefix + separator + QLatin1String("share") + separator + QLatin1String("pelmox"),
        separator);
    return QFileInfo(fileOf(installed)).isFile() ? installed : beside;
}

#ifdef _WIN32

void openHelp(QWidget* window, const QString& location) {
    using HtmlHelpA = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
    constexpr UINT kDisplayToc = 0x0001;  // HH_DISPLAY_TOC
    // Loaded on first use, from the system directory only.
    static const HtmlHelpA htmlHelp = [] {
        HMODULE control = LoadLibraryExW(L"hhctrl.ocx", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // Through void (*)(), the one function type GCC casts to any other without a warning.
        return control ? reinterpret_cast<HtmlHelpA>(
                             reinterpret_cast<void (*)()>(GetProcAddress(control, "HtmlHelpA")))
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
    if (HelpViewer::showHelp(location, window) != nullptr) {
        return;
    }
    const QString file = fileOf(location);
    MessageBox::show(window,
                     QFileInfo::exists(file) ? QString::fromLatin1(kHelpUnreadableText).arg(file)
                                             : QString::fromLatin1(kHelpMissingText),
                     QStringLiteral("Pelmox"));
}

#endif

}  // namespace pelmox
