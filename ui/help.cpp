#include "ui/help.h"

#include <QFileInfo>
#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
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

namespace {

// HTML Help's window lives on the program's thread, so its key presses pass the program's
// event loop: Esc there closes it, as the help's key table says and as the viewer does
// elsewhere.
class EscClosesHelp : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (type != "windows_generic_MSG" || msg->message != WM_KEYDOWN ||
            msg->wParam != VK_ESCAPE || helpWindow == nullptr || !IsWindow(helpWindow)) {
            return false;
        }
        if (GetAncestor(msg->hwnd, GA_ROOT) != helpWindow) {
            return false;
        }
        PostMessageW(helpWindow, WM_CLOSE, 0, 0);
        return true;
    }
    HWND helpWindow = nullptr;
};

}  // namespace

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
    static EscClosesHelp* const escCloses = [] {
        auto* filter = new EscClosesHelp;
        QCoreApplication::instance()->installNativeEventFilter(filter);
        return filter;
    }();
    escCloses->helpWindow =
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
