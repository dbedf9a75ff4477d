#include "platform/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <optional>
#include <string>

#include "platform/Color.h"
#include "platform/FolderItem.h"
#include "platform/GraphicsImpl.h"

namespace {
constexpr QImage::Format kFormat32 = QImage::Format_ARGB32_Premultiplied;
constexpr QImage::Format kFormatOpaque = QImage::Format_RGB32;

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool looksLikePng(const QByteArray& bytes) { return bytes.startsWith(QByteArray::fromRawData(kPngSignature, 8)); }

bool looksLikeJpeg(const QByteArray& bytes) {
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

// Decodes with the format named, never one that the toolkit guesses from the bytes.
QImage decode(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    return reader.read();
}
} // namespace

Picture::Picture(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Picture::~Picture() = default;

std::shared_ptr<Picture> Picture::fromImpl(std::unique_ptr<Impl> impl) {
    if (!impl || impl->image.isNull())
        return nullptr;
    return std::shared_ptr<Picture>(new Picture(std::move(impl)));
}

std::shared_ptr<Picture> Picture::New(int width, int height, int depth) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->depth = depth;
    impl->image = QImage(width, height, depth == 32 ? kFormat32 : kFormatOpaque);
    if (impl->image.isNull()) // too large to allocate
        return nullptr;
    impl->image.fill(depth == 32 ? Qt::transparent : Qt::white);
    return fromImpl(std::move(impl));
}

std::shared_ptr<Picture> Picture::New(int width, int height, const Color& fill) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->depth = 32;
    impl->image = QImage(width, height, kFormat32);
    if (impl->image.isNull())
        return nullptr;
    impl->image.fill(QColor(fill.r, fill.g, fill.b, fill.a));
    return fromImpl(std::move(impl));
}

std::shared_ptr<Picture> Picture::FromPNGData(const std::string& bytes) {
    // Read in place: the bytes outlive the decoding.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    if (!looksLikePng(data))
        return nullptr;
    return pictureFromImage(decode(data, "png"));
}

std::shared_ptr<Picture> Picture::Open(const FolderItem& file) {
    const auto bytes = file.ReadAllText();
    if (!bytes)
        return nullptr;
    const QByteArray data = QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size()));
    if (looksLikePng(data))
        return pictureFromImage(decode(data, "png"));
    if (looksLikeJpeg(data))
        return pictureFromImage(decode(data, "jpeg"));
    return nullptr;
}

int Picture::Width() const { return m_impl->image.width(); }
int Picture::Height() const { return m_impl->image.height(); }
int Picture::Depth() const { return m_impl->depth; }

Graphics& Picture::graphics() {
    if (!m_graphics) {
        auto impl = std::make_unique<Graphics::Impl>();
        impl->image = &m_impl->image;
        impl->width = m_impl->image.width();
        impl->height = m_impl->image.height();
        m_graphics = std::make_unique<Graphics>(std::move(impl));
    }
    return *m_graphics;
}

uint32_t Picture::pixel(int x, int y) const {
    if (!m_impl->image.valid(x, y))
        return 0;
    return m_impl->image.pixel(x, y); // unpremultiplied ARGB
}

void Picture::setPixel(int x, int y, uint32_t argb) {
    if (!m_impl->image.valid(x, y))
        return;
    m_impl->image.setPixelColor(x, y, QColor::fromRgba(argb));
}

namespace {
// The image's bytes in the format; nothing when it cannot be encoded.
std::optional<std::string> encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return std::nullopt;
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Encoded in memory and written by the file item, so a save never writes through a link at the name.
bool saveEncoded(const QImage& image, const FolderItem& file, const char* format, int quality) {
    const auto bytes = encoded(image, format, quality);
    return bytes && file.WriteAllText(*bytes);
}
} // namespace

bool Picture::SaveAsJPEG(const FolderItem& file, int quality) const {
    // JPEG has no transparency: transparent parts become white, as on a page.
    QImage flat(m_impl->image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, m_impl->image);
    }
    return saveEncoded(flat, file, "JPEG", std::clamp(quality, 0, 100));
}

bool Picture::SaveAsPNG(const FolderItem& file) const { return saveEncoded(m_impl->image, file, "PNG", -1); }

std::string Picture::toPNGData() const { return encoded(m_impl->image, "PNG", -1).value_or(std::string()); }

QImage& pictureImage(Picture& picture) { return picture.impl().image; }
const QImage& pictureImage(const Picture& picture) { return picture.impl().image; }

std::shared_ptr<Picture> Picture::Mirrored() const { return pictureFromImage(m_impl->image.mirrored(true, false)); }

std::shared_ptr<Picture> pictureFromImage(const QImage& image) {
    if (image.isNull())
        return nullptr;
    auto impl = std::make_unique<Picture::Impl>();
    impl->depth = 32;
    impl->image = image.convertToFormat(kFormat32);
    if (impl->image.isNull())
        return nullptr;
    return Picture::fromImpl(std::move(impl));
}
