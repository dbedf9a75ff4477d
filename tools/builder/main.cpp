// conchiva-build: turns data/ and Resources/ into the bundle's resources folder.
//   conchiva-build --source <repository> --output <bundle/Resources> [--config <conchiva.conf>]
//   conchiva-build --source <repository> --english-texts <file.cpp>   (the texts built into the program)
#include "BundleWriter.h"
#include "LangFile.h"

#include "platform/FolderItem.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    BundleInputs inputs;
    std::string englishTexts;
    bool configGiven = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--source")
            inputs.sourceDir = argv[i + 1];
        else if (option == "--output")
            inputs.outputDir = argv[i + 1];
        else if (option == "--english-texts")
            englishTexts = argv[i + 1];
        else if (option == "--config") {
            inputs.configFile = argv[i + 1];
            configGiven = true;
        } else {
            std::fprintf(stderr, "conchiva-build: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (!inputs.sourceDir.empty() && !englishTexts.empty()) {
        const std::string langDir = inputs.sourceDir + "/Resources/lang";
        const std::string source = FolderItem(langDir + "/English.txt").ReadAllText().value_or(std::string());
        const LangParseResult parsed = parseLangSource("English", source, langDir, langDir + "/English.txt");
        if (!parsed.table) {
            std::fprintf(stderr, "conchiva-build: %s\n", parsed.error.c_str());
            return 1;
        }
        // Written whole or not at all; unchanged texts leave the file alone, so nothing rebuilds.
        FolderItem out(englishTexts);
        const std::string text = builtInTextsSource(*parsed.table);
        if (out.ReadAllText() == text)
            return 0;
        if (!out.WriteAllText(text)) {
            std::fprintf(stderr, "conchiva-build: cannot write %s\n", englishTexts.c_str());
            return 1;
        }
        return 0;
    }
    if (inputs.sourceDir.empty() || inputs.outputDir.empty()) {
        std::fprintf(
            stderr,
            "usage: conchiva-build --source <dir> (--output <dir> [--config <file>] | --english-texts <file.cpp>)\n");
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
