#include "platform/Fonts.h"

#include <QFontInfo>
#include <QRawFont>

#include "platform/GraphicsImpl.h"

namespace {
QFont fontFor(const std::string& name) {
    QFont font(GraphicsText::familyFor(name));
    font.setPixelSize(12);
    return font;
}
} // namespace

namespace Fonts {
std::string resolvedFamily(const std::string& name) { return QFontInfo(fontFor(name)).family().toStdString(); }

bool hasGlyphs(const std::string& name, const std::string& text) {
    const QRawFont raw = QRawFont::fromFont(fontFor(name));
    if (!raw.isValid())
        return false;
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (const char32_t c : s.toUcs4()) {
        if (!raw.supportsCharacter(c))
            return false;
    }
    return true;
}
} // namespace Fonts
