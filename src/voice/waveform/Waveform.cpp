/*
 * Turns samples into a picture and the picture into text that QML can load. Each column takes at
 * most one sample, whose magnitude becomes a bar mirrored about the centre row; the image is then
 * PNG-encoded in memory and wrapped as base64.
 */
#include "voice/waveform/Waveform.h"

#include <QBuffer>

#include <cmath>
#include <vector>

namespace quorrel::voice {

QImage PaintWaveformSpectrum(std::span<const float> audio, float /*saturation*/, int width, int height,
                             const QColor& col)
{
    QImage texture(std::max(width, 1), std::max(height, 1), QImage::Format_RGBA8888);
    texture.fill(Qt::transparent);
    if (width <= 0 || height <= 0)
        return texture;

    const std::size_t count = audio.size();
    // The + 1 keeps the step above zero when there are fewer samples than columns. With 1000
    // samples and 500 columns the step is 3, so columns 0 to 333 get a sample and the rest keep 0.
    const std::size_t step = count / std::size_t(width) + 1;
    std::vector<float> columns(std::size_t(width), 0.0f);
    for (std::size_t i = 0; i < columns.size() && i * step < count; ++i)
        columns[i] = std::fabs(audio[i * step]);

    const QRgb colour = col.rgba();
    const int centre = height / 2;
    for (int x = 0; x < width; ++x) {
        // Single precision, as the reach is compared with whole rows.
        const float reach = (float(height) * WaveformScale) * columns[std::size_t(x)];
        // Row 0 is within any reach from 0 up, so silence still draws the centre line. At height
        // 100 a sample of 0.02 reaches 21.5, which paints rows 29 to 71.
        for (int y = 0; float(y) <= reach; ++y) {
            bool painted = false;
            if (centre + y < height) {
                texture.setPixel(x, centre + y, colour);
                painted = true;
            }
            if (centre - y >= 0) {
                texture.setPixel(x, centre - y, colour);
                painted = true;
            }
            if (!painted)
                break; // past both edges
        }
    }
    return texture;
}

} // namespace quorrel::voice

namespace quorrel::voice {

QString WaveformSource(const QImage& texture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    texture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace quorrel::voice
