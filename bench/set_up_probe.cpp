#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformtheme.h>

#include <private/qguiapplication_p.h>

#include <cstdio>
#include <typeinfo>

#include <cxxabi.h>

namespace {

QString className(const auto* object) {
    if (!object)
        return QStringLiteral("none");
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 ? name : typeid(*object).name());
    std::free(name);
    return result;
}

} // namespace

// set_up_probe: says what Qt made of the machine it is started on, one line for each: the
// platform theme and the input method Qt chose, the font families it found and the face the
// game's text resolves to.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    std::printf("theme %s\n", qPrintable(className(QGuiApplicationPrivate::platformTheme())));
    std::printf("input %s\n", qPrintable(className(integration->inputContext())));
    std::printf("families %lld\n", static_cast<long long>(QFontDatabase::families().size()));
    std::printf("face %s\n", qPrintable(QFontInfo(windowFont()).family()));
    return 0;
}
