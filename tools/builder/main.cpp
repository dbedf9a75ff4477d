// conchiva-build: turns data/ and Resources/ into the bundle's resources folder.
//   conchiva-build --source <repository> --output <bundle/Resources> [--config <conchiva.conf>]
#include "BundleWriter.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    BundleInputs inputs;
    bool configGiven = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--source")
            inputs.sourceDir = argv[i + 1];
        else if (option == "--output")
            inputs.outputDir = argv[i + 1];
        else if (option == "--config") {
            inputs.configFile = argv[i + 1];
            configGiven = true;
        } else {
            std::fprintf(stderr, "conchiva-build: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (inputs.sourceDir.empty() || inputs.outputDir.empty()) {
        std::fprintf(stderr, "usage: conchiva-build --source <dir> --output <dir> [--config <file>]\n");
        return 2;
    }
    if (!configGiven) {
        const std::string conf = inputs.sourceDir + "/Resources/conchiva.conf";
        if (QFileInfo::exists(QString::fromStdString(conf)))
            inputs.configFile = conf;
    }

    // Text is drawn into the pictures, which needs the font database but no screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    return buildBundle(inputs) ? 0 : 1;
}
