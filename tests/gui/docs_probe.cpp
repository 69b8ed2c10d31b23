// Prints where the documents are found from this executable's location, so
// an installed tree can be checked: copied beside the installed vantrel, it
// answers as the application itself would.
#include <QCoreApplication>
#include <cstdio>

#include "Docs.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto folder = Docs::folder();
    std::printf("folder %s\n", folder ? qPrintable(*folder) : "-");
    for (const char* suffix : {"Manual.html", "AI Guide.md"}) {
        const auto file = Docs::find(QString::fromLatin1(suffix), folder);
        std::printf("%s %s\n", suffix, file ? qPrintable(*file) : "-");
    }
    return 0;
}
